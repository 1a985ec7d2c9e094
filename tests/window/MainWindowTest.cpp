// The main window as such: creation, showing, texts, interval, monitoring switch, status line,
// info log, layouts, key filters, select-all, column 1 and the parameter utility.
#include "WindowFixture.h"
#include "mdlFunction.h"
#include "mdlGlobal.h"
#include "vcl/SysUtils.h"

namespace {

using namespace vcl;

// Drives the main window from outside and compares what it shows and stores with fixed
// expectations. A test brings the window up with Create, which stops before the showing, or with
// CreateAndShow, then sends input through the input helpers or calls a handler directly. Results
// are read from the controls, from globals such as MoniInterval and NetMode, and from what the
// backend recorded; exceptions raised in handlers are collected in Errors(). Language lines,
// Option.ini and marker files are written before the window exists, and loops that need a fresh
// window end each round with DestroyWindow.
class MainWindow : public WindowFixture {};

String Caption(const TControl& control) {
    return control.Caption();
}

// Creation fills the globals, the paths and the locked look of Edit3; captions and the tray icon
// are still missing. ShowSequence checks the second half.
TEST_F(MainWindow, CreationSetsTheWindowUpWithoutShowingIt) {
    Create();
    EXPECT_FALSE(window->Visible());
    EXPECT_EQ(Application->MainForm(), window);
    // This test sets no language argument, and the result is the section that -EN selects in
    // LanguageSections.
    EXPECT_EQ(LangID, u"1033");
    EXPECT_EQ(LangFileName, u"BramblewayLanguage.ini");
    EXPECT_EQ(PrinterTypeListFile, u"PrinterTypeList_Net.ini");
    EXPECT_EQ(PrinterViewPath, root.Text() + Delimited(u"app/files/PrinterView.txt"));
    EXPECT_EQ(MsgTitleError, u"Error");
    // -1 is the value the monitoring tests wait for at the end of a pass, so it stands for no pass
    // running.
    EXPECT_EQ(MoniIdle, -1);
    EXPECT_EQ(NetMode, 0);
    EXPECT_TRUE(window->FReady);
    EXPECT_EQ(window->mmoStatus->Lines.Count(), 3);
    EXPECT_EQ(window->Edit1->Text(), u"0");  // no saved view
    EXPECT_FALSE(window->CheckBox2->Checked());
    EXPECT_TRUE(window->Edit3->ReadOnly());
    EXPECT_EQ(window->Edit3->Color(), VexaVar->FLockedColor);
    // Texts, icon and font come with the showing.
    EXPECT_EQ(Caption(*window->btnSet), u"");
    EXPECT_TRUE(Backend().TrayIcons().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MainWindow, ShowSequence) {
    CreateAndShow();
    // Checked first because an exception ends the showing sequence and would make the later checks
    // fail as well. The streamed message is evaluated only on failure, so Errors()[0] is not read
    // from an empty list.
    ASSERT_TRUE(Errors().empty()) << win::Utf16ToAnsi(Errors()[0]);
    EXPECT_TRUE(window->Visible());
    EXPECT_FALSE(window->Icon.Empty());
    EXPECT_EQ(CmdSetName, u"ESC");
    EXPECT_EQ(window->Caption(), u"POS Printer Network Configuration Tool  V1.0.0.0");
    EXPECT_EQ(window->Font().Name, u"Tahoma");
    EXPECT_EQ(window->Font().Size, 9);
    EXPECT_EQ(window->btnSet->Font().Size, 9);
    EXPECT_EQ(window->mmoInfo->Font().Size, 8);  // memos keep their own font
    ASSERT_EQ(Backend().TrayIcons().size(), 1u);
    const TNotifyIconData& icon = Backend().TrayIcons()[0].Data;
    EXPECT_EQ(icon.cbSize, 936u);
    EXPECT_EQ(icon.Wnd, window);
    EXPECT_EQ(icon.uID, 1u);
    EXPECT_EQ(icon.uFlags, 7u);
    EXPECT_EQ(icon.uCallbackMessage, 1125u);
    // Compares addresses: the tray data must point at the application's own icon, not at a copy.
    EXPECT_EQ(icon.Icon, &Application->Icon);
    EXPECT_EQ(String(icon.szTip), window->Caption());
    EXPECT_EQ(window->lvPortList->Column(1)->Width(), 0);
    // With the monitoring box unticked, showing applies no interval. MoniInterval stays 0 until
    // Edit1 is left or the switch is clicked.
    EXPECT_EQ(MoniInterval, 0);
    EXPECT_EQ(window->Timer1->Interval(), 0u);
    EXPECT_FALSE(window->Timer1->Enabled());
    EXPECT_TRUE(window->btnSet->Focused());
    EXPECT_FALSE(window->pnlB->Visible());
    // The form description gives a client height of 716, so an overall height of 700 can only come
    // from the showing. LanguageFileWithBadFontKeys uses this to tell that the step was not
    // reached.
    EXPECT_EQ(window->Height(), 700);
    EXPECT_FALSE(window->RadioGroup1->Visible());
}

// Uses Create alone, because showing already changes some of these values, such as the height.
TEST_F(MainWindow, FormDescription) {
    Create();
    // Left and top count from the parent's corner, so 9, 44 for Edit3 is a place inside GroupBox1
    // and not in the window. CheckBox2 belongs to the window although it lies over the top edge of
    // GroupBox2.
    struct Place {
        const TControl* control;
        const TControl* parent;
        int left, top, width, height;
    } places[] = {
        {window->lvPortList, window, 0, 8, 833, 409},
        {window->CheckBox3, window, 8, 419, 120, 17},
        {window->NetRadio, window, 8, 442, 377, 41},
        {window->RadioGroup1, window, 8, 489, 377, 41},
        {window->GroupBox1, window, 8, 532, 377, 135},
        {window->Edit3, window->GroupBox1, 9, 44, 111, 21},
        {window->Edit4, window->GroupBox1, 126, 44, 111, 21},
        {window->Edit5, window->GroupBox1, 9, 97, 111, 21},
        {window->Edit6, window->GroupBox1, 126, 97, 111, 21},
        {window->CheckBox1, window->GroupBox1, 256, 48, 97, 17},
        {window->Button1, window->GroupBox1, 256, 88, 111, 30},
        {window->GroupBox2, window, 418, 442, 180, 53},
        {window->Edit1, window->GroupBox2, 134, 21, 39, 21},
        {window->CheckBox2, window, 426, 441, 16, 17},
        {window->Button2, window, 418, 510, 180, 30},
        {window->Button3, window, 418, 546, 180, 30},
        {window->btnSet, window, 638, 439, 180, 30},
        {window->Button4, window, 638, 475, 180, 30},
        {window->Button8, window, 638, 510, 180, 30},
        {window->Button5, window, 638, 545, 180, 30},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(win::Utf16ToAnsi(p.control->Name));
        EXPECT_EQ(p.control->Parent(), p.parent);
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        EXPECT_EQ(p.control->Width(), p.width);
        EXPECT_EQ(p.control->Height(), p.height);
    }
    EXPECT_EQ(window->ClientWidth(), 840);
    EXPECT_EQ(window->ClientHeight(), 716);
    EXPECT_EQ(window->BorderStyle(), TFormBorderStyle::bsSingle);
    EXPECT_EQ(window->BorderIcons(), biSystemMenu | biMinimize);
    // The status panel at the bottom, full width, 51 high.
    EXPECT_EQ(window->pnlB->Height(), 51);
    EXPECT_EQ(window->pnlB->Width(), 840);
    EXPECT_EQ(window->pnlB->Top(), 716 - 51);
    EXPECT_EQ(window->pnlStatus->Width(), 185);
    EXPECT_EQ(window->mmoInfo->Left(), 185);
    // Column 1 has width 0 and is thereby hidden. The widths add up to 770, which fits into the
    // list's 833.
    const int widths[] = {80, 0, 100, 120, 100, 100, 50, 50, 50, 70, 50};
    ASSERT_EQ(window->lvPortList->ColumnCount(), 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(window->lvPortList->Column(i)->Width(), widths[i]) << i;
    EXPECT_EQ(window->lvPortList->Column(1)->Caption(), u"PN");
    EXPECT_TRUE(window->lvPortList->Checkboxes());
    EXPECT_EQ(window->lvPortList->ViewStyle(), TViewStyle::vsReport);
    EXPECT_EQ(window->Edit1->MaxLength(), 4);
    EXPECT_FALSE(window->Timer2->Enabled());
    EXPECT_EQ(window->Timer2->Interval(), 10u);
    EXPECT_EQ(window->Timer4->Interval(), 10u);
    EXPECT_EQ(window->N1->Caption(), u"打开");
    EXPECT_EQ(window->N2->Caption(), u"退出");
    // Tab order.
    const TControl* order[] = {window->lvPortList, window->GroupBox1,  window->GroupBox2,
                               window->CheckBox2,  window->Button2,    window->Button3,
                               window->btnSet,     window->Button4,    window->Button8,
                               window->Button5,    window->CheckBox3,  window->pnlB,
                               window->NetRadio,   window->RadioGroup1};
    // The array index is the expected tab order, so the position of an entry in the array matters.
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i) EXPECT_EQ(order[i]->TabOrder(), i);
    // The VCL counts tab order separately for each parent. Button1 lies in GroupBox1, so its 5
    // does not clash with Button3, which has 5 in the window.
    EXPECT_EQ(window->Button1->TabOrder(), 5);
}

// Seconds below 5 and an empty field become 5, both in the field and in MoniInterval. A value in
// range keeps its spelling: 0007 stays in the field and gives 7 * 1000 = 7000 ms. The largest
// entry, 9999, gives 9999000 ms.
TEST_F(MainWindow, IntervalIsClampedWhereItIsApplied) {
    struct Case {
        String typed;
        String field;
        int32_t ms;
    } cases[] = {
        {u"", u"5", 5000},  {u"0", u"5", 5000},          {u"4", u"5", 5000},
        {u"5", u"5", 5000}, {u"9999", u"9999", 9999000}, {u"0007", u"0007", 7000},
    };
    CreateAndShow();
    for (const Case& c : cases) {
        SCOPED_TRACE(win::Utf16ToAnsi(c.typed));
        input::EditText(*window->Edit1, c.typed);
        // Calls the exit handler directly; PastedIntervalThatIsNoNumber takes the way through the
        // focus.
        window->Edit1Exit(window->Edit1);
        EXPECT_EQ(window->Edit1->Text(), c.field);
        EXPECT_EQ(MoniInterval, c.ms);
        // The switch applies the same clamp.
        input::EditText(*window->Edit1, c.typed);
        // The raw text was entered again above because the exit handler had already replaced it.
        // Without that the switch would find 5 instead of 0 or 4, and its own clamp would go
        // untested.
        input::Click(*window->CheckBox2);
        EXPECT_EQ(window->Edit1->Text(), c.field);
        EXPECT_EQ(window->Timer1->Interval(), static_cast<unsigned>(c.ms));
        // Switches monitoring off again, which unlocks Edit1 and makes the first click of the next
        // round switch it on.
        input::Click(*window->CheckBox2);
    }
    // At most four characters can be typed.
    input::EditText(*window->Edit1, u"");
    // Type sends the characters one at a time, unlike EditText, so the fifth one meets MaxLength 4
    // and is dropped.
    input::Type(*window->Edit1, u"12345");
    EXPECT_EQ(window->Edit1->Text(), u"1234");
}

// EditText bypasses the digit filter, as a paste does. The conversion of 1x then throws, so the
// field is not corrected and the interval is not replaced.
TEST_F(MainWindow, PastedIntervalThatIsNoNumber) {
    CreateAndShow();
    input::EditText(*window->Edit1, u"12");
    // Stores a valid 12000 first, so that a failed conversion which still overwrote MoniInterval
    // would be noticed.
    window->Edit1Exit(window->Edit1);
    input::EditText(*window->Edit1, u"1x");
    // Showing leaves the focus on btnSet. Without moving it to Edit1 first, the next line would
    // leave no field and no exit handler would run.
    input::Focus(*window->Edit1);
    input::Focus(*window->btnSet);  // the exit handler fails
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], u"'1x' is not a valid integer value");
    EXPECT_EQ(window->Edit1->Text(), u"1x");
    EXPECT_EQ(MoniInterval, 12000);
    // The switch shows its new state; monitoring keeps the old one.
    input::Click(*window->CheckBox2);
    EXPECT_TRUE(window->CheckBox2->Checked());
    EXPECT_FALSE(window->Timer1->Enabled());
    // The click converts the same text again and fails a second time; the first error is still in
    // the list.
    EXPECT_EQ(Errors().size(), 2u);
}

// One click sets the interval, starts both timers, clears StopMoni and locks Edit1; the second
// click undoes all but the interval. StopMoni is the opposite of the switch, and the monitoring
// pass reads it to know when to end.
TEST_F(MainWindow, MonitoringSwitchLocksTheInterval) {
    CreateAndShow();
    input::EditText(*window->Edit1, u"12");
    input::Click(*window->CheckBox2);
    EXPECT_EQ(MoniInterval, 12000);
    EXPECT_EQ(window->Timer1->Interval(), 12000u);
    EXPECT_TRUE(window->Timer1->Enabled());
    EXPECT_TRUE(window->Timer2->Enabled());
    EXPECT_FALSE(StopMoni);
    EXPECT_FALSE(window->Edit1->Enabled());
    EXPECT_EQ(window->Edit1->Color(), VexaVar->FLockedColor);
    EXPECT_EQ(window->mmoStatus->Lines[0], GlobalLangVar->FLangText->FMoniStatusText);
    // Keeps the comparison above from passing with two empty texts.
    EXPECT_FALSE(window->mmoStatus->Lines[0].empty());
    input::Click(*window->CheckBox2);
    EXPECT_FALSE(window->Timer1->Enabled());
    EXPECT_FALSE(window->Timer2->Enabled());
    EXPECT_TRUE(StopMoni);
    EXPECT_TRUE(window->Edit1->Enabled());
    EXPECT_EQ(window->Edit1->Color(), VexaVar->FEditColor);
    EXPECT_EQ(window->mmoStatus->Lines[0], u"");
    // SetMoni leaves the box alone.
    window->SetMoni(true);
    // The box and the monitoring state can therefore differ, which SecondShowing uses to switch
    // monitoring off behind a ticked box.
    EXPECT_FALSE(window->CheckBox2->Checked());
    EXPECT_TRUE(window->Timer1->Enabled());
}

// The command-line argument selects the section of the language file. Most expected texts are read
// from that file, so an edited translation does not break the test.
TEST_F(MainWindow, LanguageSections) {
    struct Case {
        const char* argument;
        const char* section;
        String padding;
    } cases[] = {{"-CN", "2052", u"   "}, {"-EN", "1033", u"      "}, {"-TW", "1028", u"      "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        SetArguments({c.argument});
        CreateAndShow();
        const String section = win::AnsiToUtf16(c.section);
        // Looks the key up in the file and section now in use, independently of the window's own
        // loading.
        const auto text = [&](const char16_t* key) {
            return ReadIniText(LangFileName, section, key);
        };
        EXPECT_EQ(LangID, section);
        // The caption starts with blanks, three for 2052 and six for the other two. CheckBox2, 16
        // pixels wide, lies over the beginning of this caption line.
        EXPECT_EQ(window->GroupBox2->Caption(), c.padding + text(u"FormMain_gpbMonitorStatus"));
        EXPECT_EQ(window->lvPortList->Column(0)->Caption(), text(u"FormMain_grdName"));
        EXPECT_EQ(window->lvPortList->Column(8)->Caption(), text(u"FormMain_grdStatus"));
        // FW, SN and PN are the same in all three languages and are therefore compared with
        // literals.
        EXPECT_EQ(window->lvPortList->Column(9)->Caption(), u"FW");
        EXPECT_EQ(window->lvPortList->Column(10)->Caption(), u"SN");
        EXPECT_EQ(window->lvPortList->Column(1)->Caption(), u"PN");
        EXPECT_EQ(window->btnSet->Caption(), text(u"FormMain_btnScanPrinter"));
        EXPECT_EQ(window->Button2->Caption(), text(u"FormMain_btnRestar"));
        EXPECT_EQ(window->Button3->Caption(), text(u"FormMain_btnCutter"));
        EXPECT_EQ(window->Button4->Caption(), text(u"FormMain_btnPrintSelf"));
        EXPECT_EQ(window->Button5->Caption(), text(u"FormMain_btnClose"));
        EXPECT_EQ(window->Label2->Caption(), text(u"FormMain_lblName"));
        EXPECT_EQ(window->Label5->Caption(), text(u"FormMain_lblNetGate"));
        EXPECT_EQ(window->CheckBox1->Caption(), text(u"FormMain_chkDHCP"));
        EXPECT_EQ(window->NetRadio->Caption(), text(u"FormMain_NetMode"));
        EXPECT_EQ(window->NetRadio->Items[0], text(u"FormMain_Enthenet"));
        EXPECT_EQ(window->NetRadio->Items[1], u"WIFI");
        // This caption stays Chinese in all three languages, so it is no sign of a wrongly chosen
        // section.
        EXPECT_EQ(window->RadioGroup1->Caption(), u"WIFI模式");
        EXPECT_EQ(window->RadioGroup1->Items[1], u"AP");
        EXPECT_EQ(window->CheckBox3->Caption(), GlobalLangVar->FLangText->FSelectAllText);
        EXPECT_EQ(window->Button8->Caption(), text(u"FormMain_btnConfig"));
        EXPECT_EQ(window->FStatus11Text, text(u"FormMain_Status11"));
        EXPECT_EQ(MsgIsQuit, text(u"FormMain_IsQuit"));
        EXPECT_EQ(ErrInvalidGateway, text(u"_Err_InvalidGateway"));
        EXPECT_EQ(FontSize, text(u"_FontSize"));
        // Language and texts are settled while the window is created and shown, so the next
        // argument needs a new window.
        DestroyWindow();
    }
}

// For OemCo=Net_QN24_QN36 the title begins with QN24_QN36, the name without its Net_ prefix.
// Button8 takes its caption from GetConfigCaption here, whereas LanguageSections finds
// FormMain_btnConfig on it.
TEST_F(MainWindow, TitleAndToolButtonOfAnEdition) {
    WriteFile("Option.ini", "[Option]\nToolType=NetAmbrel\nOemCo=Net_QN24_QN36\n");
    CreateAndShow();
    EXPECT_EQ(window->Caption(), u"QN24_QN36 Net Configuration Tool  V1.0.0.0");
    EXPECT_EQ(window->Button8->Caption(), GlobalLangVar->FLangText->GetConfigCaption());
    EXPECT_EQ(window->Button8->Caption(), u"Setting tool");
    EXPECT_EQ(String(Backend().TrayIcons()[0].Data.szTip), window->Caption());
}

// The 200 letters alone exceed the limit, so the tip must equal the first 127 characters of the
// window title.
TEST_F(MainWindow, IconTipIsTheTitleCutTo127Characters) {
    AddLanguageLines("1033", "FormMain_Caption=" + std::string(200, 'T') + "\n");
    CreateAndShow();
    const TNotifyIconData& icon = Backend().TrayIcons().at(0).Data;
    EXPECT_EQ(String(icon.szTip), window->Caption().substr(0, 127));
    // Element 127 has to be the terminating zero; without it the conversion to String would read
    // on past the tip.
    EXPECT_EQ(icon.szTip[127], u'\0');
}

// In developer mode the normal title gets a tail with the tool type and the company from
// Option.ini. In the second case ToolType is absent, so nothing follows Tt: in the title.
TEST_F(MainWindow, TitleInDeveloperMode) {
    // The marker files are empty, so their presence is enough. They must exist before the window
    // is created.
    root.Write("drive/qq47361528495172/gmark64152937481526.txt", "");
    root.Write("app/k57264913528461.txt", "");
    struct Case {
        const char* option;
        String tail;
    } cases[] = {
        {"[Option]\nToolType=NetAmbrel\nOemCo=Net_Ambrel\n",
         u"  ----   Tt:NetAmbrel Co:Net_Ambrel"},
        {"[Option]\nOemCo=X\n", u"  ----   Tt: Co:X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        WriteFile("Option.ini", c.option);
        CreateAndShow();
        EXPECT_EQ(window->Caption(), u"POS Printer Network Configuration Tool  V1.0.0.0" + c.tail);
        DestroyWindow();
    }
}

// The station controls are hidden only when WIFI and AP are both selected. RadioGroup1 itself is
// visible only in WIFI mode, and its selection outlives a change to Ethernet.
TEST_F(MainWindow, LayoutsOfBroadcastAndWifiMode) {
    CreateAndShow();
    const TControl* stationOnly[] = {window->Label4, window->Edit5, window->Label5, window->Edit6,
                                     window->CheckBox1};
    const auto stationShown = [&](bool shown) {
        for (const TControl* control : stationOnly) EXPECT_EQ(control->Visible(), shown);
    };
    input::ClickItem(*window->NetRadio, 1);
    EXPECT_EQ(NetMode, 1);
    EXPECT_TRUE(window->RadioGroup1->Visible());
    stationShown(true);
    input::ClickItem(*window->RadioGroup1, 1);  // AP
    stationShown(false);
    // The casts give the braced list a single element type; with mixed label, edit and button
    // pointers it would not compile.
    for (const TControl* kept :
         {static_cast<const TControl*>(window->Label2), static_cast<const TControl*>(window->Edit3),
          static_cast<const TControl*>(window->Label3), static_cast<const TControl*>(window->Edit4),
          static_cast<const TControl*>(window->Button1)}) {
        EXPECT_TRUE(kept->Visible());
    }
    input::ClickItem(*window->NetRadio, 0);  // back to Ethernet, AP still selected
    EXPECT_EQ(NetMode, 0);
    EXPECT_FALSE(window->RadioGroup1->Visible());
    // The hidden group keeps AP, so the return to WIFI further down must hide the station controls
    // at once, without another click on AP.
    EXPECT_EQ(window->RadioGroup1->ItemIndex(), 1);
    stationShown(true);
    input::ClickItem(*window->NetRadio, 1);
    stationShown(false);
    input::ClickItem(*window->RadioGroup1, 0);
    stationShown(true);
}

TEST_F(MainWindow, SelectAllAndColumnOne) {
    CreateAndShow();
    for (int i = 0; i < 3; ++i) window->lvPortList->AddItem()->SetCaption(u"P");
    // Starts from a mixed state: a handler that merely toggled each row would clear this one on
    // the first click.
    window->lvPortList->Item(1)->SetChecked(true);
    input::Click(*window->CheckBox3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(window->lvPortList->Item(i)->Checked());
    input::Click(*window->CheckBox3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(window->lvPortList->Item(i)->Checked());

    input::ResizeColumn(*window->lvPortList, 1, 60);
    // Proves that the drag took effect, so the 0 after the mouse movement comes from the window
    // putting the column back.
    EXPECT_EQ(window->lvPortList->Column(1)->Width(), 60);
    input::MouseMove(*window->lvPortList, 10, 10);
    EXPECT_EQ(window->lvPortList->Column(1)->Width(), 0);
    input::ResizeColumn(*window->lvPortList, 2, 140);  // other columns stay as dragged
    input::MouseMove(*window->lvPortList, 12, 10);
    EXPECT_EQ(window->lvPortList->Column(2)->Width(), 140);
}

TEST_F(MainWindow, InfoLogHoldsAtMost1001Lines) {
    CreateAndShow();
    // Fills the memo directly, past LogInfo, to stand exactly at the limit.
    for (int i = 0; i < 1000; ++i) window->mmoInfo->Lines.Add(u"x");
    // The limit is tested before the line is added. With 1000 lines present the new one is
    // appended as number 1001; the next call finds 1001, empties the memo and leaves only its own
    // line.
    window->LogInfo(u"one more");
    ASSERT_EQ(window->mmoInfo->Lines.Count(), 1001);
    const String line = window->mmoInfo->Lines[1000];
    // "yyyy-mm-dd hh:nn:ss.zzz:" then the text.
    ASSERT_EQ(line.size(), 24u + 8u);
    EXPECT_EQ(line.substr(4, 1), u"-");
    EXPECT_EQ(line.substr(10, 1), u" ");
    EXPECT_EQ(line.substr(19, 1), u".");
    EXPECT_EQ(line.substr(23), u":one more");
    window->LogInfo(u"next");
    ASSERT_EQ(window->mmoInfo->Lines.Count(), 1);
    EXPECT_EQ(window->mmoInfo->Lines[0].substr(23), u":next");
}

TEST_F(MainWindow, StatusLineIsLineZeroOfThreeLines) {
    CreateAndShow();
    window->mmoStatus->Lines.Clear();
    window->SetStatusLine(u"watching");
    EXPECT_EQ(window->mmoStatus->Lines.Items(), (std::vector<String>{u"watching", u"", u""}));
}

// Edit1 accepts digits only, the address fields also the dot. A refused character is dropped
// without a substitute, so 255,255 becomes 255255, while a backspace still works and turns 1,
// backspace, 2 into 2.
TEST_F(MainWindow, KeyFilters) {
    CreateAndShow();
    struct Case {
        TEdit* edit;
        String typed;
        String result;
    } cases[] = {
        {window->Edit1, u"1a2.-3", u"123"},
        {window->Edit4, u"192.168.x1.1 ", u"192.168.1.1"},
        {window->Edit5, u"255,255", u"255255"},
        {window->Edit6, u"1\b2", u"2"},
    };
    for (const Case& c : cases) {
        input::EditText(*c.edit, u"");
        input::Type(*c.edit, c.typed);
        EXPECT_EQ(c.edit->Text(), c.result) << win::Utf16ToAnsi(c.typed);
    }
    // KeyPress returns the key as the handler left it: unchanged when accepted, 0 when swallowed.
    for (char16_t key : {char16_t(8), char16_t(13), char16_t(127), u'0', u'9'}) {
        EXPECT_EQ(input::KeyPress(*window->Edit1, key), key);
    }
    // The last key is an Arabic-Indic three. It is refused, so the filter must compare with 0 to 9
    // and not use a general Unicode digit test.
    for (char16_t key : {u'.', u'a', u' ', char16_t(27), u'٣'}) {
        EXPECT_EQ(input::KeyPress(*window->Edit1, key), 0) << int(key);
    }
    EXPECT_EQ(input::KeyPress(*window->Edit4, u'.'), u'.');
}

TEST_F(MainWindow, ParameterUtilityInTheParentFolder) {
    const auto marker = root.Path() / "started";
    // The program is written to the root folder, the parent of app, which is where the button has
    // to look for it.
    const auto utility = testsupport::WriteMarkerProgram(root.Path(), marker);
    AddLanguageLines("Global", "_UtilityFileName=" + utility.filename().string() + "\n");
    CreateAndShow();
    input::Click(*window->Button8);
    EXPECT_TRUE(Backend().MessageBoxes().empty());
    // The started program runs on its own, so its marker may appear only after the click has
    // returned.
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }));
}

// A name without a file and an empty name must end in the same message box.
TEST_F(MainWindow, ParameterUtilityMissing) {
    for (const char* name : {"Missing.exe", ""}) {
        SCOPED_TRACE(name);
        AddLanguageLines("Global", std::string("_UtilityFileName=") + name + "\n");
        root.Write("app/Missing.exe", "");  // in the program folder, not its parent
        CreateAndShow();
        // Drops what the showing recorded, so the count of one below belongs to the click alone.
        Backend().ClearRecords();
        input::Click(*window->Button8);
        ASSERT_EQ(Backend().MessageBoxes().size(), 1u);
        const TMessageBoxRequest& box = Backend().MessageBoxes()[0].Request;
        EXPECT_EQ(box.Text, u"The parameter tool was not found!");
        EXPECT_EQ(box.Caption, u"Error");
        EXPECT_EQ(box.Flags, 0x10u);
        DestroyWindow();
    }
}

// Each showing runs the sequence again: it resets CmdSetName and starts monitoring from the ticked
// box, but must not add a second tray icon.
TEST_F(MainWindow, SecondShowing) {
    CreateAndShow();
    input::EditText(*window->Edit1, u"12");
    input::Click(*window->CheckBox2);
    window->SetMoni(false);  // off without unticking the box
    // A value the sequence does not set, so that ESC further down proves it ran again.
    CmdSetName = u"KOVA";
    window->Hide();
    ShowWindow();
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(CmdSetName, u"ESC");
    EXPECT_EQ(Backend().TrayIcons().size(), 1u);
    EXPECT_TRUE(window->Timer1->Enabled());
    EXPECT_FALSE(StopMoni);
    EXPECT_EQ(MoniInterval, 12000);
}

TEST_F(MainWindow, LanguageFileWithBadFontKeys) {
    struct Case {
        const char* lines;
        String error;
    } cases[] = {
        {"_FontSize=\n", u"'' is not a valid integer value"},
        {"_FontSize=nine\n", u"'nine' is not a valid integer value"},
        {"_FontCharset=1.5\n", u"'1.5' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Restores the language file in each round; otherwise the bad line of the previous case
        // would still be there and could cause the error instead.
        std::filesystem::copy_file(BRAMBLEWAY_FILES_DIR "/BramblewayLanguage.ini",
                                   FilePath("BramblewayLanguage.ini"),
                                   std::filesystem::copy_options::overwrite_existing);
        AddLanguageLines("1033", c.lines);
        CreateAndShow();
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0], c.error);
        // Shown as far as the sequence got: the texts are there, the icon and the rest are not.
        EXPECT_TRUE(window->Visible());
        EXPECT_EQ(window->btnSet->Caption(), u"Search Printers");
        EXPECT_TRUE(Backend().TrayIcons().empty());
        EXPECT_EQ(window->lvPortList->Column(1)->Width(), 0);  // the form description's
        // Setting the height is one of the later steps, so any other height shows that the
        // sequence broke off before it.
        EXPECT_NE(window->Height(), 700);
        DestroyWindow();
    }
}

TEST_F(MainWindow, IconFileMissingOrNoIcon) {
    for (const char* content : {"", "not an icon at all"}) {
        SCOPED_TRACE(content);
        // Makes the first round run without the file. In the second round it removes the text
        // file's predecessor, and remove just returns false if nothing is there.
        std::filesystem::remove(root.Path() / "app/icons/icon_net.ico");
        if (*content != '\0') root.Write("app/icons/icon_net.ico", content);
        CreateAndShow();
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_TRUE(window->Visible());
        EXPECT_EQ(CmdSetName, u"");  // the sequence ended at its first step
        EXPECT_EQ(window->btnSet->Caption(), u"");
        DestroyWindow();
    }
}

}  // namespace
