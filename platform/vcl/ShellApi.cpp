/*
 * Passes notification icon requests to the current backend, and reports failure without asking it
 * when there is no notification area.
 */
#include "vcl/ShellApi.h"

#include "vcl/Backend.h"
#include "vcl/Forms.h"

namespace vcl {

bool ShellNotifyIcon(uint32_t message, const TNotifyIconData& data) {
    Backend& backend = Application->GetBackend();
    if (!backend.HasNotificationArea()) return false;
    return backend.NotifyIcon(message, data);
}

bool HasNotificationArea() {
    return Application->GetBackend().HasNotificationArea();
}

}  // namespace vcl
