// The fixed texts of Portuguese (1046): no texts of its own.
#pragma once

#include "mdlLangBase.h"

class TLangPtBase : public TLangWithSettingTool {
  public:
};
