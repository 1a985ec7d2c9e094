// The boundary of every export: no exception crosses into the caller.
#pragma once

#include "larkwire.h"

namespace larkwire {

// Runs the body of an export. What the calls inside throw is a failure to get memory
// (std::bad_alloc, or std::length_error for a size no container can hold): answered as
// QEL_ERR_NO_MEMORY.
template <typename Body>
int QelGuard(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return QEL_ERR_NO_MEMORY;
    }
}

}  // namespace larkwire
