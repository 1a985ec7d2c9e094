// The monitoring worker: one pass over the printer list per timer tick, the status of each row,
// and the notice lines of the printers whose status is not the normal one.
#pragma once

#include <cstdint>

#include "vcl/Classes.h"
#include "vcl/ComCtrls.h"
#include "win/Text.h"

class TfrmMain_UDP;

class TMoniThread : public vcl::TThread {
  public:
    // Created suspended, started once, freeing itself when Execute ends.
    TMoniThread();

    void SetListView(vcl::TListView* listView) { FListView = listView; }
    // The status of a row whose link cannot be opened (ErrOpenPort when the pass starts).
    void SetOpenErrorText(const String& text) { openErrorText_ = text; }

    int32_t FNum = 0;  // the number of the pass
    String FTipText;   // the notice lines of the pass, joined in row order

    // Main thread.
    void ShowTip();
    void UpdateStatusLine(TfrmMain_UDP& window);

  protected:
    void Execute() override;

  private:
    struct RowData {
        String caption;
        String ip;
        String model;
    };
    // False when the pass ends here: the row is gone or the window closed.
    bool ReadRow(int index, RowData& row);
    String StatusOf(const RowData& row);
    void Finish();

    vcl::TListView* FListView = nullptr;
    String openErrorText_;
};

// The status decoder as the pass calls it (any thread; the caller holds the link).
String GetStatusText(const String& model);

// The notice windows of earlier passes that are hidden now are freed; a shown one stays until a
// later pass finds it hidden (main thread, at the start of a pass).
void RetireNoticeWindows();
// Frees every notice window, TipForm among them (main thread, at the window's teardown).
void FreeNoticeWindows();
