// The program: creates the four program-wide objects in order, runs the message loop, and
// frees them in reverse order.
#include <exception>

#include "mdlGlobalFunc.h"
#include "mdlGlobalLangVar.h"
#include "mdlGlobalVar.h"
#include "mdlVexaVar.h"
#include "vcl/Forms.h"
#include "win/CommandLine.h"

namespace {

void CreateMainWindow() {
    // The main window comes with the window layer; until then the loop has nothing to run.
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
        return 1;
    }
    return 0;
}
