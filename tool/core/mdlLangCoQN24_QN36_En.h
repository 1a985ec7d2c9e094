// The QN24_QN36 edition in English (1033).
#pragma once

#include "mdlLangCoQN24_QN36.h"
#include "mdlLangEnBase.h"

class TLangCoQN24_QN36_En : public TLangEnBase {
  public:
    void LoadTexts() override;
};
