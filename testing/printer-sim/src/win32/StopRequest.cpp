// The console's control events arrive on a thread of their own; the handler wakes the waiting
// thread through an event.
#include "StopRequest.h"

#include <windows.h>

namespace printersim {
namespace {

HANDLE stopEvent = nullptr;

BOOL WINAPI OnControl(DWORD) {
    ::SetEvent(stopEvent);
    return TRUE;
}

}  // namespace

StopRequest::StopRequest() {
    stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(OnControl, TRUE);
}

void StopRequest::Wait() {
    ::WaitForSingleObject(stopEvent, INFINITE);
}

}  // namespace printersim
