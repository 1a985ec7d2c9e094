// The Qt backend on a real window system: the widgets stand at the model's pixel geometry, and
// a wait that keeps handling messages serves Qt's timers and clicks.
//
// The display: the offscreen platform, or with BRAMBLEWAY_QT_TEST_DISPLAY=xvfb an Xvfb server
// of the test's own on a free display number (skipped with a message when Xvfb is missing).
#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "qt/QtBackend.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Input.h"
#include "vcl/ShellApi.h"
#include "vcl/StdCtrls.h"

namespace {

// An Xvfb server that tells its display number on its output (-displayfd 1).
class Xvfb {
  public:
    // Succeeds only after the server has printed its display number, so a caller that gets true
    // can connect at once. A failed start, an early exit or 30 seconds of silence gives false and
    // leaves display_ empty.
    bool Start() {
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       // The display check's short connection must not reset the server under
                       // the application's own.
                       QStringLiteral("-noreset")});
        if (!server_.waitForStarted(30000)) return false;
        // A line counts as readable only once its newline is there, so a number that arrives in
        // pieces is not cut short.
        while (!server_.canReadLine()) {
            if (!server_.waitForReadyRead(30000)) return false;
        }
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty()) return false;
        // Output of "99\n", say, is trimmed to "99" and becomes ":99", the form DISPLAY takes.
        display_ = ":" + number.toStdString();
        return true;
    }
    // Does nothing when no server runs, so the teardown can call it after an offscreen run too.
    void Stop() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        server_.waitForFinished(30000);
    }
    const std::string& Display() const { return display_; }

  private:
    QProcess server_;
    std::string display_;
};

// Picks the display once per process, before the application connects.
class QtEnvironment : public ::testing::Environment {
  public:
    // The environment variables must be set before Initialize, because Qt chooses its platform
    // when the application object is made.
    void SetUp() override {
        const char* wanted = std::getenv("BRAMBLEWAY_QT_TEST_DISPLAY");
        if (wanted != nullptr && std::string(wanted) == "xvfb") {
            if (!xvfb_.Start()) {
                skip = "Xvfb is not installed or did not start: the test is skipped";
                return;
            }
            qputenv("DISPLAY", QByteArray::fromStdString(xvfb_.Display()));
            // An inherited value would override the platform Qt picks for itself, and the run
            // might never touch the Xvfb display.
            qunsetenv("QT_QPA_PLATFORM");
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        vcl::Application->Initialize();
    }
    // GoogleTest never destroys its environments: the server is stopped here.
    void TearDown() override {
        // The application goes first: an X client whose server vanishes under it is ended by the
        // lost connection.
        vcl::Application->Finalize();
        xvfb_.Stop();
    }
    // Empty means that the tests may run. It is static so that the fixture can read it without the
    // environment object, and each test then reports the reason as its own skip.
    static inline std::string skip;

  private:
    Xvfb xvfb_;
};

// Runs during static initialisation, so the environment is registered before RUN_ALL_TESTS starts,
// whichever main is linked.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A wait that keeps handling messages, as DelayMs does: sleeps in steps, then pumps.
template <typename Done>
bool WaitPumping(Done done) {
    // The condition is tested before the limit, so a result that came with the last pump still
    // counts. The steady clock keeps changes of the system time out of the limit.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        vcl::Application->ProcessMessages();
    }
    return true;
}

class QtBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip here leaves out the test body, but GoogleTest still calls TearDown, which deletes
        // the form.
        if (!QtEnvironment::skip.empty()) GTEST_SKIP() << QtEnvironment::skip;
        form->SetBorderStyle(vcl::TFormBorderStyle::bsSingle);
        form->SetBorderIcons(vcl::biSystemMenu | vcl::biMinimize);
        form->SetClientSize(840, 716);
        form->SetCaption(u"打印机  1.0");
    }
    void TearDown() override { delete form; }

    // The form is the constructor's argument even when another control is the parent; left and top
    // count from the parent's corner.
    template <typename Control>
    Control* Add(int left, int top, int width, int height, vcl::TControl* parent = nullptr) {
        auto* control = new Control(form);
        control->SetParent(parent == nullptr ? form : parent);
        control->SetBounds(left, top, width, height);
        return control;
    }

    vcl::TForm* form = new vcl::TForm(nullptr);
};

// Rectangles hold edges, not sizes: a control placed at left 8 with width 377 is expected as right
// 385.
void ExpectGeometry(const vcl::TControl& control, vcl::TRect expected, const char* name) {
    const vcl::TRect got = vcl::qt::NativeGeometry(control);
    EXPECT_EQ(got.Left, expected.Left) << name;
    EXPECT_EQ(got.Top, expected.Top) << name;
    EXPECT_EQ(got.Width(), expected.Width()) << name;
    EXPECT_EQ(got.Height(), expected.Height()) << name;
}

TEST_F(QtBackendTest, WidgetsStandAtTheModelsGeometry) {
    auto* list = Add<vcl::TListView>(0, 8, 833, 409);
    list->SetViewStyle(vcl::TViewStyle::vsReport);
    list->SetCheckboxes(true);
    list->AddColumn()->SetCaption(u"名称");
    auto* group = Add<vcl::TGroupBox>(8, 532, 377, 135);
    group->SetCaption(u"打印机信息");
    auto* edit = Add<vcl::TEdit>(126, 44, 111, 21, group);
    auto* scan = Add<vcl::TButton>(638, 439, 180, 30);
    scan->SetCaption(u"搜索打印机");
    // Width 0 is left to the alignment: the panel keeps its height of 51, takes the form's 840 and
    // stands at 716 - 51 = 665.
    auto* bottom = Add<vcl::TPanel>(0, 0, 0, 51);
    bottom->SetAlign(vcl::TAlign::alBottom);
    auto* memo = Add<vcl::TMemo>(0, 0, 0, 0, bottom);
    memo->SetAlign(vcl::TAlign::alClient);
    form->Show();
    vcl::Application->ProcessMessages();

    const vcl::TRect client = vcl::qt::NativeGeometry(*form);
    EXPECT_EQ(client.Width(), 840);
    EXPECT_EQ(client.Height(), 716);
    ExpectGeometry(*list, {0, 8, 833, 417}, "list");
    ExpectGeometry(*group, {8, 532, 385, 667}, "group box");
    ExpectGeometry(*edit, {126, 44, 237, 65}, "edit in the group box");
    ExpectGeometry(*scan, {638, 439, 818, 469}, "button");
    ExpectGeometry(*bottom, {0, 665, 840, 716}, "bottom panel");
    ExpectGeometry(*memo, {0, 0, 840, 51}, "memo filling the panel");
    EXPECT_EQ(vcl::qt::NativeText(*form), u"打印机  1.0");
    EXPECT_EQ(vcl::qt::NativeText(*scan), u"搜索打印机");
    EXPECT_TRUE(vcl::qt::NativeVisible(*scan));

    // Only the panel is hidden, yet the memo is the one checked: a child must vanish with its
    // parent.
    bottom->Hide();
    // No messages are handled before the checks, so the move has to reach the widget within the
    // call.
    edit->SetBounds(9, 97, 111, 21);
    EXPECT_FALSE(vcl::qt::NativeVisible(*memo));
    ExpectGeometry(*edit, {9, 97, 120, 118}, "edit moved");
}

TEST_F(QtBackendTest, AWaitThatHandlesMessagesServesTimersAndClicks) {
    auto* button = Add<vcl::TButton>(638, 439, 180, 30);
    auto* edit = Add<vcl::TEdit>(134, 21, 39, 21);
    auto* timer = new vcl::TTimer(form);
    timer->SetInterval(20);
    int ticks = 0;
    int clicks = 0;
    // The interval changes inside the timer's own handler. Waiting for five ticks shows that the
    // timer goes on after the change at the second.
    timer->OnTimer = [&](vcl::TComponent*) {
        if (++ticks == 2) timer->SetInterval(10);  // changed while it runs
    };
    button->OnClick = [&](vcl::TComponent*) { ++clicks; };
    // The key comes by reference, and setting it to 0 drops it: "1x2" leaves "12".
    edit->OnKeyPress = [](vcl::TComponent*, char16_t& key) {
        if (key < u'0' || key > u'9') key = 0;
    };
    form->Show();
    vcl::Application->ProcessMessages();

    vcl::qt::PostNativeClick(*button);
    for (char16_t key : String(u"1x2")) vcl::qt::PostNativeKey(*edit, key);
    // One wait covers the click, the ticks and the text, all served by the same pumping. The click
    // count is compared exactly, so a click delivered twice does not pass for one.
    EXPECT_TRUE(WaitPumping([&] { return clicks == 1 && ticks >= 5 && edit->Text() == u"12"; }))
        << "clicks " << clicks << ", ticks " << ticks;
    // The handler refers to locals of this test, while the form lives on until TearDown; a later
    // tick would write to dead variables.
    timer->SetEnabled(false);
}

// On the X server: the real pointer and keyboard, through the window system's own events.
TEST_F(QtBackendTest, RealPointerAndKeysReachTheHandlers) {
    if (std::getenv("DISPLAY") == nullptr || std::system("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "needs the Xvfb run and xdotool";
    auto* button = Add<vcl::TButton>(638, 439, 180, 30);
    auto* edit = Add<vcl::TEdit>(134, 21, 39, 21);
    auto* box = Add<vcl::TCheckBox>(426, 441, 97, 17);
    int clicks = 0;
    button->OnClick = [&](vcl::TComponent*) { ++clicks; };
    // Keeps the state seen at each click, which shows both how often the handler ran and that the
    // box had already changed by then.
    std::vector<bool> boxClicks;
    box->OnClick = [&](vcl::TComponent*) { boxClicks.push_back(box->Checked()); };
    edit->OnKeyPress = [](vcl::TComponent*, char16_t& key) {
        if (key < u'0' || key > u'9') key = 0;
    };
    form->Show();
    // The pointer hits whatever is on the screen, so the clicks must wait until the window is up.
    ASSERT_TRUE(WaitPumping([&] { return vcl::qt::NativeVisible(*button); }));
    // True means only that xdotool ran without error. The events arrive through the X server and
    // are handled in the later wait.
    const auto clickAt = [](const vcl::TControl& control) {
        const vcl::TPoint at = vcl::qt::NativeScreenCentre(control);
        const std::string command =
            "xdotool mousemove " + std::to_string(at.X) + " " + std::to_string(at.Y) + " click 1";
        return std::system(command.c_str()) == 0;
    };
    ASSERT_TRUE(clickAt(*button));
    ASSERT_TRUE(clickAt(*box));
    // The edit is clicked last because typed keys go to the focused control; this also makes it
    // the active control checked at the end.
    ASSERT_TRUE(clickAt(*edit));
    ASSERT_EQ(std::system("xdotool type --delay 20 1x2"), 0);
    EXPECT_TRUE(WaitPumping([&] { return clicks == 1 && edit->Text() == u"12"; }))
        << "clicks " << clicks;
    // No wait of its own is needed: the box was clicked before the edit, so its click is handled
    // before the typed text appears.
    EXPECT_EQ(boxClicks, std::vector<bool>{true});
    EXPECT_EQ(form->ActiveControl(), edit);
}

TEST_F(QtBackendTest, NoNotificationAreaRefusesTheIcon) {
    if (vcl::HasNotificationArea()) GTEST_SKIP() << "this desktop has a notification area";
    vcl::TNotifyIconData data;
    data.Wnd = form;
    data.uID = 1;
    // Without a notification area the call must report failure to its caller, not pretend that the
    // icon was added.
    EXPECT_FALSE(vcl::ShellNotifyIcon(vcl::kNimAdd, data));
}

}  // namespace
