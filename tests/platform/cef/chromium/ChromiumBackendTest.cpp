// What only a real chromium shows through the engine interface: the page follows its
// window, the settings and the application's switches reach chromium, pictures, and the
// engine's life — nothing is left behind by a shutdown or a crash, and the program goes on.
// The host's socket headers stand beside the Windows declarations here.
#define WIN32_LEAN_AND_MEAN
#include <errno.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ChromiumHarness.h"
#include "cef/Engine.h"
#include "platform/cef/TestClient.h"
#include "support/ProcFiles.h"
#include "win32/Windows.h"
#include "win32/kernel32/WinPath.h"
#include "win32/win32u/DesktopControl.h"

namespace lumeno::cef::test {

using procfs::CommandLineOf;
using procfs::ProcessesInGroup;
namespace {

using chromium::Json;
using ::testing::HasSubstr;

// The longest wait for one condition, in milliseconds. A page or process that never gets there
// ends the wait, and the test fails instead of hanging.
constexpr win32::TimeMs kBoundMs = 10000;

// Starts the engine and a plain host window for each test, and ends both afterwards. Tests put
// their browsers in `host` and let the harness run the loop until the condition they need holds.
class ChromiumBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a failure here still leads to TearDown, which therefore has to cope with an
        // engine that never started and a null `host`.
        if (const std::string why = harness.Unavailable(); !why.empty()) GTEST_SKIP() << why;
        settings = harness.Prepare();
        ASSERT_TRUE(cef_initialize(CefMainArgs(), settings, app, nullptr))
            << harness.Backend().StartError();
        WNDCLASSW known{};
        // A window class stays registered for the life of the process while SetUp runs for each
        // test, so later tests find it and must not register it again.
        if (!GetClassInfoW(nullptr, u"ChromiumTestHost", &known)) {
            // Hides the fixture's window member of the same name until the block ends.
            WNDCLASSW host{};
            host.lpfnWndProc = &DefWindowProcW;
            host.lpszClassName = u"ChromiumTestHost";
            RegisterClassW(&host);
        }
        host = CreateWindowExW(0, u"ChromiumTestHost", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                               0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host);
    }
    void TearDown() override {
        // The engine ends while the host window still stands. A test that has already shut the
        // engine down comes through here a second time.
        cef_shutdown();
        client->browsers.clear();
        if (IsWindow(host)) DestroyWindow(host);
    }

    // Makes a browser in the host's top-left 400 × 300 and waits for its page. Null when the
    // creation is refused or not reported in time; a page still loading at the bound is returned
    // all the same.
    CefRefPtr<CefBrowser> Open(const std::string& path, const TestPage& page) {
        CefWindowInfo info;
        info.SetAsChild(host, RECT{0, 0, 400, 300});
        // Taken before the creation, so that one reported from inside the call counts too. It is
        // also the new browser's index: with one browser already there, `before` is 1 and the new
        // one is created[1].
        const std::size_t before = client->created.size();
        if (!CefBrowserHost::CreateBrowser(info, client, harness.Serve(path, page),
                                           CefBrowserSettings(), nullptr)) {
            return nullptr;
        }
        if (!harness.RunUntil([&] { return client->created.size() > before; }, kBoundMs)) {
            return nullptr;
        }
        auto browser = client->Browser(client->created[before]);
        harness.RunUntil([&] { return browser->HasDocument() && !browser->IsLoading(); }, kBoundMs);
        return browser;
    }

    // The value of `code` in the page of `browser` (null when it cannot be had).
    Json Evaluate(const CefRefPtr<CefBrowser>& browser, const std::string& code) {
        // Goes from the CEF identifier to the engine's own browser, because its script call hands
        // back a value, which the frame's ExecuteJavaScript does not.
        auto found = harness.Backend().FindBrowser(browser->GetIdentifier());
        if (!found) return nullptr;
        bool done = false;
        Json value;
        found->Page()->ExecuteScript(code, [&](bool ok, const Json& v) {
            done = true;
            // A failed script leaves `value` null, so to the caller a thrown error and a missing
            // answer look the same.
            if (ok) value = v;
        });
        harness.RunUntil([&] { return done; }, kBoundMs);
        return value;
    }

    // Chromium's process group, or -1 when there is no engine. Its number is also the process id
    // of the group's leader, which is how the command line is found.
    pid_t Group() {
        auto* engine = harness.Backend().Engine();
        return engine ? engine->ProcessGroup() : -1;
    }

    ChromiumHarness harness;
    CefSettings settings;
    CefRefPtr<TestApp> app = new TestApp;
    CefRefPtr<TestClient> client = new TestClient;
    HWND host = nullptr;
};

TEST_F(ChromiumBackendTest, PageHasItsWindowsSizeTheSettingsAndTheScriptObject) {
    // An extension registered while the engine runs reaches browsers made afterwards.
    CefRefPtr<BridgeHandler> late = new BridgeHandler;
    // The source declares lateCall as native, so `Late.f(s)` in a page ends in the handler given
    // here.
    ASSERT_TRUE(cef_register_extension(
        "v8/late", "var Late={f:function(s){native function lateCall();lateCall(s);}};", late));
    auto browser = Open("/page", TestPage::Titled("Page"));
    ASSERT_TRUE(browser);

    // 400 × 300 is the rectangle Open asks for. The last two values show that the page sees the
    // bridge's function but not the binding underneath it.
    EXPECT_EQ(Evaluate(browser,
                       "[innerWidth, innerHeight, navigator.languages.join(),"
                       " typeof Vamoro.jsPacket, typeof __lumenoBinding]"),
              Json({400, 300, "ko-KR,ko", "function", "undefined"}));
    Evaluate(browser, "Late.f('late one')");
    // The native call is waited for by itself: the script's answer does not show that the handler
    // has run.
    ASSERT_TRUE(harness.RunUntil([&] { return !late->calls.empty(); }, kBoundMs));
    EXPECT_EQ(late->calls[0].arguments, std::vector<std::string>{"late one"});
    EXPECT_EQ(late->calls[0].browser, browser->GetIdentifier());

    // The page follows its window; the picture is the window's size.
    const HWND window = browser->GetHost()->GetWindowHandle();
    // SWP_NOMOVE makes the two zeros count for nothing, so only the size changes. No wait follows:
    // a script sent after the resize must already see the new size.
    SetWindowPos(window, nullptr, 0, 0, 320, 200, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(Evaluate(browser, "[innerWidth, innerHeight]"), Json({320, 200}));
    bool pictured = false;
    std::vector<std::uint8_t> png;
    // The picture is asked of the browser window's child, the view that shows the page, and not of
    // the browser's window itself.
    Engine::CapturePage(GetWindow(window, GW_CHILD),
                        [&](bool ok, const std::vector<std::uint8_t>& bytes) {
                            pictured = ok;
                            png = bytes;
                        });
    ASSERT_TRUE(harness.RunUntil([&] { return pictured; }, kBoundMs));
    // A PNG starts with 8 signature bytes, then 4 of length and 4 of chunk type, so the width lies
    // at byte 16 and the height at 20. The reads below do not check the size, so this has to come
    // first.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // Reads a big-endian number: the bytes 00 00 01 40 give 1 × 256 + 64 = 320.
    auto be32 = [&](std::size_t at) {
        return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    };
    EXPECT_EQ(be32(16), 320);
    EXPECT_EQ(be32(20), 200);
    // `ok` starts true, so only a failure that was really reported can make it false.
    bool answered = false, ok = true;
    Engine::CapturePage(host, [&](bool success, const std::vector<std::uint8_t>&) {
        answered = true;
        ok = success;
    });
    // Even when there is no page to capture, the answer must come from the loop and not from
    // inside the call.
    EXPECT_FALSE(answered);
    ASSERT_TRUE(harness.RunUntil([&] { return answered; }, kBoundMs));
    EXPECT_FALSE(ok);  // the host shows no page

    // The profile is the cache folder; the application's switches are chromium's.
    const std::string line = CommandLineOf(Group());
    // The space at the end closes the argument, so a longer folder name that merely begins the
    // same way does not match.
    EXPECT_THAT(line, HasSubstr("--user-data-dir=" + harness.Home() + "/cache "));
    EXPECT_THAT(line, HasSubstr("--from-hook"));
    EXPECT_THAT(line, HasSubstr("--lang=ko-KR "));
    // Chromium does not run as root with its sandbox on. The switch has to be there for root and
    // must be absent for anyone else.
    EXPECT_EQ(line.find("--no-sandbox") != std::string::npos, geteuid() == 0);
    EXPECT_EQ(line.find("--ignore-certificate-errors"), std::string::npos);
}

TEST_F(ChromiumBackendTest, TheBrowsersWindowShowsThePagesPixels) {
    auto browser = Open("/block", TestPage::Titled("Block"));
    ASSERT_TRUE(browser);
    // A red block at page (40, 50), 100 × 60.
    browser->GetMainFrame()->ExecuteJavaScript(
        "document.body.style.margin = '0'; document.body.style.background = 'white';"
        "document.body.innerHTML = '<div style=\"position:absolute;left:40px;top:50px;"
        "width:100px;height:60px;background:rgb(200,10,20)\"></div>';",
        browser->GetMainFrame()->GetURL(), 0);
    const HWND view = GetWindow(browser->GetHost()->GetWindowHandle(), GW_CHILD);
    RECT page{}, frame{};
    GetWindowRect(view, &page);
    GetWindowRect(host, &frame);
    win32::DesktopControl desktop;
    // Reads the desktop's picture of the host, not a screenshot made by chromium, so a match means
    // the pixels got as far as the window. Page coordinates are moved by the view's place inside
    // the host's frame. Without a picture the result is 0, which is none of the expected colours.
    auto pixel = [&](int x, int y) {
        const auto picture = desktop.WindowPicture(host);
        return picture ? picture->At(page.left - frame.left + x, page.top - frame.top + y) : 0u;
    };
    // The engine sends a new frame when the page changes; the window shows it.
    EXPECT_TRUE(harness.RunUntil([&] { return pixel(60, 70) == 0xC80A14; }, kBoundMs));
    // The block's last pixel: 40 + 100 - 1 = 139 across and 50 + 60 - 1 = 109 down. Its colour is
    // rgb(200,10,20) in hexadecimal, C8 0A 14. The two white points lie before the block and, at
    // 150, to the right of it.
    EXPECT_EQ(pixel(139, 109), 0xC80A14u);
    EXPECT_EQ(pixel(20, 20), 0xFFFFFFu);
    EXPECT_EQ(pixel(150, 70), 0xFFFFFFu);
    // The block moved: so does the picture.
    browser->GetMainFrame()->ExecuteJavaScript("document.body.firstChild.style.left = '200px';",
                                               browser->GetMainFrame()->GetURL(), 0);
    // The block now covers 200 to 299 across, so 220 turns red, and 60, red until now, must be
    // white again.
    EXPECT_TRUE(harness.RunUntil([&] { return pixel(220, 70) == 0xC80A14; }, kBoundMs));
    EXPECT_EQ(pixel(60, 70), 0xFFFFFFu);
}

TEST_F(ChromiumBackendTest, TheDesktopsMouseWheelAndKeyboardReachThePage) {
    auto browser = Open("/input", TestPage::Titled("Input"));
    ASSERT_TRUE(browser);
    // A later browser beside it: input goes to the page whose window it lands on, the
    // engine's newest or not.
    auto other = Open("/other", TestPage::Titled("Other"));
    ASSERT_TRUE(other);
    // Open puts both browsers in the same rectangle. Moved to the right half of the 800 wide host,
    // the second no longer overlaps the first, where the click is to land.
    MoveWindow(other->GetHost()->GetWindowHandle(), 400, 0, 400, 300, TRUE);
    // A text field at the page's top-left corner, and a record of what the page hears.
    EXPECT_EQ(Evaluate(browser, R"(
        window.heard = [];
        document.body.style.margin = '0';
        document.body.style.height = '3000px';
        const form = document.createElement('form');
        form.innerHTML = '<input id="field" style="width:300px;height:40px">';
        form.onsubmit = e => { e.preventDefault(); heard.push('submit:' + field.value); };
        document.body.appendChild(form);
        addEventListener('mousedown', e => heard.push('down:' + e.button + '@' + e.clientX + ',' + e.clientY));
        addEventListener('mouseup', e => heard.push('up:' + e.button));
        addEventListener('keydown', e => heard.push('key:' + e.key));
        addEventListener('scroll', () => heard.push('scrolled'), {once: true});
        'ready')"),
              Json("ready"));
    const HWND view = GetWindow(browser->GetHost()->GetWindowHandle(), GW_CHILD);
    // A point inside the 300 × 40 field, so the click also gives it the focus that the typing
    // needs.
    POINT at{20, 15};
    // The desktop takes screen coordinates; the page must report the same point as 20,15 again.
    ClientToScreen(view, &at);
    win32::DesktopControl desktop;
    desktop.Click(win32::MouseButton::Left, at);
    // The emoji is two UTF-16 units and must reach the field as one character. Typed text raises
    // no keydown in the expected list, where Enter is the only key.
    desktop.TypeText(u"안녕 😀");
    desktop.KeyDown(VK_RETURN);  // its character comes from the loop's TranslateMessage
    desktop.KeyUp(VK_RETURN);
    // A negative delta turns the wheel towards the user, which scrolls down. The body is 3000px
    // high so that there is something to scroll.
    desktop.Wheel(at, -3 * WHEEL_DELTA);
    const Json expected = {"down:0@20,15", "up:0", "key:Enter", "submit:안녕 😀", "scrolled"};
    // The whole list is compared, so order counts: the text has to be in the field before Enter
    // submits it. The scroll listener fires once, which keeps the list's length fixed however many
    // steps the scrolling takes.
    EXPECT_TRUE(harness.RunUntil([&] { return Evaluate(browser, "heard") == expected; }, kBoundMs))
        << Evaluate(browser, "heard").dump();
    EXPECT_GT(Evaluate(browser, "scrollY").get<double>(), 0);
}

TEST_F(ChromiumBackendTest, PopupWindowIsSizedFromTheFeaturesAndResizesItsPage) {
    // Served before the opener exists, because the opener's script asks for this page by its path.
    harness.Serve("/popup", TestPage::Titled("Popup"));
    auto browser = Open("/opener", TestPage::Titled("Opener"));
    ASSERT_TRUE(browser);
    browser->GetMainFrame()->ExecuteJavaScript(
        "window.open('/popup', 'side', 'left=30,top=40,width=300,height=200')",
        browser->GetMainFrame()->GetURL(), 0);
    // The opener is created[0] and the popup created[1].
    ASSERT_TRUE(harness.RunUntil([&] { return client->created.size() == 2; }, kBoundMs));
    auto popup = client->Browser(client->created[1]);
    ASSERT_TRUE(
        harness.RunUntil([&] { return popup->HasDocument() && !popup->IsLoading(); }, kBoundMs));
    EXPECT_EQ(client->popups.at(0).targetName, "side");

    const HWND window = popup->GetHost()->GetWindowHandle();
    RECT frame{}, inside{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &inside);
    EXPECT_EQ(frame.left, 30);
    EXPECT_EQ(frame.top, 40);
    // The features' width and height are those of the page, while left and top place the outer
    // frame. A client rectangle starts at 0,0, so its right and bottom are its width and height.
    EXPECT_EQ(inside.right, 300);
    EXPECT_EQ(inside.bottom, 200);
    EXPECT_EQ(Evaluate(popup, "[innerWidth, innerHeight]"), Json({300, 200}));

    // This sets the outer size, borders included, so the page is smaller than 500 × 400 and its
    // expected size is read back from the client rectangle.
    SetWindowPos(window, nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOMOVE);
    GetClientRect(window, &inside);
    EXPECT_EQ(Evaluate(popup, "[innerWidth, innerHeight]"), Json({inside.right, inside.bottom}));
}

TEST_F(ChromiumBackendTest, ShutdownEndsEveryProcessWithoutCallsToClients) {
    auto browser = Open("/page", TestPage::Titled("Page"));
    ASSERT_TRUE(browser);
    // The group, the window and the run's folder are noted now, because they cannot be asked of
    // the engine once it is gone.
    const pid_t group = Group();
    ASSERT_GT(ProcessesInGroup(group).size(), 1u);  // the renderer runs in the group too
    const HWND window = browser->GetHost()->GetWindowHandle();
    const std::size_t events = client->log.size();
    const std::string run = harness.Backend().Engine()->RunFolder();
    ASSERT_TRUE(std::filesystem::is_directory(run));

    cef_shutdown();
    // An unchanged length means that the shutdown added no entry to the client's log.
    EXPECT_EQ(client->log.size(), events);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindow(host));
    EXPECT_FALSE(CefBrowserHost::CreateBrowser(CefWindowInfo(), client, "about:blank",
                                               CefBrowserSettings(), nullptr));
    // The browser's own children die with it; those it had not reaped are reaped by init.
    EXPECT_TRUE(harness.RunUntil([&] { return ProcessesInGroup(group).empty(); }, 5000));
    // Signal 0 is not delivered; it only asks whether the group exists. ESRCH says it has no
    // member left, and errno has to be read before another call changes it.
    EXPECT_EQ(kill(-group, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    // The run's folder went with it, and chromium closed its profile (its singleton lock
    // is gone), so what it keeps there is written.
    EXPECT_FALSE(std::filesystem::exists(run));
    // Chromium's lock is a symbolic link that does not point to a real file. `exists` would follow
    // it and say no even while the lock is held, so the link itself is looked at.
    EXPECT_FALSE(std::filesystem::is_symlink(harness.Home() + "/cache/SingletonLock"));
    EXPECT_TRUE(std::filesystem::exists(harness.Home() + "/cache/Local State"));
}

TEST_F(ChromiumBackendTest, CrashedPageStaysAndCrashedEngineEndsItsBrowsers) {
    auto browser = Open("/page", TestPage::Titled("Page"));
    ASSERT_TRUE(browser);
    const int id = browser->GetIdentifier();

    // A crashed page: the browser stays, and a reload brings the page back.
    harness.CrashPage(browser);
    // The crash is noticed through the loop, so the state checked next is that of a page known to
    // be gone.
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Crashed(browser); }, kBoundMs));
    EXPECT_FALSE(browser->IsLoading());
    browser->Reload();
    ASSERT_TRUE(harness.RunUntil([&] { return browser->HasDocument() && !browser->IsLoading(); },
                                 kBoundMs));
    EXPECT_EQ(Evaluate(browser, "document.title"), "Page");
    // The reloaded page runs in a new renderer, so this call shows that the script object was put
    // in place again.
    Evaluate(browser, "Vamoro.jsPacket('after the crash')");
    ASSERT_TRUE(harness.RunUntil([&] { return !app->bridge->calls.empty(); }, kBoundMs));
    EXPECT_EQ(app->bridge->calls[0].arguments[0], "after the crash");
    EXPECT_FALSE(client->Saw(id, "before close"));

    // A crashed engine: every browser ends, the program's windows stay.
    const HWND window = browser->GetHost()->GetWindowHandle();
    const pid_t group = Group();
    // Both checks guard the kill below. With a group of 1 it would signal every process it may,
    // with -1 it would go to process 1, and with the test's own group it would end the test
    // program.
    ASSERT_GT(group, 1);
    ASSERT_NE(group, getpgrp());
    const std::string run = harness.Backend().Engine()->RunFolder();

    // A negative number signals the whole group, and SIGKILL cannot be caught, so chromium gets no
    // chance to tidy up. Whatever disappears afterwards was removed by this side.
    ASSERT_EQ(kill(-group, SIGKILL), 0);
    ASSERT_TRUE(harness.RunUntil([&] { return client->Saw(id, "before close"); }, kBoundMs));
    // A browser that ends with its engine is not asked whether it may close; the client only hears
    // that it is closing.
    EXPECT_FALSE(client->Saw(id, "do close"));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindow(host));  // the program's own window stays
    EXPECT_FALSE(browser->HasDocument());
    CefWindowInfo info;
    info.SetAsChild(host, RECT{0, 0, 100, 100});
    // The crash does not bring a new engine by itself: creation is refused until the shutdown and
    // the new start below.
    EXPECT_FALSE(
        CefBrowserHost::CreateBrowser(info, client, "about:blank", CefBrowserSettings(), nullptr));
    EXPECT_TRUE(harness.RunUntil([&] { return ProcessesInGroup(group).empty(); }, 5000));
    EXPECT_TRUE(harness.RunUntil([&] { return !std::filesystem::exists(run); }, kBoundMs));

    // The way back is a whole round: shutdown, settings prepared anew, and a start with the same
    // application object.
    cef_shutdown();
    settings = harness.Prepare();
    ASSERT_TRUE(cef_initialize(CefMainArgs(), settings, app, nullptr))
        << harness.Backend().StartError();
    EXPECT_NE(Group(), group);
    auto again = Open("/again", TestPage::Titled("Again"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->HasDocument());
}

// Without chromium, or with one that does not start, the start fails and leaves nothing:
// no engine, no reference to the application, no temporary profile.
TEST(ChromiumBackendStart, FailsCleanlyWhenChromiumIsMissingOrEndsAtOnce) {
    chromium::testing::TempDir dir;
    // Temporary files of the start go to this folder, so the emptiness check at the end of the
    // loop sees what a failed start leaves.
    ASSERT_EQ(setenv("TMPDIR", dir.Path().c_str(), 1), 0);
    // The first path does not exist, so nothing can be run. The second does run, but exits at once
    // without having served anything.
    for (const std::string& executable : {dir.Path() + "/none", std::string("/bin/false")}) {
        SCOPED_TRACE(executable);
        ASSERT_EQ(setenv("LUMENO_CHROMIUM", executable.c_str(), 1), 0);
        // Each case gets a backend of its own, so an error text left by the first cannot pass for
        // the second's.
        auto backend = std::make_shared<chromium::ChromiumBackend>();
        Engine::UseBackend(backend);
        CefSettings settings;
        settings.command_line_args_disabled = true;
        CefRefPtr<TestApp> app = new TestApp;
        EXPECT_FALSE(cef_initialize(CefMainArgs(), settings, app, nullptr));
        EXPECT_FALSE(backend->StartError().empty());
        EXPECT_EQ(Engine::Backend(), nullptr);
        EXPECT_EQ(backend->Engine(), nullptr);
        // The one reference left is the test's own, so the failed start has given up those it
        // took.
        EXPECT_TRUE(app->HasOneRef());
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
    // The environment belongs to the process: left set, these would send later tests to /bin/false
    // and to a folder that is deleted.
    unsetenv("LUMENO_CHROMIUM");
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace lumeno::cef::test
