/*
 * Replaces the base defaults with kind 1 and fixed texts.
 */
#include "mdlCoNetOemQN24_QN36.h"

TCoNetOemQN24_QN36::TCoNetOemQN24_QN36() {
    FVersionKind = 1;
    FVersion = u"V1.0.0.0";
    FRestartListKind = 1;
    FRestartList = u",QN512,QN24,";
}
