// The QN24_QN36 edition's texts: a fixed window title, and the setting tool's name as the
// parameter-tool caption, on top of a language's own texts.
#pragma once

#include "mdlLangCnBase.h"

// Runs after the language's own LoadTexts.
void FixQN24_QN36Texts(TLangBase& texts);

class TLangCoQN24_QN36Base : public TLangCnBase {
  public:
    void LoadTexts() override;
};
