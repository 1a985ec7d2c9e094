// The notice window of a monitoring pass: shows the pass's notice lines near the bottom right of
// the screen and hides itself 3000 ms later unless the mouse rests on it.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Text.h"

class TfrmTip : public vcl::TForm {
  public:
    explicit TfrmTip(vcl::TComponent* owner);

    vcl::TLabel* Label1;
    vcl::TPanel* Panel1;  // outside the client area: never seen
    vcl::TTimer* Timer1;

    String FMessage;  // what the window shows; set before it is shown

    void SetTipText(const String& text);
    void InitLanguage();

    void FormShow(vcl::TComponent* sender);
    void FormMouseMove(vcl::TComponent* sender, vcl::TShiftState shift, int x, int y);
    void FormMouseLeave(vcl::TComponent* sender);
    void Timer1Timer(vcl::TComponent* sender);
    void Panel1Click(vcl::TComponent* sender);

  private:
    void CreateControls();
    void WireHandlers();
};
