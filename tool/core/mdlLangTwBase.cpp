/*
 * Runs the parent's LoadTexts first, then stores the four traditional Chinese texts.
 */
#include "mdlLangTwBase.h"

void TLangTwBase::LoadTexts() {
    TLangWithSettingTool::LoadTexts();
    SetTexts(u"設置工具", u"全選", u"當前狀態：打印機狀態監測中...", u"請先停止狀態監測！");
}
