// The fixed texts of simplified Chinese (2052).
#pragma once

#include "mdlLangBase.h"

class TLangCnBase : public TLangWithSettingTool {
  public:
    void LoadTexts() override;
};
