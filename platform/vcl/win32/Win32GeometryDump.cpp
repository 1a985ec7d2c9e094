// Test hook: with BRAMBLEWAY_WIN32_GEOMETRY_DUMP naming a file, the native windows' geometry of
// the main form is written to it while the loop runs (anew a few times a second), so that a test
// that runs the program can find each control where it appears and see a list fill. The lines
// are those of the Qt backend's dump with the rows of list views added, one per control, depth
// first:
//   name TAB parent's name TAB left TAB top TAB width TAB height TAB visible (1 or 0) TAB rows
// The form's line holds its client area's place on the screen and size.
#include "win32/Win32GeometryDump.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vcl/Forms.h"
#include "win/CodePage.h"
#include "win32/Win32Backend.h"

namespace vcl::win32 {
namespace {

void DumpControl(std::ofstream& out, const TControl& control) {
    const TRect at = NativeGeometry(control);
    const TControl* parent = control.Parent();
    out << win::Utf16ToAnsi(control.Name) << '\t'
        << (parent == nullptr ? std::string() : win::Utf16ToAnsi(parent->Name)) << '\t' << at.Left
        << '\t' << at.Top << '\t' << at.Width() << '\t' << at.Height() << '\t'
        << (NativeVisible(control) ? 1 : 0) << '\t' << NativeItemCount(control) << '\n';
    for (const TControl* child : control.Controls()) DumpControl(out, *child);
}

// The file the variable names, or the empty path.
std::filesystem::path DumpFile() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"BRAMBLEWAY_WIN32_GEOMETRY_DUMP", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::filesystem::path(path);
}

}  // namespace

bool GeometryDumpRequested() {
    return !DumpFile().empty();
}

void WriteGeometryDump() {
    const std::filesystem::path file = DumpFile();
    if (file.empty()) return;
    const TForm* form = Application->MainForm();
    if (form == nullptr) return;
    std::filesystem::path partial = file;
    partial += L".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        DumpControl(out, *form);
    }
    std::error_code ignored;
    std::filesystem::rename(partial, file, ignored);  // the reader never sees half a file
}

}  // namespace vcl::win32
