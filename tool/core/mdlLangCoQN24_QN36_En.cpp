/*
 * Loads the English texts first, since the edition's button caption copies one.
 */
#include "mdlLangCoQN24_QN36_En.h"

void TLangCoQN24_QN36_En::LoadTexts() {
    TLangEnBase::LoadTexts();
    FixQN24_QN36Texts(*this);
}
