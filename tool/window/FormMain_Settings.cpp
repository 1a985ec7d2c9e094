// The network settings writer: Ethernet settings (Button1) and WIFI settings (SetWiFIParam).
#include "FormMain_UDP.h"

void TfrmMain_UDP::Button1Click(vcl::TComponent*) {}

void TfrmMain_UDP::SetWiFIParam() {}

void TfrmMain_UDP::Button1Leave() {}
