// The program-wide settings object: folders, edition, developer mode and the debug log.
#pragma once

#include <memory>
#include <mutex>

#include "mdlCoBase.h"
#include "win/Text.h"

class TGlobalVar {
  public:
    TGlobalVar();
    virtual ~TGlobalVar();
    TGlobalVar(const TGlobalVar&) = delete;
    TGlobalVar& operator=(const TGlobalVar&) = delete;

    // The empty text outside developer mode or when the setting is missing.
    String GetDebugLanguageID();
    // Developer mode only; creates "Config_Dbg.ini" empty when it is missing.
    String ReadDebugSetting(const String& section, const String& key);
    String ReadOption(const String& section, const String& key) const;
    void InitOptionPath();
    void EnsureDebugIni() const;
    void CreateEdition(const String& toolType, const String& oemCo);
    void FreeEdition();

    // Appends "time:text" to the day's log in developer mode; any thread. A log that cannot be
    // written raises vcl::EInOutError.
    void WriteLog(const String& text);
    String GetLogFileName() const;
    String GetLogDir() const;

    // Set by the constructor, read-only afterwards. Folders end in the path delimiter.
    String FExePath;
    String FPathDelim;
    bool FDebugMode = false;
    String FDebugBase;
    String FDebugStamp;
    String FDriveRoot;
    String FMarkerDir;
    bool FOptionPathSet = false;
    String FOptionFile;
    String FOptionSection;
    String FToolTypeKey;
    String FOemCoKey;
    String FToolType;
    String FOemCo;
    String FFilesFolderName;
    String FFilesPath;
    std::unique_ptr<TCoBase> FEdition;
    std::mutex FLogLock;
    String FDebugIni;
    String FDbgSection;
    String FDbgLanguageKey;
};

extern TGlobalVar* GlobalVar;

void CreateGlobalVar();
void FreeGlobalVar();
