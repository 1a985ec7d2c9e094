// The program-wide language object: resolves the language ID and name once, at start-up, and
// owns the language text object of the class that fits the ID and the edition.
#pragma once

#include <memory>

#include "mdlLangBase.h"
#include "win/Text.h"

class TGlobalLangVar {
  public:
    // Reads GlobalVar and uses GlobalFunc: both must exist.
    TGlobalLangVar();
    virtual ~TGlobalLangVar();
    TGlobalLangVar(const TGlobalLangVar&) = delete;
    TGlobalLangVar& operator=(const TGlobalLangVar&) = delete;

    // Precedence: the debug setting (developer mode, when not empty), the command line, the
    // system language; then checked against the supported IDs. Resolved once.
    String GetLanguageID();
    // The system's name of the language; resolved once, later calls give the stored name.
    String GetLanguageName(const String& id);
    String CheckLanguageID(const String& id) const;
    String CheckLanguageName(const String& id) const;
    String GetCmdLineLanguageID() const;
    String GetSystemLanguageID() const;

    String FExePath;
    String FFilesPath;
    String FLangFile;
    String FLangID;
    String FLangName;
    String FSupportedIDs;
    String FDefaultID;
    String FDefaultName;
    bool FIDResolved = false;
    bool FNameResolved = false;
    std::unique_ptr<TLangBase> FLangText;

  private:
    std::unique_ptr<TLangBase> CreateLangText() const;
};

extern TGlobalLangVar* GlobalLangVar;

void CreateGlobalLangVar();
void FreeGlobalLangVar();
