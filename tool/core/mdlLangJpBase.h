// The fixed texts of Japanese (1041): no texts of its own.
#pragma once

#include "mdlLangBase.h"

class TLangJpBase : public TLangWithSettingTool {
  public:
};
