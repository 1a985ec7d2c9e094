// Selecting a printer and the operations on it: restart, cut, self-test, and the button states
// that Timer2 and Timer4 refresh.
#include "FormMain_UDP.h"

void TfrmMain_UDP::lvPortListClick(vcl::TComponent*) {}

bool TfrmMain_UDP::SupportsRestart(const String&) const {
    return false;
}

void TfrmMain_UDP::Button2Click(vcl::TComponent*) {}

void TfrmMain_UDP::Button3Click(vcl::TComponent*) {}

void TfrmMain_UDP::Button4Click(vcl::TComponent*) {}

void TfrmMain_UDP::Timer2Timer(vcl::TComponent*) {}

void TfrmMain_UDP::Timer4Timer(vcl::TComponent*) {}
