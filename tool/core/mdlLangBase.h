// The texts that the code itself supplies for one language; one class per language and, for
// the QN24_QN36 edition, one per language on top of that.
#pragma once

#include <cstdint>

#include "win/Text.h"

class TLangBase {
  public:
    TLangBase() = default;
    virtual ~TLangBase() = default;

    // Fills the fixed texts; the base class has none.
    virtual void LoadTexts() {}
    // The caption of the parameter-tool button; the base class reads "FormMain_btnConfig".
    virtual String GetConfigCaption();

    // The key's value in the section of the INI file FFilesPath + file, or the empty text.
    String ReadLangText(const String& file, const String& section, const String& key) const;

    String FExePath;
    String FFilesPath;
    String FLangFile;
    String FLangSection;
    int32_t FCaptionKind = 2;  // 1: FCaption is the window title, else "FormMain_Caption"
    String FCaption;
    int32_t FBtnConfigKind = 2;  // 1: GetConfigCaption, else "FormMain_btnConfig"
    String FBtnConfig;
    String FSettingToolText;
    String FSelectAllText;
    String FMoniStatusText;
    String FStopMoniText;
};

// The language classes below give FSettingToolText as the parameter-tool caption.
class TLangWithSettingTool : public TLangBase {
  public:
    String GetConfigCaption() override { return FSettingToolText; }

  protected:
    void SetTexts(const String& settingTool, const String& selectAll, const String& moniStatus,
                  const String& stopMoni);
};
