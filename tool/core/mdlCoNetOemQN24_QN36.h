// The QN24_QN36 edition: version text and restart list fixed.
#pragma once

#include "mdlCoBase.h"

class TCoNetOemQN24_QN36 : public TCoBase {
  public:
    TCoNetOemQN24_QN36();
};
