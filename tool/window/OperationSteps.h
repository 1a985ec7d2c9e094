// Steps that the printer operations and the settings writer share.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "win/Text.h"

// Waits until the monitoring worker has released the printer link: 100 ms steps that keep the
// window handling its messages; no wait at all while it is idle.
void WaitForMonitorIdle();

// The four numbers, in text order, of an address that CheckIP accepts: the address exactly as
// the check read it, octal and hexadecimal parts included. Nothing for any other text.
std::optional<std::array<uint8_t, 4>> CheckedAddress(const String& text);

// Runs its action when the scope is left, on every way out, an error's included.
class TOnLeave {
  public:
    explicit TOnLeave(std::function<void()> action) : action_(std::move(action)) {}
    ~TOnLeave() { action_(); }
    TOnLeave(const TOnLeave&) = delete;
    TOnLeave& operator=(const TOnLeave&) = delete;

  private:
    std::function<void()> action_;
};
