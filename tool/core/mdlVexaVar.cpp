#include "mdlVexaVar.h"

#include "ProgramObject.h"
#include "mdlGlobalVar.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"
#include "win/Files.h"

TVexaVar* VexaVar = nullptr;

TVexaVar::TVexaVar()
    : FUserIni(GlobalVar->FFilesPath + u"Config_User.ini"),
      FEditColor(vcl::clWindow),
      FLockedColor(vcl::clBtnFace) {
    if (!win::FileExists(FUserIni) && !win::CreateEmptyFileIfMissing(FUserIni)) {
        throw vcl::EFCreateError(u"Cannot create file \"" + FUserIni + u"\". " +
                                 win::SysErrorMessage(win::GetLastError()));
    }
}

void CreateVexaVar() {
    CreateProgramObject(VexaVar);
}

void FreeVexaVar() {
    FreeProgramObject(VexaVar);
}
