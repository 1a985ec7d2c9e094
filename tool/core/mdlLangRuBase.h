// The fixed texts of Russian (1049): no texts of its own.
#pragma once

#include "mdlLangBase.h"

class TLangRuBase : public TLangWithSettingTool {
  public:
};
