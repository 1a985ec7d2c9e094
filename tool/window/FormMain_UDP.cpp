/*
 * Builds the printer window in code and runs its settings, monitoring switch and log. The
 * constructor creates the controls and then wires their events; FormCreate prepares paths,
 * language and the saved view and opens the UDP components; FormShow fills the captions and starts
 * monitoring if its box is checked. From then on the handlers work through shared state: NetMode
 * picks the network path that the discovery workers take, while MoniInterval, StopMoni and
 * MoniIdle steer the monitoring passes. The class's discovery, monitoring and tray handlers are
 * also wired here.
 */
#include "FormMain_UDP.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "StatusDecoder.h"
#include "mdlFunction.h"
#include "mdlGlobalLangVar.h"
#include "mdlGlobalVar.h"
#include "mdlVexaVar.h"
#include "vcl/SysUtils.h"
#include "win/Files.h"
#include "win/Shell.h"
#include "win/SysTime.h"

// The opposite of the monitoring switch: SetMoni writes it, and FormCloseQuery sets it before
// waiting for the running pass to end.
std::atomic<bool> StopMoni{false};
// In milliseconds, while Edit1 shows seconds. Timer1Timer starts no pass when it is 0 or less.
int32_t MoniInterval = 0;
// The item index of NetRadio: 0 for Ethernet, 1 for WIFI. It is atomic because the discovery
// workers read it from their own threads.
std::atomic<int32_t> NetMode{0};
bool SelfTestLock = false;
// Kept after AddTrayIcon fills it, because FormCloseQuery removes the icon with the same record.
vcl::TNotifyIconData TrayIconData;

TfrmMain_UDP* frmMain_UDP = nullptr;

namespace {

using namespace vcl;

constexpr int kIntervalMinSeconds = 5;
constexpr int kIntervalMaxSeconds = 9999;
// Four characters are just enough for the upper limit, 9999.
constexpr int kIntervalMaxLength = 4;
constexpr int kStatusMemoLines = 3;
constexpr int kInfoMemoMaxLines = 1000;
constexpr int kShownHeight = 700;

// Column captions of the form description and their widths; InitLanguage sets the captions of
// all but "PN".
struct ColumnLayout {
    const char16_t* caption;
    int width;
};
// Eleven columns: the caption and the ten sub-items that AppendPrinterRow adds, in the same order.
// "PN" holds a second copy of the name and has width 0, so it stays out of sight.
constexpr ColumnLayout kColumns[] = {
    {u"", 80}, {u"PN", 0}, {u"", 100}, {u"", 120}, {u"", 100}, {u"", 100},
    {u"", 50}, {u"", 50},  {u"", 50},  {u"", 70},  {u"", 50},
};

// Language keys of the column captions set from the language file, by column.
constexpr struct {
    // An index into kColumns; a change in the column order must be made in both tables.
    int column;
    const char16_t* key;
} kColumnKeys[] = {
    {0, u"FormMain_grdName"},   {2, u"FormMain_grdIP"},      {3, u"FormMain_grdMAC"},
    {4, u"FormMain_grdSubnet"}, {5, u"FormMain_grdNetGate"}, {6, u"FormMain_grdPort"},
    {7, u"FormMain_grdDHCP"},   {8, u"FormMain_grdStatus"},
};

// Tab order among siblings: the controls in the order given.
void SetTabOrders(std::initializer_list<TControl*> controls) {
    int order = 0;
    for (TControl* control : controls) control->SetTabOrder(order++);
}

String LangText(const char16_t* key) {
    // Depends on LangFileName and LangID, so it gives usable texts only after FormCreate has set
    // both.
    return ReadIniText(LangFileName, LangID, key);
}

// The interval field's whole number of seconds; EConvertError when it holds none.
int FieldSeconds(const TEdit& edit) {
    return StrToInt(Trim(edit.Text()));
}

// Seconds as the milliseconds of MoniInterval; a pasted number beyond the timer's range is
// held at its end rather than wrapped.
int32_t SecondsToMs(int seconds) {
    // Widened before the multiplication: 3,000,000 seconds are 3,000,000,000 ms, which would
    // overflow 32 bits, and are held at 2,147,483,647. A negative number becomes 0.
    const int64_t ms = int64_t{seconds} * 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int32_t>::max()));
}

template <typename Control>
Control* Make(TComponent* owner, const char16_t* name, TControl* parent, int left, int top,
              int width, int height) {
    // The owner frees the control, so callers keep plain pointers; the bounds are relative to
    // `parent`, which may be a group box instead of the window.
    auto* control = new Control(owner);
    control->Name = name;
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

bool IsNumberKey(char16_t key) {
    // Backspace (8), Enter (13) and Delete (127) pass along with the digits, so that a filtered
    // field can still be edited.
    return key == 8 || key == 13 || key == 127 || (key >= u'0' && key <= u'9');
}

}  // namespace

TfrmMain_UDP::TfrmMain_UDP(TComponent* owner) : TForm(owner) {
    // The controls must exist first, because WireHandlers dereferences them.
    CreateControls();
    WireHandlers();
}

TfrmMain_UDP::~TfrmMain_UDP() {
    // Runs before the base class frees the controls: the workers' rows go to lvPortList, so they
    // must have stopped by then.
    FreeUdpComponents();
}

// --- Form description -------------------------------------------------------------------------

void TfrmMain_UDP::CreateControls() {
    Name = u"frmMain_UDP";
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(TPosition::poScreenCenter);
    SetColor(clBtnFace);
    SetClientSize(840, 716);

    lvPortList = Make<TListView>(this, u"lvPortList", this, 0, 8, 833, 409);
    lvPortList->SetViewStyle(TViewStyle::vsReport);
    lvPortList->SetCheckboxes(true);
    lvPortList->SetGridLines(true);
    lvPortList->SetReadOnly(true);
    lvPortList->SetRowSelect(true);
    CreateListColumns();

    CheckBox3 = Make<TCheckBox>(this, u"CheckBox3", this, 8, 419, 120, 17);

    NetRadio = Make<TRadioGroup>(this, u"NetRadio", this, 8, 442, 377, 41);
    NetRadio->SetColumns(2);
    // The order matters, as the item index is used directly as NetMode. The empty first caption is
    // filled by InitLanguage.
    NetRadio->Items.Assign({u"", u"WIFI"});
    NetRadio->SetItemIndex(0);

    RadioGroup1 = Make<TRadioGroup>(this, u"RadioGroup1", this, 8, 489, 377, 41);
    RadioGroup1->SetColumns(2);
    RadioGroup1->SetCaption(u"WIFI模式");
    // Item 0, STA, is the choice that shows the address fields; RadioGroup1Click tests for that
    // index.
    RadioGroup1->Items.Assign({u"STA", u"AP"});
    RadioGroup1->SetItemIndex(0);

    CreateInfoGroup();
    CreateMonitorGroup();
    CreateButtons();
    CreateStatusPanel();
    CreateTrayMenu();
    CreateTimers();

    // Tab order of the window; GroupBox1 and GroupBox2 keep their own children's order.
    SetTabOrders({lvPortList, GroupBox1, GroupBox2, CheckBox2, Button2, Button3, btnSet, Button4,
                  Button8, Button5, CheckBox3, pnlB, NetRadio, RadioGroup1});
}

void TfrmMain_UDP::CreateListColumns() {
    for (const ColumnLayout& layout : kColumns) {
        TListColumn* column = lvPortList->AddColumn();
        column->SetCaption(layout.caption);
        column->SetWidth(layout.width);
    }
}

void TfrmMain_UDP::CreateInfoGroup() {
    GroupBox1 = Make<TGroupBox>(this, u"GroupBox1", this, 8, 532, 377, 135);
    // The labels of this group start without text; InitLanguage gives them their captions.
    Label2 = Make<TLabel>(this, u"Label2", GroupBox1, 9, 25, 0, 13);
    Edit3 = Make<TEdit>(this, u"Edit3", GroupBox1, 9, 44, 111, 21);
    Label3 = Make<TLabel>(this, u"Label3", GroupBox1, 126, 25, 0, 13);
    Edit4 = Make<TEdit>(this, u"Edit4", GroupBox1, 126, 44, 111, 21);
    Label4 = Make<TLabel>(this, u"Label4", GroupBox1, 9, 78, 0, 13);
    Edit5 = Make<TEdit>(this, u"Edit5", GroupBox1, 9, 97, 111, 21);
    Label5 = Make<TLabel>(this, u"Label5", GroupBox1, 127, 78, 0, 13);
    Edit6 = Make<TEdit>(this, u"Edit6", GroupBox1, 126, 97, 111, 21);
    CheckBox1 = Make<TCheckBox>(this, u"CheckBox1", GroupBox1, 256, 48, 97, 17);
    Button1 = Make<TButton>(this, u"Button1", GroupBox1, 256, 88, 111, 30);
    SetTabOrders({Edit3, Edit4, Edit5, Edit6, CheckBox1, Button1});
}

void TfrmMain_UDP::CreateMonitorGroup() {
    GroupBox2 = Make<TGroupBox>(this, u"GroupBox2", this, 418, 442, 180, 53);
    Label1 = Make<TLabel>(this, u"Label1", GroupBox2, 11, 25, 0, 13);
    Edit1 = Make<TEdit>(this, u"Edit1", GroupBox2, 134, 21, 39, 21);
    Edit1->SetMaxLength(kIntervalMaxLength);
    // Sits on the start of GroupBox2's caption, which InitLanguage pads with spaces for it.
    CheckBox2 = Make<TCheckBox>(this, u"CheckBox2", this, 426, 441, 16, 17);
}

void TfrmMain_UDP::CreateButtons() {
    Button2 = Make<TButton>(this, u"Button2", this, 418, 510, 180, 30);
    Button3 = Make<TButton>(this, u"Button3", this, 418, 546, 180, 30);
    btnSet = Make<TButton>(this, u"btnSet", this, 638, 439, 180, 30);
    Button4 = Make<TButton>(this, u"Button4", this, 638, 475, 180, 30);
    Button8 = Make<TButton>(this, u"Button8", this, 638, 510, 180, 30);
    Button5 = Make<TButton>(this, u"Button5", this, 638, 545, 180, 30);
}

void TfrmMain_UDP::CreateStatusPanel() {
    pnlB = Make<TPanel>(this, u"pnlB", this, 0, 0, 840, 51);
    // The panel docks at the bottom, and the status panel takes 185 of its 840 pixels on the left.
    // mmoInfo fills the remaining 655, so it must be the client-aligned one.
    pnlB->SetAlign(TAlign::alBottom);
    pnlB->SetBevelOuter(TBevelCut::bvNone);
    pnlStatus = Make<TPanel>(this, u"pnlStatus", pnlB, 0, 0, 185, 51);
    pnlStatus->SetAlign(TAlign::alLeft);
    pnlStatus->SetBevelOuter(TBevelCut::bvNone);
    mmoStatus = Make<TMemo>(this, u"mmoStatus", pnlStatus, 0, 0, 185, 51);
    mmoStatus->SetAlign(TAlign::alClient);
    mmoStatus->SetColor(clBtnFace);
    // Without wrapping, a long text stays on its own line and does not push the other status lines
    // out of place.
    mmoStatus->SetWordWrap(false);
    mmoInfo = Make<TMemo>(this, u"mmoInfo", pnlB, 185, 0, 655, 51);
    mmoInfo->SetAlign(TAlign::alClient);
    mmoInfo->SetColor(clBtnFace);
}

void TfrmMain_UDP::CreateTrayMenu() {
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->Name = u"PopupMenu1";
    // Owned by the menu, not by the window, so the items go when the menu is freed.
    N1 = new TMenuItem(PopupMenu1);
    N1->Name = u"N1";
    N1->SetCaption(u"打开");
    PopupMenu1->Add(N1);
    N2 = new TMenuItem(PopupMenu1);
    N2->Name = u"N2";
    N2->SetCaption(u"退出");
    PopupMenu1->Add(N2);
}

void TfrmMain_UDP::CreateTimers() {
    Timer1 = new TTimer(this);
    Timer1->Name = u"Timer1";
    // Has no interval yet: FormShow or ApplyInterval sets it from Edit1 before SetMoni switches
    // the timer on.
    Timer1->SetEnabled(false);
    Timer2 = new TTimer(this);
    Timer2->Name = u"Timer2";
    Timer2->SetEnabled(false);
    Timer2->SetInterval(10);
    Timer4 = new TTimer(this);
    Timer4->Name = u"Timer4";
    Timer4->SetEnabled(false);
    Timer4->SetInterval(10);
}

void TfrmMain_UDP::WireHandlers() {
    // Turns a member function into a handler bound to this window. The closures hold the bare
    // `this`, which is sound because the window owns the controls that keep them.
    const auto on = [this](void (TfrmMain_UDP::*handler)(TComponent*)) {
        return [this, handler](TComponent* sender) { (this->*handler)(sender); };
    };
    // The key travels by reference, so that a filter can suppress it by setting it to 0.
    const auto key = [this](void (TfrmMain_UDP::*filter)(TComponent*, char16_t&)) {
        return [this, filter](TComponent* sender, char16_t& k) { (this->*filter)(sender, k); };
    };
    OnCreate = on(&TfrmMain_UDP::FormCreate);
    OnShow = on(&TfrmMain_UDP::FormShow);
    OnResize = on(&TfrmMain_UDP::FormResize);
    OnCloseQuery = [this](TComponent* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    lvPortList->OnClick = on(&TfrmMain_UDP::lvPortListClick);
    lvPortList->OnMouseMove = [this](TComponent* sender, TShiftState shift, int x, int y) {
        lvPortListMouseMove(sender, shift, x, y);
    };
    btnSet->OnClick = on(&TfrmMain_UDP::btnSetClick);
    Button1->OnClick = on(&TfrmMain_UDP::Button1Click);
    Button2->OnClick = on(&TfrmMain_UDP::Button2Click);
    Button3->OnClick = on(&TfrmMain_UDP::Button3Click);
    Button4->OnClick = on(&TfrmMain_UDP::Button4Click);
    Button5->OnClick = on(&TfrmMain_UDP::Button5Click);
    Button8->OnClick = on(&TfrmMain_UDP::Button8Click);
    CheckBox2->OnClick = on(&TfrmMain_UDP::CheckBox2Click);
    CheckBox3->OnClick = on(&TfrmMain_UDP::CheckBox3Click);
    Edit1->OnKeyPress = key(&TfrmMain_UDP::CheckImportNumber);
    Edit1->OnExit = on(&TfrmMain_UDP::Edit1Exit);
    Edit4->OnKeyPress = key(&TfrmMain_UDP::CheckImportNumber_dot);
    Edit5->OnKeyPress = key(&TfrmMain_UDP::CheckImportNumber_dot);
    Edit6->OnKeyPress = key(&TfrmMain_UDP::CheckImportNumber_dot);
    NetRadio->OnClick = on(&TfrmMain_UDP::NetRadioClick);
    RadioGroup1->OnClick = on(&TfrmMain_UDP::RadioGroup1Click);
    N1->OnClick = on(&TfrmMain_UDP::N1Click);
    N2->OnClick = on(&TfrmMain_UDP::N2Click);
    Timer1->OnTimer = on(&TfrmMain_UDP::Timer1Timer);
    Timer2->OnTimer = on(&TfrmMain_UDP::Timer2Timer);
    Timer4->OnTimer = on(&TfrmMain_UDP::Timer4Timer);
}

void TfrmMain_UDP::WndProc(TMessage& message) {
    // The two messages handled here do not reach TForm::WndProc; WMSysCommand passes on to
    // DefaultHandler whatever it does not treat itself.
    switch (message.Msg) {
        case kWmSysCommand:
            WMSysCommand(message);
            return;
        case kWmTrayMsg:
            WMTrayMsg(message);
            return;
        default:
            TForm::WndProc(message);
    }
}

// --- Creation and showing ---------------------------------------------------------------------

void TfrmMain_UDP::FormCreate(TComponent*) {
    NetMode = 0;
    // Lets clicks on CheckBox2 take effect; LoadSavedView lowers it for a moment while it sets the
    // box by code.
    FReady = true;
    FModelIdx = 0;
    FStatusLineIdx = 0;
    // Gives the memo its lines before anything writes to the line FStatusLineIdx names.
    PadStatusMemo();
    FMoniCount = 0;
    // Set before any LangText call, since the file name is half of each lookup; ResolveLanguageID
    // supplies the other half, LangID.
    LangFileName = u"BramblewayLanguage.ini";
    PrinterTypeListFile = u"PrinterTypeList_Net.ini";
    InitPaths();
    ResolveLanguageID();
    LoadMessageTexts();
    PrinterViewPath = FilesPath + u"PrinterView.txt";
    // Restores the interval and the box only. The timers stay off until FormShow calls SetMoni.
    LoadSavedView();
    // Any value but 0 means that no pass is running. Timer1Timer sets 0 when it starts one, and
    // FormCloseQuery waits as long as it stays 0.
    MoniIdle = -1;
    // Comes after NetMode and the language setup, because the server can deliver replies from here
    // on and its handler looks at NetMode first.
    CreateUdpComponents();
    Edit3->SetReadOnly(true);
    Edit3->SetColor(VexaVar->FLockedColor);
}

void TfrmMain_UDP::FormShow(TComponent*) {
    // This handler runs again each time the window returns from hidden, so its steps must bear
    // repetition.
    Icon.LoadFromFile(AppPath + u"icons" + win::PathDelim + u"icon_net.ico");
    IconChanged();
    CmdSetName = u"ESC";
    // Must come before the font is applied and the tray icon added: it reads the font settings and
    // sets the caption that becomes the icon's tip.
    InitLanguage();
    ApplyFormFont(*this);
    AddTrayIcon();
    lvPortList->Column(1)->SetWidth(0);
    // No clamping here: "0" from a missing saved view gives a zero interval, which starts no
    // timer.
    MoniInterval = SecondsToMs(FieldSeconds(*Edit1));
    Timer1->SetInterval(static_cast<unsigned>(MoniInterval));
    // Placed after the interval is set, so that the timer does not start with an old one.
    if (CheckBox2->Checked()) SetMoni(true);
    btnSet->SetFocus();
    pnlB->Hide();
    SetHeight(kShownHeight);
    // Called by hand to bring NetMode and the visible fields in line with the selected item,
    // without waiting for a click.
    NetRadioClick(NetRadio);
}

void TfrmMain_UDP::ResolveLanguageID() {
    LangID = GlobalLangVar->GetLanguageID();
}

void TfrmMain_UDP::InitLanguage() {
    const TCoBase& edition = *GlobalVar->FEdition;
    const TLangBase& texts = *GlobalLangVar->FLangText;
    // Kind 1 takes the version built into the edition; any other kind reads it from the language
    // file. The title, and the caption of Button8 further down, follow the same pattern.
    const String version = edition.FVersionKind == 1
                               ? edition.FVersion
                               : ReadIniText(LangFileName, u"Global", u"_Version");
    const String title = texts.FCaptionKind == 1 ? texts.FCaption : LangText(u"FormMain_Caption");
    // Title "A" and version "1.0" give "A  1.0", with two spaces between them.
    String caption = title + u"  " + version;
    if (GlobalVar->FDebugMode) {
        caption +=
            String(u"  ----  ") + u" Tt:" + GlobalVar->FToolType + u" Co:" + GlobalVar->FOemCo;
    }
    SetCaption(caption);

    CheckBox3->SetCaption(texts.FSelectAllText);
    for (const auto& entry : kColumnKeys) {
        lvPortList->Column(entry.column)->SetCaption(LangText(entry.key));
    }
    // FW and SN are the same in every language and so have no key; column 1 keeps "PN" from the
    // form description.
    lvPortList->Column(9)->SetCaption(u"FW");
    lvPortList->Column(10)->SetCaption(u"SN");
    GroupBox1->SetCaption(LangText(u"FormMain_gpbPrinterInfo"));
    Label2->SetCaption(LangText(u"FormMain_lblName"));
    Label3->SetCaption(LangText(u"FormMain_lblIP"));
    Label4->SetCaption(LangText(u"FormMain_lblSubnet"));
    Label5->SetCaption(LangText(u"FormMain_lblNetGate"));
    CheckBox1->SetCaption(LangText(u"FormMain_chkDHCP"));
    Label1->SetCaption(LangText(u"FormMain_lblMonitor"));
    btnSet->SetCaption(LangText(u"FormMain_btnScanPrinter"));
    Button2->SetCaption(LangText(u"FormMain_btnRestar"));
    Button4->SetCaption(LangText(u"FormMain_btnPrintSelf"));
    Button3->SetCaption(LangText(u"FormMain_btnCutter"));
    Button8->SetCaption(texts.FBtnConfigKind == 1 ? GlobalLangVar->FLangText->GetConfigCaption()
                                                  : LangText(u"FormMain_btnConfig"));
    Button1->SetCaption(LangText(u"FormMain_btnSet"));
    // Room for CheckBox2, which sits on the caption's start; the Chinese font is wider.
    const String padding = LangID == u"2052" ? u"   " : u"      ";
    GroupBox2->SetCaption(padding + LangText(u"FormMain_gpbMonitorStatus"));
    NetRadio->SetCaption(LangText(u"FormMain_NetMode"));
    NetRadio->Items.SetStrings(0, LangText(u"FormMain_Enthenet"));
    NetRadio->Items.SetStrings(1, u"WIFI");
    Button5->SetCaption(LangText(u"FormMain_btnClose"));

    // Every discovery worker is given these three texts when it is created, so a scan needs them
    // loaded beforehand.
    FStatus7Text = LangText(u"FormMain_Status7");
    FStatus11Text = LangText(u"FormMain_Status11");
    FStatus12Text = LangText(u"FormMain_Status12");

    // The monitoring worker receives this text from Timer1Timer as its message for a failed
    // opening.
    ErrOpenPort = LangText(u"_Err_OpenPort");
    ErrWriteData = LangText(u"_Err_WriteData");
    ErrParaNull = LangText(u"_Err_ParaNull");
    ErrInvalidIP = LangText(u"_Err_InvalidIP");
    ErrInvalidSubnet = LangText(u"_Err_InvalidSubnet");
    ErrInvalidGateway = LangText(u"_Err_InvalidGateway");
    MsgIsSet = LangText(u"FormMain_IsSet");
    MsgIsQuit = LangText(u"FormMain_IsQuit");
    FontName = LangText(u"_FontName");
    FontSize = LangText(u"_FontSize");
    FontCharset = LangText(u"_FontCharset");
}

// --- Monitoring interval and switch -----------------------------------------------------------

void TfrmMain_UDP::ClampInterval() {
    // The order matters: an empty field becomes "0", which the last step raises to "5". Likewise
    // "3" becomes "5" and "12000" becomes "9999". Text that is no number raises EConvertError in
    // FieldSeconds and leaves the field as it was.
    if (Trim(Edit1->Text()).empty()) Edit1->SetText(u"0");
    if (FieldSeconds(*Edit1) > kIntervalMaxSeconds) Edit1->SetText(u"9999");
    if (FieldSeconds(*Edit1) < kIntervalMinSeconds) Edit1->SetText(u"5");
}

void TfrmMain_UDP::ApplyInterval() {
    if (Trim(Edit1->Text()).empty()) Edit1->SetText(u"0");
    ClampInterval();
    // Read back from the clamped field, so the number shown and the timer agree: "5" gives 5000
    // ms.
    MoniInterval = SecondsToMs(FieldSeconds(*Edit1));
    if (CheckBox2->Checked()) {
        Timer1->SetInterval(static_cast<unsigned>(MoniInterval));
        // The field is locked while monitoring is on, so the interval can be edited only after the
        // box is cleared.
        Edit1->SetEnabled(false);
        Edit1->SetColor(VexaVar->FLockedColor);
    } else {
        Edit1->SetEnabled(true);
        Edit1->SetColor(VexaVar->FEditColor);
    }
}

void TfrmMain_UDP::Edit1Exit(TComponent*) {
    // Leaving the field applies the number without a click on the box; unlike ApplyInterval, this
    // does not change whether the field is locked.
    ClampInterval();
    MoniInterval = SecondsToMs(FieldSeconds(*Edit1));
    if (CheckBox2->Checked()) Timer1->SetInterval(static_cast<unsigned>(MoniInterval));
}

void TfrmMain_UDP::CheckImportNumber(TComponent*, char16_t& key) {
    if (!IsNumberKey(key)) key = 0;
}

void TfrmMain_UDP::CheckImportNumber_dot(TComponent*, char16_t& key) {
    // The dot is let through for the dotted addresses. Only single keys are filtered; whether the
    // whole text is an address is not checked here.
    if (!IsNumberKey(key) && key != u'.') key = 0;
}

void TfrmMain_UDP::CheckBox2Click(TComponent*) {
    // LoadSavedView sets the box while FReady is false, so restoring it does not start monitoring
    // early.
    if (FReady) ApplyMonitoring();
}

void TfrmMain_UDP::ApplyMonitoring() {
    // The interval comes first, so that SetMoni starts Timer1 with the new value.
    ApplyInterval();
    SetMoni(CheckBox2->Checked());
}

void TfrmMain_UDP::SetMoni(bool on) {
    // Lowered before the timers start, so that a pass begun by the first tick does not find an old
    // stop request.
    StopMoni = !on;
    Timer2->SetEnabled(on);
    Timer1->SetEnabled(on);
    // Follows the timer's actual state, not the argument; with the timer off, the line is emptied.
    SetStatusLine(Timer1->Enabled() ? GlobalLangVar->FLangText->FMoniStatusText : String());
}

bool TfrmMain_UDP::IsMonitoring() const {
    // Asks the box and not Timer1, because Timer1Timer switches the timer off at each tick and
    // monitoring would then seem to have ended.
    return CheckBox2->Checked();
}

// --- Status line and info log -----------------------------------------------------------------

void TfrmMain_UDP::PadStatusMemo() {
    while (mmoStatus->Lines.Count() < kStatusMemoLines) mmoStatus->Lines.Add(u"");
}

void TfrmMain_UDP::SetStatusLine(const String& text) {
    // Makes sure that the indexed line exists before it is replaced.
    PadStatusMemo();
    mmoStatus->Lines.SetStrings(FStatusLineIdx, text);
}

void TfrmMain_UDP::LogInfo(const String& text) {
    // Tested before the new line is added: the log can reach 1001 lines, and the next entry then
    // clears it and starts afresh.
    if (mmoInfo->Lines.Count() > kInfoMemoMaxLines) mmoInfo->Lines.Clear();
    mmoInfo->Lines.Add(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", win::GetLocalTime()) + u":" +
                       text);
}

// --- Layouts, selection helpers, key filters --------------------------------------------------

void TfrmMain_UDP::ShowAddressFields(bool show) {
    // The casts give the list one element type, as the controls are of three different classes.
    // The name and IP fields are not in it and stay visible in each layout.
    for (TControl* control : {static_cast<TControl*>(Label4), static_cast<TControl*>(Edit5),
                              static_cast<TControl*>(Label5), static_cast<TControl*>(Edit6),
                              static_cast<TControl*>(CheckBox1)}) {
        control->SetVisible(show);
    }
}

void TfrmMain_UDP::RadioGroup1Click(TComponent*) {
    ShowAddressFields(RadioGroup1->ItemIndex() == 0);
}

void TfrmMain_UDP::NetRadioClick(TComponent*) {
    // Takes effect at once, also for workers that are already waiting, since they read NetMode
    // only after the link is open.
    NetMode = NetRadio->ItemIndex();
    // Applies the STA or AP layout first. That is final for WIFI; for Ethernet the last line shows
    // the fields again, which an earlier choice of AP would otherwise keep hidden.
    RadioGroup1Click(RadioGroup1);
    if (NetMode == 1) {
        RadioGroup1->Show();
        return;
    }
    RadioGroup1->Hide();
    ShowAddressFields(true);
}

void TfrmMain_UDP::CheckBox3Click(TComponent*) {
    for (int i = 0; i < lvPortList->ItemCount(); ++i) {
        // Gives each row the state of the box, whatever the row had before; rows added later are
        // not affected.
        lvPortList->Item(i)->SetChecked(CheckBox3->Checked());
    }
}

void TfrmMain_UDP::lvPortListMouseMove(TComponent*, TShiftState, int, int) {
    TListColumn* model = lvPortList->Column(1);
    // A user can drag the hidden column open at its header; the next mouse movement over the list
    // folds it again. The test avoids setting the width on every movement.
    if (model->Width() > 0) model->SetWidth(0);
}

// --- Parameter utility ------------------------------------------------------------------------

void TfrmMain_UDP::Button8Click(TComponent*) {
    const String name = ReadIniText(LangFileName, u"Global", u"_UtilityFileName");
    // The parent folder of the program folder, ending in the delimiter.
    const String inner = AppPath.substr(0, AppPath.empty() ? 0 : AppPath.size() - 1);
    const size_t cut = inner.rfind(win::PathDelim);
    // Without a delimiter the folder is empty, and the file name alone is looked up.
    const String folder = cut == String::npos ? String() : inner.substr(0, cut + 1);
    const String path = folder + name;
    if (win::FileExists(path)) {
        win::StartWithDefaultAction(nullptr, path);  // a refused start is not reported
        return;
    }
    Application->ShowMessageBox(LangText(u"_Err_NoFile"), MsgTitleError, kMbIconError | kMbOk);
}

String TfrmMain_UDP::n2c8d(const String& model) const {
    // Uses the same decoder as the discovery workers, so one model is judged by the same rules in
    // both places.
    return DecodePrinterStatus(model);
}
