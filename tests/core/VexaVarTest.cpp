/*
 * Checks the life of the global VexaVar object: creating it sets the colours and the settings
 * path, a second create keeps the same object, and freeing resets the pointer to null.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "mdlVexaVar.h"
#include "vcl/SysUtils.h"

namespace {

using VexaVarTest = CoreFixture;

TEST_F(VexaVarTest, ColoursAndTheUserSettingsFile) {
    CreateObjects();
    CreateVexaVar();
    EXPECT_EQ(VexaVar->FUserIni, root.Text() + Delimited(u"app/files/Config_User.ini"));
    EXPECT_EQ(VexaVar->FEditColor, vcl::clWindow);
    EXPECT_EQ(VexaVar->FLockedColor, vcl::clBtnFace);
    EXPECT_EQ(static_cast<uint32_t>(vcl::clBtnFace), 0xFF00000Fu);
    EXPECT_EQ(TempFolder::Read(root.Path() / "app/files/Config_User.ini"), "");
    TVexaVar* first = VexaVar;
    CreateVexaVar();
    EXPECT_EQ(VexaVar, first);
    FreeVexaVar();
    EXPECT_EQ(VexaVar, nullptr);
    // Freeing again with no object left must do nothing.
    FreeVexaVar();
}

TEST_F(VexaVarTest, MissingFilesFolderRaises) {
    std::filesystem::remove_all(root.Path() / "app/files");
    CreateObjects();
    EXPECT_THROW(CreateVexaVar(), vcl::EFCreateError);
    // A create that throws must leave the pointer null, not aimed at a half-built object.
    EXPECT_EQ(VexaVar, nullptr);
}

}  // namespace
