// Edition profile: the version text and the models that may be restarted, each either fixed
// by the edition (kind 1) or read from a data file (any other kind).
#pragma once

#include <cstdint>

#include "win/Text.h"

class TCoBase {
  public:
    TCoBase();
    virtual ~TCoBase() = default;

    int32_t FVersionKind;
    String FVersion;
    int32_t FRestartListKind;
    String FRestartList;  // ",model,model,"
};
