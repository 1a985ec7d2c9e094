// The program-wide utility object: elapsed time across the tick counter's wrap, and a wait
// that keeps the window responsive.
#pragma once

#include <cstdint>

#include "win/Text.h"

class TGlobalFunc {
  public:
    virtual ~TGlobalFunc() = default;

    // Milliseconds from start to now; when the counter wrapped in between,
    // 0xFFFFFFFF - start + now (one less than the wrapped difference).
    uint32_t ElapsedMs(uint32_t start, uint32_t now) const;

    // Waits until more than ms milliseconds have passed, checking every 50 ms and running
    // the queued window work between checks.
    void DelayTick(uint32_t ms) const;

    void SetBool(bool& flag, bool value) const { flag = value; }
    void SetStr(String& text, const String& value) const { text = value; }
};

extern TGlobalFunc* GlobalFunc;

void CreateGlobalFunc();
void FreeGlobalFunc();
