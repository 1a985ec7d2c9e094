// The main window over the headless backend: a program folder with the shipped data files, the
// four program-wide objects and the window, made as the start-up makes them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "../core/TempFolder.h"
#include "FormMain_UDP.h"
#include "headless/HeadlessBackend.h"
#include "mdlGlobalFunc.h"
#include "mdlGlobalLangVar.h"
#include "mdlGlobalVar.h"
#include "mdlVexaVar.h"
#include "vcl/Input.h"
#include "win/CommandLine.h"

class WindowFixture : public ::testing::Test {
  protected:
    WindowFixture()
        : exeFolder_("BRAMBLEWAY_EXE_FOLDER", (root.Path() / "app").string()),
          driveRoot_("BRAMBLEWAY_DRIVE_ROOT", (root.Path() / "drive").string()) {
        vcl::Application->SetBackend(std::make_unique<vcl::headless::HeadlessBackend>());
        vcl::Application->Initialize();
        std::filesystem::create_directories(root.Path() / "drive");
        std::filesystem::create_directories(root.Path() / "app");
        std::filesystem::copy(BRAMBLEWAY_FILES_DIR, root.Path() / "app/files");
        std::filesystem::copy(BRAMBLEWAY_ICONS_DIR, root.Path() / "app/icons");
        SetArguments({"-EN"});
        StopMoni = false;
        NetMode = 0;
        SelfTestLock = false;
        MoniIdle = 0;
        CmdSetName.clear();
    }
    ~WindowFixture() override { DestroyWindow(); }

    static void SetArguments(std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "BramblewayForPOS");
        win::SetCommandLine(static_cast<int>(arguments.size()), arguments.data());
    }
    void WriteFile(const std::string& name, const std::string& content) {
        root.Write("app/files/" + name, content);
    }
    std::filesystem::path FilePath(const std::string& name) const {
        return root.Path() / "app/files" / name;
    }
    // Replaces or adds lines in a section of the language file.
    void AddLanguageLines(const std::string& section, const std::string& lines) {
        std::string content = TempFolder::Read(FilePath("BramblewayLanguage.ini"));
        const size_t at = content.find("[" + section + "]");
        ASSERT_NE(at, std::string::npos);
        content.insert(content.find('\n', at) + 1, lines);  // the first match wins
        WriteFile("BramblewayLanguage.ini", content);
    }

    // Start-up's steps 2 to 6.
    void Create() {
        CreateGlobalFunc();
        CreateGlobalVar();
        CreateGlobalLangVar();
        CreateVexaVar();
        vcl::Application->CreateForm(frmMain_UDP);
        ASSERT_NE(frmMain_UDP, nullptr);
    }
    // The message loop's first showing, through the guarded dispatch.
    void ShowWindow() {
        vcl::Application->Dispatch([] { frmMain_UDP->Show(); });
    }
    void CreateAndShow() {
        Create();
        ShowWindow();
    }
    // The window and the four objects go, so that the next Create starts afresh.
    void DestroyWindow() {
        delete frmMain_UDP;
        frmMain_UDP = nullptr;
        vcl::Application->SetMainForm(nullptr);
        FreeVexaVar();
        FreeGlobalLangVar();
        FreeGlobalVar();
        FreeGlobalFunc();
        Backend().ClearRecords();
    }

    vcl::headless::HeadlessBackend& Backend() { return vcl::headless::Current(); }
    const std::vector<String>& Errors() { return Backend().Errors(); }

    // Waits (on a condition, not a clock) for something another thread brings about.
    static bool WaitUntil(const std::function<bool()>& done,
                          std::chrono::seconds patience = std::chrono::seconds(20)) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    TempFolder root;
    TfrmMain_UDP*& window = frmMain_UDP;

  private:
    ScopedEnv exeFolder_;
    ScopedEnv driveRoot_;
};
