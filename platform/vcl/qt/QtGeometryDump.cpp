// Test hook: with BRAMBLEWAY_QT_GEOMETRY_DUMP naming a file, the native widgets' geometry of the
// main form is written to it once the loop has started, so that a test that runs the program
// can check where each control appears. One line per control, depth first:
//   name TAB parent's name TAB left TAB top TAB width TAB height TAB visible (1 or 0)
// The form's line holds its client area's place on the screen and size.
#include "qt/QtGeometryDump.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "qt/QtBackend.h"
#include "vcl/Forms.h"
#include "win/CodePage.h"

namespace vcl::qt {
namespace {

void DumpControl(std::ofstream& out, const TControl& control) {
    const TRect at = NativeGeometry(control);
    const TControl* parent = control.Parent();
    out << win::Utf16ToAnsi(control.Name) << '\t'
        << (parent == nullptr ? std::string() : win::Utf16ToAnsi(parent->Name)) << '\t' << at.Left
        << '\t' << at.Top << '\t' << at.Width() << '\t' << at.Height() << '\t'
        << (NativeVisible(control) ? 1 : 0) << '\n';
    for (const TControl* child : control.Controls()) DumpControl(out, *child);
}

}  // namespace

void ScheduleGeometryDump() {
    const char* path = std::getenv("BRAMBLEWAY_QT_GEOMETRY_DUMP");
    if (path == nullptr || *path == '\0') return;
    const std::string file = path;
    QTimer::singleShot(0, [file] {
        const TForm* form = Application->MainForm();
        if (form == nullptr) return;
        const std::string partial = file + ".part";
        {
            std::ofstream out(partial, std::ios::trunc);
            DumpControl(out, *form);
        }
        std::rename(partial.c_str(), file.c_str());  // the reader never sees half a file
    });
}

}  // namespace vcl::qt
