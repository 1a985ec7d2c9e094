// The pattern every CPCL function shares: entry checks, the latched status, append, flush.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "label_context.h"
#include "larkwire.h"
#include "port_io.h"
#include "printer.h"

namespace larkwire {

// 0, or the code of the failure that latched it; shared by every handle. Only
// CPCL_AddImageA clears it.
extern int32_t QelCpclStatus;

// The entry checks, which leave the status alone: the handle (QEL_ERR_HANDLE), its port
// (QEL_ERR_IO_NOT_OPEN) and the pointer arguments (QEL_ERR_PARAM). nullptr with the code in
// result when one fails.
QelPrinter* CpclEnter(void* handle, int& result, std::initializer_list<const void*> pointers = {});

// After the entry checks: answer a latched status at once, else append with append(context),
// flush on success, and latch whatever failed.
template <typename Append>
int CpclRunBody(QelPrinter& printer, Append append) {
    if (QelCpclStatus != 0) return QelCpclStatus;
    QelCpclStatus = append(*printer.context);
    if (QelCpclStatus == 0) QelCpclStatus = QelPortFlush(&printer);
    return QelCpclStatus;
}

// The boundary of every CPCL export. The calls inside throw only when memory runs out; that
// is answered and latched as QEL_ERR_NO_MEMORY, as a failed conversion buffer is. The entry
// checks throw nothing, so a throw always comes after them.
template <typename Body>
int CpclGuard(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return QelCpclStatus = QEL_ERR_NO_MEMORY;
    }
}

}  // namespace larkwire
