// The fixed texts of traditional Chinese (1028).
#pragma once

#include "mdlLangBase.h"

class TLangTwBase : public TLangWithSettingTool {
  public:
    void LoadTexts() override;
};
