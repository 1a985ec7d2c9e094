/*
 * Measures and waits by the tick counter through one shared object, which the create and free
 * functions manage.
 */
#include "mdlGlobalFunc.h"

#include "ProgramObject.h"
#include "vcl/Forms.h"
#include "win/SysTime.h"

namespace {
constexpr uint32_t kTickCheckMs = 50;
}

TGlobalFunc* GlobalFunc = nullptr;

uint32_t TGlobalFunc::ElapsedMs(uint32_t start, uint32_t now) const {
    if (start <= now) return now - start;
    // From 0xFFFFFFF0 to 0x10 this gives 15 + 16 = 31.
    return 0xFFFFFFFFu - start + now;
}

void TGlobalFunc::DelayTick(uint32_t ms) const {
    const uint32_t start = win::GetTickCount();
    // Equality keeps waiting, so even 0 ms normally sleeps one step.
    while (ElapsedMs(start, win::GetTickCount()) <= ms) {
        win::Sleep(kTickCheckMs);
        vcl::Application->ProcessMessages();
    }
}

void CreateGlobalFunc() {
    CreateProgramObject(GlobalFunc);
}

void FreeGlobalFunc() {
    FreeProgramObject(GlobalFunc);
}
