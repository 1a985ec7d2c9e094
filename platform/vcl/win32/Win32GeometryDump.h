// Test hook of the Win32 backend: the main form's native geometry written to a file (see the
// .cpp).
#pragma once

namespace vcl::win32 {

// Called once the loop runs; does nothing unless BRAMBLEWAY_WIN32_GEOMETRY_DUMP is set.
void WriteGeometryDump();

}  // namespace vcl::win32
