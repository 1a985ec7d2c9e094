// Monitoring: the pass timer and the monitoring worker (TMoniThread).
#include "FormMain_UDP.h"

void TfrmMain_UDP::Timer1Timer(vcl::TComponent*) {}
