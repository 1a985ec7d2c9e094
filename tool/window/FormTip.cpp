/*
 * Shows one text in a small fixed window and hides it again after a delay. The constructor builds
 * the controls and then wires them; showing the window loads icon and caption, copies FMessage
 * into the label and starts Timer1. Mouse movement stops that timer, the mouse leaving starts it
 * afresh, and its tick hides the window without freeing it.
 */
#include "FormTip.h"

#include "mdlFunction.h"
#include "mdlGlobal.h"
#include "vcl/SysUtils.h"
#include "win/Files.h"

namespace {

using namespace vcl;

constexpr int kHideAfterMs = 3000;
constexpr int kTextPixelHeight = 13;

}  // namespace

TfrmTip::TfrmTip(TComponent* owner) : TForm(owner) {
    CreateControls();
    // Must follow CreateControls, since it dereferences Label1, Panel1 and Timer1.
    WireHandlers();
}

void TfrmTip::CreateControls() {
    Name = u"frmTip";
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons(biSystemMenu);
    SetClientSize(468, 177);
    TFont tahoma = Font();
    tahoma.Name = u"Tahoma";
    SetFont(tahoma);

    TFont red = tahoma;
    red.Color = clRed;
    red.SetPixelHeight(kTextPixelHeight);
    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetAutoSize(false);
    Label1->SetWordWrap(true);
    Label1->SetBounds(4, 1, 453, 171);
    Label1->SetFont(red);

    TFont redPanel = tahoma;
    redPanel.Color = clRed;
    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    // Starts at x = 471 while the client area is 468 wide, so it lies 3 pixels past the right
    // edge.
    Panel1->SetBounds(471, 0, 386, 178);
    Panel1->SetFont(redPanel);

    Timer1 = new TTimer(this);
    // Stays off until FormShow, so the delay counts from the showing and not from creation.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(kHideAfterMs);
}

void TfrmTip::WireHandlers() {
    OnShow = [this](TComponent* sender) { FormShow(sender); };
    const auto move = [this](TComponent* sender, TShiftState shift, int x, int y) {
        FormMouseMove(sender, shift, x, y);
    };
    const auto leave = [this](TComponent* sender) { FormMouseLeave(sender); };
    const auto click = [this](TComponent* sender) { Panel1Click(sender); };
    // The label covers nearly the whole client area, so handlers on the form alone would miss most
    // mouse movement.
    for (TControl* control : {static_cast<TControl*>(this), static_cast<TControl*>(Label1),
                              static_cast<TControl*>(Panel1)}) {
        control->OnMouseMove = move;
        control->OnMouseLeave = leave;
    }
    Label1->OnClick = click;
    Panel1->OnClick = click;
    Timer1->OnTimer = [this](TComponent* sender) { Timer1Timer(sender); };
}

void TfrmTip::SetTipText(const String& text) {
    Label1->SetCaption(text);
}

void TfrmTip::InitLanguage() {
    SetCaption(ReadIniText(LangFileName, LangID, u"FormTip_Caption"));
}

void TfrmTip::FormShow(TComponent*) {
    try {
        Icon.LoadFromFile(AppPath + u"icons" + win::PathDelim + u"icon_net.ico");
        IconChanged();
    } catch (const Exception&) {
        // Without its icon the notice still shows, and still hides itself.
    }
    InitLanguage();
    // Replaces whatever SetTipText put there, so FMessage must be current before each showing.
    Label1->SetCaption(FMessage);
    Timer1->SetEnabled(true);
}

void TfrmTip::FormMouseMove(TComponent*, TShiftState, int, int) {
    Timer1->SetEnabled(false);
}

void TfrmTip::FormMouseLeave(TComponent*) {
    Timer1->SetEnabled(false);  // the 3000 ms count anew
    Timer1->SetEnabled(true);
}

void TfrmTip::Timer1Timer(TComponent*) {
    // A TTimer repeats until disabled; this makes it fire once per showing.
    Timer1->SetEnabled(false);
    Hide();
}

void TfrmTip::Panel1Click(TComponent*) {
    // The window a click would bring up does not exist in this tool: a click does nothing.
}
