// The fixed texts of Spanish (1034).
#pragma once

#include "mdlLangBase.h"

class TLangEsBase : public TLangWithSettingTool {
  public:
    void LoadTexts() override;
};
