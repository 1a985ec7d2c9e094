/*
 * Loads the traditional Chinese texts before the edition's caption copies one.
 */
#include "mdlLangCoQN24_QN36_Tw.h"

void TLangCoQN24_QN36_Tw::LoadTexts() {
    TLangTwBase::LoadTexts();
    FixQN24_QN36Texts(*this);
}
