// The program: creates the four program-wide objects in order, then the main window, runs the
// message loop, and frees the objects in reverse order before the windows go.
#include <exception>

#include "FormMain_UDP.h"
#include "mdlGlobalFunc.h"
#include "mdlGlobalLangVar.h"
#include "mdlGlobalVar.h"
#include "mdlVexaVar.h"
#include "vcl/Forms.h"
#include "win/CommandLine.h"

namespace {

void CreateMainWindow() {
    vcl::Application->CreateForm(frmMain_UDP);
}

}  // namespace

int main(int argc, char** argv) {
    win::SetCommandLine(argc, argv);
    try {
        vcl::Application->Initialize();
        vcl::Application->MainFormOnTaskBar = true;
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
