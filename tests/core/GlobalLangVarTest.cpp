/*
 * Checks how the program picks its language and the class that supplies its texts. A test sets the
 * sources of the choice, which are the system locale, the first argument and the developer
 * setting, then rebuilds the global objects and reads the language that resulted. In developer
 * mode the debug setting goes before the command line, which in turn goes before the system
 * language. An identifier that is not supported is replaced by a default, which differs between
 * the two modes.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "CoreFixture.h"
#include "mdlGlobalLangVar.h"
#include "mdlLangCnBase.h"
#include "mdlLangCoQN24_QN36_Cn.h"
#include "mdlLangCoQN24_QN36_En.h"
#include "mdlLangCoQN24_QN36_Tw.h"
#include "mdlLangEnBase.h"
#include "mdlLangTwBase.h"
#include "win/Language.h"

namespace {

// Rebuilds the program-wide objects for each combination of locale, arguments and option file,
// because the language is settled when they are created.
class GlobalLangVarTest : public CoreFixture {
  protected:
    // The system language as a locale name (LC_ALL, or the Windows build's test hook).
    void UseLocale(const std::string& locale) {
        locale_.reset();  // puts the outer value back before the new one is kept
        locale_ = std::make_unique<ScopedEnv>(testsupport::SystemLocaleVariable(), locale);
    }
    void UseEdition() {
        WriteFile("Option.ini", "[Option]\nToolType=NetAmbrel\nOemCo=Net_QN24_QN36\n");
    }
    // Writes the setting into the developer folder's ini file. It has an effect only when
    // EnableDeveloperMode has placed the markers.
    void UseDebugLanguage(const std::string& id) {
        root.Write("drive/qq47361528495172/Base_BramblewayForPOS_20191129_155001/Config_Dbg.ini",
                   "[Dbg]\nDbg_LanguageID=" + id + "\n");
    }
    // Locale and arguments must be in place before CreateObjects. Both objects are freed first,
    // since creating over an existing one keeps the old one and its language.
    String Id(const std::string& locale, std::vector<const char*> arguments = {}) {
        UseLocale(locale);
        SetArguments(std::move(arguments));
        FreeGlobalLangVar();
        FreeGlobalVar();
        CreateObjects();
        return GlobalLangVar->FLangID;
    }
    // Applied to the object and not to the pointer, typeid gives the class actually created, not
    // TLangBase.
    const std::type_info& TextClass() const { return typeid(*GlobalLangVar->FLangText); }

  private:
    std::unique_ptr<ScopedEnv> locale_;
};

// The system's name of a language (on Windows the system's own, elsewhere this layer's table).
String SystemName(uint16_t langId) {
    // The buffer is zeroed and one element longer than the size passed, so the name is terminated
    // even if it fills all 256 places.
    char16_t name[257] = {};
    win::VerLanguageNameW(langId, name, 256);
    return name;
}

// Turns UTF-16 text into a narrow string, so that it can be compared with the tables and reads
// well in a failure message.
std::string Narrow(const String& text) {
    return win::Utf16ToAnsi(text);
}

// Hong Kong and Macau fold to 1028. Singapore stays 4100, which is not supported, so it ends at
// 1033 just as German and Spanish do.
TEST_F(GlobalLangVarTest, SystemLanguageFoldedAndChecked) {
    struct Case {
        const char* locale;
        const char* id;
    } cases[] = {
        {"zh_CN.UTF-8", "2052"}, {"zh_TW.UTF-8", "1028"}, {"zh_HK.UTF-8", "1028"},
        {"zh_MO", "1028"},       {"zh_SG.UTF-8", "1033"}, {"en_US.UTF-8", "1033"},
        {"es_MX.UTF-8", "1033"}, {"pt_PT.UTF-8", "1033"}, {"C.UTF-8", "1033"},
        {"POSIX", "1033"},       {"de_DE@euro", "1033"},
    };
    for (const auto& c : cases) EXPECT_EQ(Narrow(Id(c.locale)), c.id) << c.locale;
}

// Looks at the folding alone, before the check against the supported languages: Mexican Spanish
// gives 1034 here, though the test above ends at 1033. United States Spanish keeps its own 21514.
// The object is created once, so the locale must be read again on each call.
TEST_F(GlobalLangVarTest, SystemLanguageIDFolding) {
    Id("C");
    struct Case {
        const char* locale;
        const char* folded;
    } cases[] = {
        {"zh_HK", "1028"}, {"zh_MO", "1028"}, {"zh_SG", "4100"},  {"es_ES", "1034"},
        {"es_MX", "1034"}, {"es_PR", "1034"}, {"es_US", "21514"}, {"pt_PT", "1046"},
        {"pt_BR", "1046"}, {"ja_JP", "1041"},
    };
    for (const auto& c : cases) {
        UseLocale(c.locale);
        EXPECT_EQ(Narrow(GlobalLangVar->GetSystemLanguageID()), c.folded) << c.locale;
    }
}

// Only the first argument counts, and it must match exactly: "-en", "-EN " and "-EN" in second
// place leave the system's 2052. "-JP" is recognised but not supported, so it leads to the default
// 1033 and not back to the system language.
TEST_F(GlobalLangVarTest, CommandLine) {
    struct Case {
        std::vector<const char*> arguments;
        const char* id;
    } cases[] = {
        {{"-EN"}, "1033"},      {{"-TW"}, "1028"}, {{"-en"}, "2052"},
        {{"x", "-EN"}, "2052"}, {{"-JP"}, "1033"}, {{"-RU"}, "1033"},
        {{"-PT"}, "1033"},      {{"-ES"}, "1033"}, {{"-EN "}, "2052"},
    };
    for (const auto& c : cases) EXPECT_EQ(Narrow(Id("zh_CN.UTF-8", c.arguments)), c.id);
    // The system language alone would give 1033 here, so 2052 can only come from the argument.
    EXPECT_EQ(Narrow(Id("en_US", {"-CN"})), "2052");
}

TEST_F(GlobalLangVarTest, DeveloperModeSettingGoesFirstAndChangesTheDefault) {
    EnableDeveloperMode();
    // No debug language is set yet, so "-JP" is read; its language is not supported, and developer
    // mode replaces it with 1028 where the normal mode takes 1033.
    EXPECT_EQ(Narrow(Id("en_US", {"-JP"})), "1028");
    EXPECT_EQ(GlobalLangVar->FLangName, SystemName(0x0404));
    EXPECT_EQ(GlobalLangVar->CheckLanguageName(u"1041"), u"繁体(台湾)中文");
    // An empty setting counts as none, and the command line decides again.
    UseDebugLanguage("");
    EXPECT_EQ(Narrow(Id("en_US", {"-CN"})), "2052");
    UseDebugLanguage("2052");
    EXPECT_EQ(Narrow(Id("en_US", {"-EN"})), "2052");
    UseDebugLanguage("205");  // a part of the supported list passes
    EXPECT_EQ(Narrow(Id("en_US")), "205");
    // An identifier that passes the check but matches no language gets the plain base class.
    EXPECT_EQ(TextClass(), typeid(TLangBase));
    UseDebugLanguage("2052,1033");  // passes the check but names no language
    EXPECT_EQ(Narrow(Id("en_US")), "2052,1033");
    EXPECT_EQ(GlobalLangVar->FLangName, u"");
}

TEST_F(GlobalLangVarTest, LanguageNames) {
    EXPECT_EQ(Narrow(Id("zh_CN")), "2052");
    EXPECT_EQ(GlobalLangVar->FLangName, SystemName(0x0804));
    EXPECT_EQ(GlobalLangVar->GetLanguageName(u"1033"), SystemName(0x0804));
    Id("ja_JP");
    EXPECT_EQ(GlobalLangVar->FLangName, SystemName(0x0409));
    EXPECT_EQ(GlobalLangVar->CheckLanguageName(u"1028"), u"");
    EXPECT_EQ(GlobalLangVar->CheckLanguageName(u""), u"English (United States)");
    EXPECT_EQ(GlobalLangVar->CheckLanguageID(u""), u"1033");
    // The check looks for the text inside the supported list, where "52,1" occurs across
    // "2052,1033".
    EXPECT_EQ(GlobalLangVar->CheckLanguageID(u"52,1"), u"52,1");
    EXPECT_EQ(GlobalLangVar->GetLanguageID(), u"1033");
}

TEST_F(GlobalLangVarTest, TextClassByLanguageAndEdition) {
    struct Case {
        const char* locale;
        bool edition;
        // A reference, because type_info cannot be copied.
        const std::type_info& textClass;
    } cases[] = {
        {"zh_CN", false, typeid(TLangCnBase)},        {"en_US", false, typeid(TLangEnBase)},
        {"zh_TW", false, typeid(TLangTwBase)},        {"zh_CN", true, typeid(TLangCoQN24_QN36_Cn)},
        {"en_US", true, typeid(TLangCoQN24_QN36_En)}, {"zh_TW", true, typeid(TLangCoQN24_QN36_Tw)},
    };
    for (const auto& c : cases) {
        // Removes the option file of the case before, or its edition would carry over.
        std::filesystem::remove(root.Path() / "app/files/Option.ini");
        if (c.edition) UseEdition();
        Id(c.locale);
        EXPECT_EQ(TextClass(), c.textClass) << c.locale << c.edition;
        const TLangBase& text = *GlobalLangVar->FLangText;
        // The text object gets its section, file and folder from the language object; the section
        // must be the chosen language's identifier for its reads to hit the right texts.
        EXPECT_EQ(text.FLangSection, GlobalLangVar->FLangID);
        EXPECT_EQ(text.FLangFile, u"BramblewayLanguage.ini");
        EXPECT_EQ(text.FFilesPath, root.Text() + Delimited(u"app/files/"));
    }
}

TEST_F(GlobalLangVarTest, CreateAndFreeAreIdempotent) {
    CreateObjects();
    TGlobalLangVar* first = GlobalLangVar;
    CreateGlobalLangVar();
    EXPECT_EQ(GlobalLangVar, first);
    FreeGlobalLangVar();
    EXPECT_EQ(GlobalLangVar, nullptr);
    FreeGlobalLangVar();
}

}  // namespace
