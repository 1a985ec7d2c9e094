// Test hook of the Win32 backend: the main form's native geometry written to a file (see the
// .cpp).
#pragma once

namespace vcl::win32 {

// Whether BRAMBLEWAY_WIN32_GEOMETRY_DUMP names a file.
bool GeometryDumpRequested();
// Writes the file anew; the loop calls it a few times a second while it runs.
void WriteGeometryDump();

}  // namespace vcl::win32
