/*
 * Defaults both kinds to 2, leaving FRestartList empty.
 */
#include "mdlCoBase.h"

TCoBase::TCoBase() : FVersionKind(2), FVersion(u"V1.0.0.0"), FRestartListKind(2) {}
