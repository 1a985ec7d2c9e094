// Letter case folding for the comparison of INI section and key names.
#pragma once

namespace win::detail {

// The lower-case form of a UTF-16 unit; surrogates and units without one stay as they are.
char16_t FoldedCase(char16_t unit);

}  // namespace win::detail
