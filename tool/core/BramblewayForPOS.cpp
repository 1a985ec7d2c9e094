// The program: creates the four program-wide objects in order, then the main window, runs the
// message loop, and frees the objects in reverse order before the windows go.
#include <exception>

#include "FormMain_UDP.h"
#include "mdlGlobalFunc.h"
#include "mdlGlobalLangVar.h"
#include "mdlGlobalVar.h"
#include "mdlVexaVar.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/CommandLine.h"
#include "win/Files.h"

namespace {

// The application's own icon, which the notification area shows. A Windows executable carries
// it as a resource; here the program's icon file stands in for it, and a missing or broken file
// leaves the icon empty, as an executable without an icon would.
void LoadProgramIcon() {
    try {
        vcl::Application->Icon.LoadFromFile(win::ExecutableFolder() + u"icons" + win::PathDelim +
                                            u"icon_net.ico");
    } catch (const vcl::Exception&) {
    }
}

void CreateMainWindow() {
    vcl::Application->CreateForm(frmMain_UDP);
}

}  // namespace

int main(int argc, char** argv) {
    win::SetCommandLine(argc, argv);
    try {
        vcl::Application->Initialize();
        vcl::Application->MainFormOnTaskBar = true;
        LoadProgramIcon();
        CreateGlobalFunc();
        CreateGlobalVar();
        CreateGlobalLangVar();
        CreateVexaVar();
        CreateMainWindow();
        vcl::Application->Run();
        FreeVexaVar();
        FreeGlobalLangVar();
        FreeGlobalVar();
        FreeGlobalFunc();
    } catch (const std::exception& error) {
        // The platform's default handling of an error that escapes the start-up.
        vcl::Application->ShowException(error);
        vcl::Application->Finalize();
        return 1;
    }
    // The windows go with the application object, after the program-wide objects.
    vcl::Application->Finalize();
    return 0;
}
