// The QN24_QN36 edition in traditional Chinese (1028).
#pragma once

#include "mdlLangCoQN24_QN36.h"
#include "mdlLangTwBase.h"

class TLangCoQN24_QN36_Tw : public TLangTwBase {
  public:
    void LoadTexts() override;
};
