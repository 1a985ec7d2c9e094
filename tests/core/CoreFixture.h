// A program folder with its folder "files" and a drive root, both temporary, and the
// program-wide objects created over them as the start-up does.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"
#include "mdlGlobalFunc.h"
#include "mdlGlobalLangVar.h"
#include "mdlGlobalVar.h"
#include "mdlVexaVar.h"
#include "win/CommandLine.h"

// Gives each test its own program folder and drive root, and clears the program-wide objects when
// the test ends. root is declared before the two environment settings, so its paths exist when
// they are built and its folders outlive them. The destructor body runs before the members go, so
// the objects are freed, last created first, while folders and settings still stand. A test
// prepares files, markers and arguments first and calls CreateObjects afterwards, because the
// objects read them during creation.
class CoreFixture : public ::testing::Test {
  protected:
    CoreFixture()
        : exeFolder_("BRAMBLEWAY_EXE_FOLDER", (root.Path() / "app").string()),
          driveRoot_("BRAMBLEWAY_DRIVE_ROOT", (root.Path() / "drive").string()) {
        root.Write("app/files/.keep", "");
        root.Write("drive/.keep", "");
        // Resets the command line to the program name alone, so arguments of an earlier test
        // cannot choose the language here.
        SetArguments({});
    }
    ~CoreFixture() override {
        FreeVexaVar();
        FreeGlobalLangVar();
        FreeGlobalVar();
        FreeGlobalFunc();
    }

    // Writes both marker files, since one alone leaves the mode off. Call it before the global
    // variables object is created.
    void EnableDeveloperMode() {
        root.Write("drive/qq47361528495172/gmark64152937481526.txt", "");
        root.Write("app/k57264913528461.txt", "");
    }
    std::filesystem::path DebugBase() const {
        return root.Path() / "drive/qq47361528495172/Base_BramblewayForPOS_20191129_155001";
    }
    void WriteFile(const std::string& name, const std::string& content) {
        root.Write("app/files/" + name, content);
    }
    static void SetArguments(std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "BramblewayForPOS");
        win::SetCommandLine(static_cast<int>(arguments.size()), arguments.data());
    }
    // The start-up's steps 2 to 4.
    void CreateObjects() {
        CreateGlobalFunc();
        CreateGlobalVar();
        CreateGlobalLangVar();
    }

    TempFolder root;

  private:
    ScopedEnv exeFolder_;
    ScopedEnv driveRoot_;
};
