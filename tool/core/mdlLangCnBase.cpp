/*
 * Runs the parent's LoadTexts first, then stores the four Chinese texts.
 */
#include "mdlLangCnBase.h"

void TLangCnBase::LoadTexts() {
    TLangWithSettingTool::LoadTexts();
    SetTexts(u"设置工具", u"全选", u"当前状态：打印机状态监测中...", u"请先停止状态监测！");
}
