// The window-less backend: the loop waits on the application's queue, errors go to stderr.
#pragma once

#include "vcl/Forms.h"

namespace vcl {

class HeadlessBackend : public Backend {
  public:
    void Initialize(TApplication&) override {}
    void Run(TApplication& application) override;
    void Wake() override {}
    void ShowError(const String& text) override;
};

}  // namespace vcl
