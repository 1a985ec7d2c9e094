/*
 * Places the user-settings file in GlobalVar's files folder and creates it once FUserIni holds the
 * path, so GlobalVar must exist first.
 */
#include "mdlVexaVar.h"

#include "ProgramObject.h"
#include "mdlGlobalVar.h"
#include "vcl/SysUtils.h"

TVexaVar* VexaVar = nullptr;

TVexaVar::TVexaVar()
    : FUserIni(GlobalVar->FFilesPath + u"Config_User.ini"),
      FEditColor(vcl::clWindow),
      FLockedColor(vcl::clBtnFace) {
    vcl::CreateFileIfMissing(FUserIni);
}

void CreateVexaVar() {
    CreateProgramObject(VexaVar);
}

void FreeVexaVar() {
    FreeProgramObject(VexaVar);
}
