// The main window: the printer list, the fields of the selected printer, the operation buttons,
// the monitoring controls, the timers and the UDP components. Its handlers live in one file per
// concern:
//   FormMain_UDP.cpp         the window as such: creation, showing, texts, interval, monitoring
//                            switch, status line, info log, layouts, key filters, select-all,
//                            the parameter utility
//   FormMain_Tray.cpp        notification-area icon, minimising, saved view, closing
//   FormMain_Discovery.cpp   scan and UDP replies (TDFUThread)
//   FormMain_Monitor.cpp     monitoring pass (TMoniThread) and the notice window's use
//   FormMain_Operations.cpp  selection, restart, cut, self-test, Timer2, Timer4
//   FormMain_Settings.cpp    the Ethernet and WIFI settings writer
//   StatusDecoder.cpp        the status decoder behind n2c8d
#pragma once

#include <atomic>
#include <cstdint>

#include "mdlGlobal.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/ShellApi.h"
#include "vcl/StdCtrls.h"
#include "win/Text.h"

// The UDP components of the discovery (FormMain_Discovery.cpp makes and frees them).
class TIdUDPClient;
class TIdUDPServer;
class TIdIPWatch;

// The notification-area callback message: kWmUser + 101.
constexpr uint32_t kWmTrayMsg = vcl::kWmUser + 101;

class TfrmMain_UDP : public vcl::TForm {
  public:
    explicit TfrmMain_UDP(vcl::TComponent* owner);
    ~TfrmMain_UDP() override;

    // Controls, in the order of the form description.
    vcl::TListView* lvPortList;
    vcl::TCheckBox* CheckBox3;
    vcl::TRadioGroup* NetRadio;
    vcl::TRadioGroup* RadioGroup1;
    vcl::TGroupBox* GroupBox1;
    vcl::TLabel* Label2;
    vcl::TEdit* Edit3;
    vcl::TLabel* Label3;
    vcl::TEdit* Edit4;
    vcl::TLabel* Label4;
    vcl::TEdit* Edit5;
    vcl::TLabel* Label5;
    vcl::TEdit* Edit6;
    vcl::TCheckBox* CheckBox1;
    vcl::TButton* Button1;
    vcl::TGroupBox* GroupBox2;
    vcl::TLabel* Label1;
    vcl::TEdit* Edit1;
    vcl::TCheckBox* CheckBox2;
    vcl::TButton* Button2;
    vcl::TButton* Button3;
    vcl::TButton* btnSet;
    vcl::TButton* Button4;
    vcl::TButton* Button8;
    vcl::TButton* Button5;
    vcl::TPanel* pnlB;
    vcl::TPanel* pnlStatus;
    vcl::TMemo* mmoStatus;
    vcl::TMemo* mmoInfo;
    vcl::TPopupMenu* PopupMenu1;
    vcl::TMenuItem* N1;
    vcl::TMenuItem* N2;
    vcl::TTimer* Timer1;
    vcl::TTimer* Timer2;
    vcl::TTimer* Timer4;
    TIdUDPClient* IdUDPClient1 = nullptr;
    TIdUDPServer* IdUDPServer1 = nullptr;
    TIdIPWatch* IdIPWatch1 = nullptr;

    // Fields.
    std::atomic<int32_t> FDFUBusy{0};  // discovery workers' turn: 0 free, -1 taken
    String FStatus7Text;               // "FormMain_Status7": reply status word "warning"
    String FStatus11Text;              // "FormMain_Status11": "ready"
    String FStatus12Text;              // "FormMain_Status12": "error"
    int32_t FModelIdx = 0;             // the sub-item that holds the model name
    bool FReady = false;               // CheckBox2Click acts only while set
    int32_t FStatusLineIdx = 0;        // the line of mmoStatus that SetStatusLine writes
    int32_t FMoniCount = 0;            // monitoring passes started

    // Operations other units call (main thread).
    void SetMoni(bool on);
    void SetStatusLine(const String& text);
    void LogInfo(const String& text);
    bool IsMonitoring() const;  // CheckBox2 ticked
    void InitLanguage();
    // The status decoder (any thread; the caller holds the printer link).
    String n2c8d(const String& model) const;
    // Whether the edition or the model-family file lets the model be restarted.
    bool SupportsRestart(const String& model) const;

    // Event handlers (main thread).
    void FormCreate(vcl::TComponent* sender);
    void FormShow(vcl::TComponent* sender);
    void FormResize(vcl::TComponent* sender);
    void FormCloseQuery(vcl::TComponent* sender, bool& canClose);
    void WMSysCommand(vcl::TMessage& message);
    void WMTrayMsg(vcl::TMessage& message);
    void lvPortListClick(vcl::TComponent* sender);
    void lvPortListMouseMove(vcl::TComponent* sender, vcl::TShiftState shift, int x, int y);
    void btnSetClick(vcl::TComponent* sender);
    void IdUDPServer1UDPRead(const BArr& data);
    void Button1Click(vcl::TComponent* sender);
    void Button2Click(vcl::TComponent* sender);
    void Button3Click(vcl::TComponent* sender);
    void Button4Click(vcl::TComponent* sender);
    void Button5Click(vcl::TComponent* sender);
    void Button8Click(vcl::TComponent* sender);
    void CheckBox2Click(vcl::TComponent* sender);
    void CheckBox3Click(vcl::TComponent* sender);
    void CheckImportNumber(vcl::TComponent* sender, char16_t& key);
    void CheckImportNumber_dot(vcl::TComponent* sender, char16_t& key);
    void Edit1Exit(vcl::TComponent* sender);
    void NetRadioClick(vcl::TComponent* sender);
    void RadioGroup1Click(vcl::TComponent* sender);
    void N1Click(vcl::TComponent* sender);
    void N2Click(vcl::TComponent* sender);
    void Timer1Timer(vcl::TComponent* sender);
    void Timer2Timer(vcl::TComponent* sender);
    void Timer4Timer(vcl::TComponent* sender);

    // The WIFI settings writer, and the way out of the Ethernet writer.
    void SetWiFIParam();
    void Button1Leave();

    void WndProc(vcl::TMessage& message) override;

  private:
    // The form description: every control with its settings, and the handlers wired.
    void CreateControls();
    void CreateListColumns();
    void CreateInfoGroup();
    void CreateMonitorGroup();
    void CreateButtons();
    void CreateStatusPanel();
    void CreateTrayMenu();
    void CreateTimers();
    void WireHandlers();

    // The window's own steps.
    void ClampInterval();
    void ApplyInterval();
    void ApplyMonitoring();
    void PadStatusMemo();
    void ResolveLanguageID();
    void ShowAddressFields(bool show);
    // Creation step 5 and the close's file (FormMain_Tray.cpp).
    void LoadSavedView();
    void StoreSavedView();
    void AddTrayIcon();
    // Creation step 7 and teardown of the UDP components (FormMain_Discovery.cpp).
    void CreateUdpComponents();
    void FreeUdpComponents();
};

// Shared variables of the unit.
extern std::atomic<bool> StopMoni;    // stop request for the monitoring worker
extern int32_t MoniInterval;          // ms; main thread only
extern std::atomic<int32_t> NetMode;  // 0 Ethernet, 1 WIFI
extern bool SelfTestLock;             // buttons locked after a self-test page
extern vcl::TNotifyIconData TrayIconData;

extern TfrmMain_UDP* frmMain_UDP;
