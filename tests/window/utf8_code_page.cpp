// The window tests write the bytes they expect of "PrinterView.txt" in UTF-8, so they run with
// UTF-8 as the system code page: the default on Linux; the Windows build's own code page is the
// system's, so the code-page test hook sets it there.
#include <gtest/gtest.h>

#include "testsupport/System.h"

namespace {

class Utf8CodePage : public ::testing::Environment {
  public:
    void SetUp() override { testsupport::SetEnv("BRAMBLEWAY_CODEPAGE", "UTF-8"); }
};

[[maybe_unused]] const ::testing::Environment* const kUtf8CodePage =
    ::testing::AddGlobalTestEnvironment(new Utf8CodePage);

}  // namespace
