// Sending the pending command bytes of a handle.
#pragma once

#include "printer.h"

namespace larkwire {

// Polls of the frame reader, and the pause after each.
constexpr int QEL_READ_ROUNDS = 11;
constexpr int QEL_READ_POLL_MS = 20;

// Writes the context's pending bytes in one write; on success nothing is pending any more,
// on failure they stay in front of whatever is appended next. Answers the write's result.
int QelPortFlush(QelPrinter* printer);

}  // namespace larkwire
