// Marks the functions of the public header that the shared library exports.
#pragma once

#include "larkwire.h"

#define LARKWIRE_API extern "C" __attribute__((visibility("default")))
