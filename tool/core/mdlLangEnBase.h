// The fixed texts of English (1033).
#pragma once

#include "mdlLangBase.h"

class TLangEnBase : public TLangWithSettingTool {
  public:
    void LoadTexts() override;
};
