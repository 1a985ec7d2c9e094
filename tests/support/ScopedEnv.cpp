/*
 * Saves a variable's old value, or its absence, before overriding it, so that destruction can
 * restore or unset it.
 */
#include <cstdlib>

#include "testsupport/System.h"

namespace testsupport {

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    hadOld_ = old != nullptr;
    // Copied before SetEnv, which may invalidate getenv's pointer.
    if (hadOld_) old_ = old;
    SetEnv(name, value);
}

ScopedEnv::~ScopedEnv() {
    if (hadOld_) {
        SetEnv(name_, old_);
    } else {
        UnsetEnv(name_);
    }
}

}  // namespace testsupport
