/*
 * Runs the parent's LoadTexts first, then stores the four English texts.
 */
#include "mdlLangEnBase.h"

void TLangEnBase::LoadTexts() {
    TLangWithSettingTool::LoadTexts();
    SetTexts(u"Setting tool", u"Select All", u"Current status: Printer status monitoring ...",
             u"Please stop condition monitoring first!");
}
