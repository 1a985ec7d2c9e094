/*
 * Reads captions from the language's INI file by section and key, and stores the four fixed texts
 * that a language class passes to SetTexts from its LoadTexts.
 */
#include "mdlLangBase.h"

#include "vcl/IniFiles.h"

String TLangBase::GetConfigCaption() {
    return ReadLangText(FLangFile, FLangSection, u"FormMain_btnConfig");
}

String TLangBase::ReadLangText(const String& file, const String& section, const String& key) const {
    return vcl::TIniFile(FFilesPath + file).ReadString(section, key, u"");
}

void TLangWithSettingTool::SetTexts(const String& settingTool, const String& selectAll,
                                    const String& moniStatus, const String& stopMoni) {
    FSettingToolText = settingTool;
    FSelectAllText = selectAll;
    FMoniStatusText = moniStatus;
    FStopMoniText = stopMoni;
}
