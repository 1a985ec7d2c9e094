// The QN24_QN36 edition in simplified Chinese (2052).
#pragma once

#include "mdlLangCoQN24_QN36.h"

class TLangCoQN24_QN36_Cn : public TLangCoQN24_QN36Base {};
