// Test hook of the Qt backend: the main form's native geometry written to a file (see the .cpp).
#pragma once

namespace vcl::qt {

// Called when the loop starts; does nothing unless BRAMBLEWAY_QT_GEOMETRY_DUMP is set.
void ScheduleGeometryDump();

}  // namespace vcl::qt
