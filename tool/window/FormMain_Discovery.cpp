// Discovery: the scan's broadcast, the UDP replies and the discovery workers (TDFUThread).
#include "FormMain_UDP.h"

void TfrmMain_UDP::CreateUdpComponents() {}

void TfrmMain_UDP::FreeUdpComponents() {}

void TfrmMain_UDP::btnSetClick(vcl::TComponent*) {}

void TfrmMain_UDP::IdUDPServer1UDPRead(const BArr&) {}
