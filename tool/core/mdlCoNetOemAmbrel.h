// The Ambrel edition: the defaults of every profile.
#pragma once

#include "mdlCoBase.h"

class TCoNetOemAmbrel : public TCoBase {
  public:
    TCoNetOemAmbrel() = default;
};
