// The program-wide user-settings object: the user-settings file and the edit-box colours.
#pragma once

#include "vcl/Graphics.h"
#include "win/Text.h"

class TVexaVar {
  public:
    // Reads GlobalVar; creates "Config_User.ini" empty when it is missing, and raises
    // vcl::EFCreateError when it cannot.
    TVexaVar();
    virtual ~TVexaVar() = default;

    String FUserIni;
    vcl::TColor FEditColor;    // an edit box the operator may change
    vcl::TColor FLockedColor;  // a locked edit box
};

extern TVexaVar* VexaVar;

void CreateVexaVar();
void FreeVexaVar();
