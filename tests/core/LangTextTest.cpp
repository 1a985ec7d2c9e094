/*
 * Checks the texts that each language class supplies and how the edition classes override the
 * window title and the configuration button. Every object is loaded against the same small
 * language file, whose captions differ from the built-in ones, so a result shows whether it came
 * from the class or from the file. The kind fields tell the two apart: 1 for a value fixed by the
 * edition, 2 for one that is not.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"
#include "mdlLangBase.h"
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

namespace {

class LangTextTest : public ::testing::Test {
  protected:
    LangTextTest() {
        folder.Write("lang.ini",
                     "[1033]\nFormMain_btnConfig=From file\nFormMain_Caption=File title\n");
    }
    // The folder, file and section must be set before LoadTexts, as it may read through them. The
    // object is returned as a TLangBase and deleted through that type, which requires a virtual
    // destructor there.
    template <typename T>
    std::unique_ptr<TLangBase> Loaded() {
        auto text = std::make_unique<T>();
        text->FFilesPath = folder.Text();
        text->FLangFile = u"lang.ini";
        text->FLangSection = u"1033";
        text->LoadTexts();
        return text;
    }
    TempFolder folder;
};

// Left empty, as for TLangPtBase, it expects four empty texts.
struct Texts {
    String settingTool, selectAll, moniStatus, stopMoni;
};

// The button caption must equal the class's own setting tool text, not the "From file" that the
// language file offers for it.
void ExpectTexts(TLangBase& text, const Texts& expected) {
    EXPECT_EQ(text.FSettingToolText, expected.settingTool);
    EXPECT_EQ(text.FSelectAllText, expected.selectAll);
    EXPECT_EQ(text.FMoniStatusText, expected.moniStatus);
    EXPECT_EQ(text.FStopMoniText, expected.stopMoni);
    EXPECT_EQ(text.GetConfigCaption(), expected.settingTool);
    EXPECT_EQ(text.FCaptionKind, 2);
    EXPECT_EQ(text.FBtnConfigKind, 2);
}

TEST_F(LangTextTest, LanguageClasses) {
    ExpectTexts(*Loaded<TLangCnBase>(),
                {u"设置工具", u"全选", u"当前状态：打印机状态监测中...", u"请先停止状态监测！"});
    ExpectTexts(*Loaded<TLangEnBase>(),
                {u"Setting tool", u"Select All", u"Current status: Printer status monitoring ...",
                 u"Please stop condition monitoring first!"});
    ExpectTexts(*Loaded<TLangTwBase>(),
                {u"設置工具", u"全選", u"當前狀態：打印機狀態監測中...", u"請先停止狀態監測！"});
    ExpectTexts(*Loaded<TLangEsBase>(),
                {u"Herramienta de configuración", u"Seleccionar todo",
                 u"Estado actual: monitoreo del estado de la impresora ...",
                 u"¡Por favor, detenga el monitoreo de la condición primero!"});
    ExpectTexts(*Loaded<TLangPtBase>(), {});
    ExpectTexts(*Loaded<TLangJpBase>(), {});
    ExpectTexts(*Loaded<TLangRuBase>(), {});
}

// The base class has no text of its own, so the caption comes from the file. It is read at each
// call: changing the section or file name after loading takes effect at once, and a missing
// section or file gives the empty text.
TEST_F(LangTextTest, PlainBaseReadsTheButtonCaptionFromTheFile) {
    auto text = Loaded<TLangBase>();
    EXPECT_EQ(text->GetConfigCaption(), u"From file");
    EXPECT_EQ(text->FSelectAllText, u"");
    text->FLangSection = u"2052";
    EXPECT_EQ(text->GetConfigCaption(), u"");
    text->FLangFile = u"missing.ini";
    EXPECT_EQ(text->GetConfigCaption(), u"");
}

// The file's "File title" and "From file" must not show through. The title is the same in all
// three languages; only the button is translated.
TEST_F(LangTextTest, EditionFixesTitleAndButtonWhateverTheFileSays) {
    struct Case {
        std::unique_ptr<TLangBase> text;
        String button;
    };
    Case cases[] = {
        {Loaded<TLangCoQN24_QN36_Cn>(), u"设置工具"},
        {Loaded<TLangCoQN24_QN36_En>(), u"Setting tool"},
        {Loaded<TLangCoQN24_QN36_Tw>(), u"設置工具"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.text->FCaptionKind, 1);
        EXPECT_EQ(c.text->FCaption, u"QN24_QN36 Net Configuration Tool");
        EXPECT_EQ(c.text->FBtnConfigKind, 1);
        EXPECT_EQ(c.text->FBtnConfig, c.button);
        EXPECT_EQ(c.text->GetConfigCaption(), c.button);
        // The edition classes still carry the ordinary texts of their language besides the fixed
        // ones.
        EXPECT_FALSE(c.text->FSelectAllText.empty());
    }
}

}  // namespace
