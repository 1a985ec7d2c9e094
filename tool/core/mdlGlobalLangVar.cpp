/*
 * Settles the program's language once, when the object is built, and creates the text object that
 * fits it. Each source of an ID may replace the candidate of the one before it, and the last
 * candidate is checked against the supported list. The ID then decides the name, the class of the
 * text object and the section it reads. The constructor's order matters: defaults come before the
 * ID, the ID before the name and the text object, and the paths before LoadTexts.
 */
#include "mdlGlobalLangVar.h"

#include <string>

#include "ProgramObject.h"
#include "mdlGlobalFunc.h"
#include "mdlGlobalVar.h"
#include "mdlLangCnBase.h"
#include "mdlLangCoQN24_QN36_Cn.h"
#include "mdlLangCoQN24_QN36_En.h"
#include "mdlLangCoQN24_QN36_Tw.h"
#include "mdlLangEnBase.h"
#include "mdlLangEsBase.h"
#include "mdlLangJpBase.h"
#include "mdlLangPtBase.h"
#include "mdlLangRuBase.h"
#include "mdlLangTwBase.h"
#include "win/CommandLine.h"
#include "win/Files.h"
#include "win/Language.h"

namespace {

constexpr uint32_t kNameRoom = 256;

bool IsQN24_QN36Edition() {
    return GlobalVar->FToolType == u"NetAmbrel" && GlobalVar->FOemCo == u"Net_QN24_QN36";
}

// A language ID keeps the primary language in its low 10 bits and the sublanguage above them. For
// Mexican Spanish, 0x080A, the low bits give 0x0A and the shift gives 2, so the result is 0x040A,
// which is 1034. An ID that no rule matches passes unchanged and is left to CheckLanguageID.
uint16_t FoldedLanguage(uint16_t langId) {
    constexpr uint16_t kPrimarySpanish = 0x0A;
    if (langId == 0x0C04 || langId == 0x1404) return 0x0404;  // Hong Kong, Macao
    const unsigned sublanguage = langId >> 10;
    if ((langId & 0x3FF) == kPrimarySpanish && sublanguage >= 1 && sublanguage <= 20) {
        return 0x040A;
    }
    if (langId == 0x0816) return 0x0416;  // Portugal
    return langId;
}

// A decimal number of at most ten digits; false for anything else.
bool ParseDecimal(const String& text, uint32_t& value) {
    // Ten digits reach at most 9999999999, which fits in 64 bits, so the sum cannot overflow
    // before the 32-bit range test. On false, `value` keeps what it had.
    if (text.empty() || text.size() > 10) return false;
    uint64_t number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        number = number * 10 + static_cast<unsigned>(c - u'0');
    }
    if (number > 0xFFFFFFFFu) return false;
    value = static_cast<uint32_t>(number);
    return true;
}

String Decimal(unsigned value) {
    const std::string digits = std::to_string(value);
    return String(digits.begin(), digits.end());
}

}  // namespace

TGlobalLangVar* GlobalLangVar = nullptr;

TGlobalLangVar::TGlobalLangVar() {
    GlobalFunc->SetBool(FIDResolved, false);
    GlobalFunc->SetBool(FNameResolved, false);

    FExePath = win::ExecutableFolder();
    FFilesPath = FExePath + u"files" + win::PathDelim;
    FLangFile = u"BramblewayLanguage.ini";

    // A language must be listed here to be chosen. The switch "-JP", for example, gives 1041,
    // which is not in the list, so CheckLanguageID turns it into FDefaultID.
    FSupportedIDs = u",2052,1033,1028";
    FDefaultID = u"1033";
    FDefaultName = u"English (United States)";
    if (GlobalVar->FDebugMode) {
        FDefaultID = u"1028";
        FDefaultName = u"繁体(台湾)中文";
    }

    // Both calls read the list and the defaults set above, and the name is looked up from the ID
    // just stored.
    FLangID = GetLanguageID();
    FLangName = GetLanguageName(FLangID);

    FLangText = CreateLangText();
    // The paths and the section are filled in before LoadTexts, because GetConfigCaption in the
    // base class reads the language file through them.
    FLangText->FExePath = FExePath;
    FLangText->FFilesPath = FFilesPath;
    FLangText->FLangFile = FLangFile;
    FLangText->FLangSection = FLangID;
    FLangText->LoadTexts();
}

TGlobalLangVar::~TGlobalLangVar() {
    // The move empties FLangText first, so the member is already null while the text object is
    // being destroyed at the end of this body.
    std::unique_ptr<TLangBase> text = std::move(FLangText);
}

// Only 2052, 1033 and 1028 have a class of their own for the edition; the other languages get the
// same class in every edition. An ID that matches no case gets the plain base class, so the result
// is never null.
std::unique_ptr<TLangBase> TGlobalLangVar::CreateLangText() const {
    const bool edition = IsQN24_QN36Edition();
    if (FLangID == u"2052") {
        if (edition) return std::make_unique<TLangCoQN24_QN36_Cn>();
        return std::make_unique<TLangCnBase>();
    }
    if (FLangID == u"1033") {
        if (edition) return std::make_unique<TLangCoQN24_QN36_En>();
        return std::make_unique<TLangEnBase>();
    }
    if (FLangID == u"1028") {
        if (edition) return std::make_unique<TLangCoQN24_QN36_Tw>();
        return std::make_unique<TLangTwBase>();
    }
    if (FLangID == u"1034") return std::make_unique<TLangEsBase>();
    if (FLangID == u"1046") return std::make_unique<TLangPtBase>();
    if (FLangID == u"1041") return std::make_unique<TLangJpBase>();
    if (FLangID == u"1049") return std::make_unique<TLangRuBase>();
    return std::make_unique<TLangBase>();
}

// This sets the flag but does not store the result. The constructor puts it in FLangID, which is
// what later calls return.
String TGlobalLangVar::GetLanguageID() {
    if (FIDResolved) return FLangID;
    String candidate = GetSystemLanguageID();
    // An empty text means that no switch was given, and the system's ID stays. On a 2052 system,
    // "-EN" makes the candidate 1033.
    if (String fromCommandLine = GetCmdLineLanguageID(); !fromCommandLine.empty()) {
        candidate = fromCommandLine;
    }
    if (GlobalVar->FDebugMode) {
        if (String fromDebug = GlobalVar->GetDebugLanguageID(); !fromDebug.empty()) {
            candidate = fromDebug;
        }
    }
    const String result = CheckLanguageID(candidate);
    GlobalFunc->SetBool(FIDResolved, true);
    return result;
}

String TGlobalLangVar::GetLanguageName(const String& id) {
    if (FNameResolved) return FLangName;
    String name;
    // An ID that passed the check but is no number (e.g. "2052,1033") names no language.
    uint32_t number = 0;
    if (ParseDecimal(id, number)) {
        char16_t buffer[kNameRoom + 1] = {};  // a zero beyond the room the system fills
        win::VerLanguageNameW(number & 0xFFFF, buffer, kNameRoom);
        // The name is the buffer's text up to its zero.
        name.assign(buffer, std::char_traits<char16_t>::length(buffer));
    }
    // The looked-up name stands only when this check returns the empty text; for an unsupported ID
    // the default name replaces it.
    if (String unsupported = CheckLanguageName(id); !unsupported.empty()) name = unsupported;
    GlobalFunc->SetBool(FNameResolved, true);
    return name;
}

// The search is for a substring of the list, so a piece such as "1033,1028" passes as it is. The
// empty text is tested separately because a search for it would succeed.
String TGlobalLangVar::CheckLanguageID(const String& id) const {
    if (id.empty() || FSupportedIDs.find(id) == String::npos) return FDefaultID;
    return id;
}

String TGlobalLangVar::CheckLanguageName(const String& id) const {
    if (id.empty() || FSupportedIDs.find(id) == String::npos) return FDefaultName;
    return {};
}

// Only the first argument is looked at, so a switch in a later place has no effect.
String TGlobalLangVar::GetCmdLineLanguageID() const {
    if (win::ParamCount() < 1) return {};
    const String argument = win::ParamStr(1);
    struct Switch {
        const char16_t* argument;
        const char16_t* id;
    };
    static constexpr Switch kSwitches[] = {
        {u"-CN", u"2052"}, {u"-EN", u"1033"}, {u"-TW", u"1028"}, {u"-JP", u"1041"},
        {u"-RU", u"1049"}, {u"-PT", u"1046"}, {u"-ES", u"1034"},
    };
    for (const auto& entry : kSwitches) {
        if (argument == entry.argument) return entry.id;
    }
    return {};
}

String TGlobalLangVar::GetSystemLanguageID() const {
    return Decimal(FoldedLanguage(win::GetSystemDefaultLangID()));
}

void CreateGlobalLangVar() {
    CreateProgramObject(GlobalLangVar);
}

void FreeGlobalLangVar() {
    FreeProgramObject(GlobalLangVar);
}
