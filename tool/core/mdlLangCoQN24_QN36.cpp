/*
 * Applies the edition's title and button caption last, because GetConfigCaption returns a text
 * that the language's LoadTexts must already have stored.
 */
#include "mdlLangCoQN24_QN36.h"

void FixQN24_QN36Texts(TLangBase& texts) {
    texts.FCaptionKind = 1;
    texts.FCaption = u"QN24_QN36 Net Configuration Tool";
    texts.FBtnConfigKind = 1;
    texts.FBtnConfig = texts.GetConfigCaption();
}

void TLangCoQN24_QN36Base::LoadTexts() {
    TLangCnBase::LoadTexts();
    FixQN24_QN36Texts(*this);
}
