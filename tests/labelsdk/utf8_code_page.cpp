// The label tests write the texts they expect in UTF-8, so each runs with UTF-8 as the system
// code page unless it names another: the default on Linux; the Windows build's own code page is
// the system's, so the code-page test hook sets it there.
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
