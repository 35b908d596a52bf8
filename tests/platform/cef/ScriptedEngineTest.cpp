// The scripted engine's own behaviour: exact timing on the virtual clock, and the records
// and actions its tests rely on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestClient.h"
#include "cef/Engine.h"
#include "cef/scripted/ScriptedEngine.h"
#include "win32/Windows.h"
#include "win32/base/RunLoop.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace lumeno::cef::test {
namespace {

using scripted::PageAction;
using scripted::ScriptedBrowser;
using scripted::ScriptedEngine;
using scripted::ScriptedPage;
using scripted::ScriptValue;
using ::testing::ElementsAre;
using win32::Clock;
using win32::RunLoop;
using win32::TimeMs;
using Kind = ScriptedBrowser::NavigationKind;

// loadedAfterMs counts from the arrival of the document, not from the start of the navigation.
// With the defaults the document is there after 10 ms and loading ends after 10 + 10 = 20 ms.
ScriptedPage Page(std::u16string title, TimeMs documentAfterMs = 10, TimeMs loadedAfterMs = 10) {
    ScriptedPage page;
    page.title = std::move(title);
    page.documentAfterMs = documentAfterMs;
    page.loadedAfterMs = loadedAfterMs;
    return page;
}

// The name has to match the native function that TestApp's bridge source declares, or the call
// would not reach BridgeHandler. The arguments have the shape of Vamoro.jsPacket(str, callback).
PageAction JsPacket(std::u16string text) {
    return PageAction::CallNative(u"jsPacket",
                                  {ScriptValue::String(std::move(text)), ScriptValue::Function()});
}

class ScriptedEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to precede cef_initialize, so that the initialization already goes to this test's
        // engine.
        Engine::UseBackend(engine);
        CefSettings settings;
        settings.command_line_args_disabled = true;
        ASSERT_TRUE(cef_initialize(CefMainArgs(), settings, app, nullptr));
        WNDCLASSW host{};
        host.lpfnWndProc = &DefWindowProcW;
        host.lpszClassName = u"ScriptedTestHost";
        WNDCLASSW known{};
        // Nothing here unregisters the class, so a later test in the same process may find it
        // present, and registering a name twice fails.
        if (!GetClassInfoW(nullptr, host.lpszClassName, &known)) RegisterClassW(&host);
        this->host = CreateWindowExW(0, host.lpszClassName, u"", WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                     600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(this->host);
    }
    void TearDown() override {
        // Shutdown makes no OnBeforeClose call, so the client's map would go on holding the
        // browsers. It is emptied by hand once the engine has let go of them, and the desktop is
        // cleared last.
        cef_shutdown();
        client->browsers.clear();
        desktop.Reset();
        desktop.RunUntilIdle();
    }

    // A child browser whose creation has completed (its navigation just started).
    CefRefPtr<ScriptedBrowser> Create(const std::u16string& url) {
        CefWindowInfo info;
        info.SetAsChild(host, RECT{10, 20, 410, 320});
        CefBrowserSettings settings;
        settings.default_encoding = "UTF-8";
        EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, client, url, settings, nullptr));
        // Creation finishes in a task of the loop. Running until idle does that work without
        // moving the clock, so a page due after 10 ms has still not arrived when Create returns.
        desktop.RunUntilIdle();
        // The newest identifier is the browser just made. The result is null if the client was
        // never told of a creation.
        return client->created.empty() ? nullptr : engine->FindBrowser(client->created.back());
    }

    RunLoop& loop = RunLoop::Current();
    win32::DesktopControl desktop;
    HWND host = nullptr;
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    CefRefPtr<TestApp> app = new TestApp;
    // The fixture keeps its own reference, so the records can still be read after the engine has
    // released the client.
    CefRefPtr<TestClient> client = new TestClient;
    win32::ScopedVirtualClock clock{1000};
};

TEST_F(ScriptedEngineTest, PageArrivesAndLoadsAtItsTimesOnTheClock) {
    // Document at 30 ms, end of loading 50 ms later at 80 ms. The steps below stop one millisecond
    // short of each: 29 + 1 = 30, then 49 + 1 = 80.
    engine->AddPage(u"http://a/", Page(u"A", 30, 50));
    const auto browser = Create(u"http://a/");
    ASSERT_TRUE(browser);
    // The rectangle in Create runs from x 10 to 410, and the window info keeps the width, 400.
    EXPECT_EQ(browser->WindowInfo().width, 400);
    EXPECT_EQ(browser->Settings().default_encoding, "UTF-8");
    EXPECT_TRUE(browser->IsLoading());
    EXPECT_FALSE(browser->HasDocument());
    // The main frame has the address of the document it shows, not of the one on its way, so it is
    // empty until the page arrives.
    EXPECT_TRUE(browser->GetMainFrame()->GetURL().empty());

    desktop.AdvanceBy(29);
    EXPECT_FALSE(browser->HasDocument());
    desktop.AdvanceBy(1);
    EXPECT_TRUE(browser->HasDocument());
    EXPECT_EQ(browser->GetMainFrame()->GetURL(), u"http://a/");
    EXPECT_THAT(client->titles[browser->GetIdentifier()], ElementsAre("A"));
    desktop.AdvanceBy(49);
    EXPECT_TRUE(browser->IsLoading());
    desktop.AdvanceBy(1);
    EXPECT_FALSE(browser->IsLoading());
}

TEST_F(ScriptedEngineTest, ThePagesViewShowsItsAddressAndTitle) {
    engine->AddPage(u"http://a/", Page(u"첫 페이지"));
    engine->AddPage(u"http://b/", Page(u"둘째 페이지"));
    // A child of a hidden window is not visible, so without this the view would be missing from
    // the desktop's picture.
    ShowWindow(host, SW_SHOW);
    const auto browser = Create(u"http://a/");
    ASSERT_TRUE(browser);
    // The view, at client (10, 20) of the host, is white until the page arrives.
    const HWND view = GetWindow(browser->GetHost()->GetWindowHandle(), GW_CHILD);
    RECT r{};
    GetWindowRect(view, &r);
    // Copies the view's top 60 rows from a picture of the whole screen, taken afresh at each call,
    // so that two moments can be compared.
    auto picture = [&] {
        std::vector<std::uint32_t> rows;
        const auto screen = desktop.Picture();
        for (int y = r.top; y < r.top + 60; ++y) {
            for (int x = r.left; x < r.right; ++x) rows.push_back(screen.At(x, y));
        }
        return rows;
    };
    // Counts the pixels that are not white; zero means nothing has been drawn yet.
    auto inked = [](const std::vector<std::uint32_t>& rows) {
        return std::count_if(rows.begin(), rows.end(),
                             [](std::uint32_t p) { return p != 0xFFFFFF; });
    };
    EXPECT_EQ(inked(picture()), 0);
    // 30 ms is past the 20 ms a default page needs to load.
    desktop.AdvanceBy(30);
    const auto first = picture();
    EXPECT_GT(inked(first), 100);
    browser->GetMainFrame()->LoadURL(u"http://b/");
    desktop.AdvanceBy(30);
    // The two pages differ only in address and title, so the picture can change only if the view
    // draws them anew.
    EXPECT_NE(picture(), first);
}

TEST_F(ScriptedEngineTest, TheDesktopsMouseAndKeyboardOnThePagesViewReachItsHost) {
    engine->AddPage(u"http://a/", Page(u"A"));
    ShowWindow(host, SW_SHOW);
    const auto browser = Create(u"http://a/");
    ASSERT_TRUE(browser);
    desktop.AdvanceBy(30);
    const HWND view = GetWindow(browser->GetHost()->GetWindowHandle(), GW_CHILD);
    // Given in the view's own coordinates and converted for the driver, which works in screen
    // coordinates. The input records come back in view coordinates, hence 25,35 in the expected
    // texts.
    POINT at{25, 35};
    ClientToScreen(view, &at);
    desktop.Click(win32::MouseButton::Left, at);
    desktop.Click(win32::MouseButton::Right, at);
    desktop.KeyDown(VK_RETURN);
    desktop.KeyUp(VK_RETURN);
    // The second character lies outside the 16-bit range, so it arrives as two character events,
    // one for each half of its surrogate pair.
    desktop.TypeText(u"한😀");
    desktop.Wheel(at, -WHEEL_DELTA);
    desktop.RunUntilIdle();
    EXPECT_EQ(GetFocus(), view);  // the press gave the view the keyboard
    // Both buttons are up again, so no window may be left holding the mouse.
    EXPECT_EQ(GetCapture(), nullptr);

    using Kind = ScriptedBrowser::Input::Kind;
    std::vector<std::string> given;
    // Each input becomes one short text, so that a single comparison checks the kinds, the values
    // and their order. Mouse texts end in @x,y/modifiers; key texts read type:key code/character.
    for (const ScriptedBrowser::Input& input : browser->InputGiven()) {
        const std::string at = "@" + std::to_string(input.mouse.x) + "," +
                               std::to_string(input.mouse.y) + "/" +
                               std::to_string(input.mouse.modifiers);
        switch (input.kind) {
            case Kind::MouseMove:
                given.push_back("move" + at);
                break;
            case Kind::MouseClick:
                given.push_back(std::string(input.mouseUp ? "up" : "down") +
                                std::to_string(input.button) + "x" +
                                std::to_string(input.clickCount) + at);
                break;
            case Kind::MouseWheel:
                given.push_back("wheel" + std::to_string(input.deltaY) + at);
                break;
            case Kind::Key:
                given.push_back("key" + std::to_string(input.key.type) + ":" +
                                std::to_string(input.key.windows_key_code) + "/" +
                                std::to_string(input.key.character));
                break;
        }
    }
    // The modifiers show the button held at that moment: 16 during the left press, 64 during the
    // right, 0 once released. Typed text gives character events only, with no key going down or
    // up: 54620 is the Hangul syllable, 55357 and 56832 are the two halves of the emoji.
    EXPECT_THAT(given, ElementsAre("move@25,35/0", "down0x1@25,35/16", "up0x1@25,35/0",
                                   "move@25,35/0", "down2x1@25,35/64", "up2x1@25,35/0", "key0:13/0",
                                   "key3:13/13",  // Enter and its character
                                   "key2:13/0", "key3:54620/54620", "key3:55357/55357",
                                   "key3:56832/56832", "wheel-120@25,35/0"));
}

TEST_F(ScriptedEngineTest, MissingDocumentIsFetchedAgainByReloadingWithoutCache) {
    // With kNever the document does not come however long the test waits, so the 5000 ms below
    // stand for any delay.
    engine->AddPage(u"http://a/", Page(u"A", ScriptedPage::kNever));
    const auto browser = Create(u"http://a/");
    desktop.AdvanceBy(5000);
    EXPECT_FALSE(browser->HasDocument());
    EXPECT_TRUE(browser->IsLoading());

    // Adding a page under an address already in use replaces it. The navigation under way keeps
    // waiting; only a new one finds the new page.
    engine->AddPage(u"http://a/", Page(u"A"));
    browser->ReloadIgnoreCache();
    // 10 ms for the document and 10 ms to finish loading, exactly the default page's 20 ms.
    desktop.AdvanceBy(20);
    EXPECT_TRUE(browser->HasDocument());
    EXPECT_FALSE(browser->IsLoading());
    ASSERT_EQ(browser->Navigations().size(), 2u);
    EXPECT_EQ(browser->Navigations()[0].kind, Kind::Load);
    EXPECT_EQ(browser->Navigations()[1].kind, Kind::ReloadIgnoringCache);
    // The reload goes to the address that was asked for, although no document had ever arrived
    // from it.
    EXPECT_EQ(browser->Navigations()[1].url, u"http://a/");
}

TEST_F(ScriptedEngineTest, NewNavigationCancelsTheOneUnderWay) {
    auto slow = Page(u"Slow", 100);
    slow.onLoad.push_back(JsPacket(u"never"));
    engine->AddPage(u"http://slow/", slow);
    engine->AddPage(u"http://fast/", Page(u"Fast"));
    const auto browser = Create(u"http://slow/");
    // Halfway to the slow page's document at 100 ms. The fast page is loaded 20 ms after the
    // switch, and the 500 ms that follow go well past the moment the slow one would have arrived.
    desktop.AdvanceBy(50);
    browser->GetMainFrame()->LoadURL(u"http://fast/");
    desktop.AdvanceBy(500);
    EXPECT_THAT(client->titles[browser->GetIdentifier()], ElementsAre("Fast"));
    // The slow page's onLoad action belongs to the cancelled navigation and must not run later.
    EXPECT_TRUE(browser->NativeCalls().empty());
    EXPECT_EQ(browser->GetMainFrame()->GetURL(), u"http://fast/");
}

TEST_F(ScriptedEngineTest, UnknownAddressShowsAnEmptyPageTitledByTheAddress) {
    const auto browser = Create(u"http://nowhere/x");
    desktop.AdvanceBy(100);
    EXPECT_TRUE(browser->HasDocument());
    EXPECT_FALSE(browser->IsLoading());
    EXPECT_EQ(browser->Title(), u"http://nowhere/x");
}

TEST_F(ScriptedEngineTest, ReloadReportsTheTitleOnlyWhenItChanged) {
    engine->AddPage(u"http://a/", Page(u"A"));
    const auto browser = Create(u"http://a/");
    desktop.AdvanceBy(100);
    browser->Reload();
    desktop.AdvanceBy(100);
    engine->AddPage(u"http://a/", Page(u"A2"));
    browser->Reload();
    desktop.AdvanceBy(100);
    browser->GetMainFrame()->LoadURL(u"http://a/");
    desktop.AdvanceBy(100);
    // Four loads give three reports: A for the first, nothing for the reload with the same title,
    // A2 for the reload that changed it, and A2 again because LoadURL reports the title even when
    // it is the same.
    EXPECT_THAT(client->titles[browser->GetIdentifier()], ElementsAre("A", "A2", "A2"));
}

TEST_F(ScriptedEngineTest, ScriptsAreRecordedWithTheirFrameAddressAndLine) {
    auto page = Page(u"Outer");
    page.frames = {u"http://inner/"};
    engine->AddPage(u"http://outer/", page);
    const auto browser = Create(u"http://outer/");
    // Runs before the document has arrived. The script is still recorded, with an empty frame
    // address, as scripts[0] below shows.
    browser->GetMainFrame()->ExecuteJavaScript(u"early()", u"http://outer/", 0);
    desktop.AdvanceBy(100);
    // The main frame comes first, then the page's iframes.
    const auto frames = browser->Frames();
    ASSERT_EQ(frames.size(), 2u);
    frames[0]->ExecuteJavaScript(u"JSRecv(\"x\")", frames[0]->GetURL(), 0);
    // The start line is passed through as given; 7 shows that it is not simply left at zero.
    frames[1]->ExecuteJavaScript(u"inner()", u"http://inner/", 7);

    const auto& scripts = browser->ExecutedScripts();
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[0].frameUrl, u"");
    EXPECT_EQ(scripts[1].frameUrl, u"http://outer/");
    EXPECT_EQ(scripts[1].code, u"JSRecv(\"x\")");
    EXPECT_EQ(scripts[1].scriptUrl, u"http://outer/");
    EXPECT_EQ(scripts[1].startLine, 0);
    EXPECT_EQ(scripts[2].frameUrl, u"http://inner/");
    EXPECT_EQ(scripts[2].startLine, 7);
}

TEST_F(ScriptedEngineTest, IframeNavigatesOnItsOwnAndRunsTheNewPage) {
    auto outer = Page(u"Outer");
    outer.frames = {u"http://inner/"};
    engine->AddPage(u"http://outer/", outer);
    auto next = Page(u"Next", 10, 20);
    next.onLoad.push_back(JsPacket(u"next"));
    engine->AddPage(u"http://next/", next);
    const auto browser = Create(u"http://outer/");
    desktop.AdvanceBy(100);
    const auto frame = browser->Frames().at(1);
    frame->LoadURL(u"http://next/");
    // The iframe takes its new address only when the page has finished loading, at 10 + 20 = 30
    // ms. The main frame differs: it changes address as soon as the document arrives.
    desktop.AdvanceBy(29);
    EXPECT_EQ(frame->GetURL(), u"http://inner/");
    desktop.AdvanceBy(1);
    EXPECT_EQ(frame->GetURL(), u"http://next/");
    EXPECT_EQ(browser->GetMainFrame()->GetURL(), u"http://outer/");
    // The new page's onLoad action has run by the same 30 ms, and in the iframe, as the recorded
    // frame address shows.
    ASSERT_EQ(app->bridge->calls.size(), 1u);
    EXPECT_EQ(app->bridge->calls[0].frameUrl, "http://next/");
}

TEST_F(ScriptedEngineTest, TestMakesAFrameActByItsAddress) {
    auto outer = Page(u"Outer");
    outer.frames = {u"http://inner/"};
    engine->AddPage(u"http://outer/", outer);
    const auto browser = Create(u"http://outer/");
    desktop.AdvanceBy(100);
    browser->Run(JsPacket(u"in frame"), u"http://inner/");
    // No frame has this address, so the action is dropped without an error, leaving two calls out
    // of three.
    browser->Run(JsPacket(u"nowhere"), u"http://missing/");
    // Without an address the action runs in the main frame.
    browser->Run(JsPacket(u"in page"));
    desktop.RunUntilIdle();
    ASSERT_EQ(app->bridge->calls.size(), 2u);
    EXPECT_EQ(app->bridge->calls[0].frameUrl, "http://inner/");
    EXPECT_EQ(app->bridge->calls[1].frameUrl, "http://outer/");
    // Each bridge call also reached the client as a process message, so the count matches the two
    // calls above.
    EXPECT_EQ(client->messages.size(), 2u);
}

// Answers by its first argument: "throw" sets an exception, "decline" sets a return value but
// reports the call as not handled, and other text is returned as it came. At least one argument is
// required, since at(0) throws on an empty list.
class AnsweringHandler : public CefV8Handler, public CefRefCounted {
public:
    bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>& retval, CefString& exception) override {
        // Overwritten by each call, so it tells of the latest one only.
        sawContext = CefV8Context::GetCurrentContext() != nullptr;
        if (arguments.at(0)->GetStringValue() == "throw") {
            exception = "refused";
        } else {
            retval = arguments.at(0);
        }
        return arguments.at(0)->GetStringValue() != "decline";
    }
    bool sawContext = false;
};

TEST_F(ScriptedEngineTest, NativeCallsRecordWhatTheHandlerAnswered) {
    CefRefPtr<AnsweringHandler> handler = new AnsweringHandler;
    // The declared name is what connects a page's call to this handler: "answer" reaches it,
    // "undeclared" below does not.
    ASSERT_TRUE(cef_register_extension("v8/answer", "native function answer();", handler));
    const auto browser = Create(u"http://a/");
    desktop.AdvanceBy(100);
    for (const char16_t* text : {u"value", u"throw", u"decline"}) {
        browser->Run(PageAction::CallNative(u"answer", {ScriptValue::String(text)}));
    }
    browser->Run(PageAction::CallNative(u"undeclared", {}));
    desktop.RunUntilIdle();

    EXPECT_TRUE(handler->sawContext);
    // A context is current only while a native call runs, so there is none out here.
    EXPECT_FALSE(CefV8Context::GetCurrentContext());
    const auto& calls = browser->NativeCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].handled);
    EXPECT_TRUE(calls[0].returnedValue);
    EXPECT_EQ(calls[1].exception, u"refused");
    // An exception takes the place of a result; the handler left retval unset on this path.
    EXPECT_FALSE(calls[1].returnedValue);
    // The handler set retval here too, but returned false, and it is the return value that decides
    // whether the call counts as handled.
    EXPECT_FALSE(calls[2].handled);
    EXPECT_EQ(calls[3].function, u"undeclared");
    // The call is still recorded, with its function name and frame, although no handler was there
    // to take it.
    EXPECT_FALSE(calls[3].reachedHandler);
    EXPECT_EQ(calls[3].frameUrl, u"http://a/");
}

TEST_F(ScriptedEngineTest, ProcessMessageArrivesLaterAsACopy) {
    const auto browser = Create(u"http://a/");
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("jsPacket");
    message->GetArgumentList()->SetString(0, "original");
    EXPECT_TRUE(browser->SendProcessMessage(PID_BROWSER, message));
    // Only a message to the browser process, where the client lives, is accepted here. The refused
    // one and the null one return false and must not show up in the client's records.
    EXPECT_FALSE(browser->SendProcessMessage(PID_RENDERER, message));
    EXPECT_FALSE(browser->SendProcessMessage(PID_BROWSER, nullptr));
    // The arguments are copied when the message is sent, so this change comes too late to be seen.
    message->GetArgumentList()->SetString(0, "changed");
    // SendProcessMessage does not call the client from within itself; delivery waits for the loop.
    EXPECT_TRUE(client->messages.empty());
    desktop.RunUntilIdle();
    ASSERT_EQ(client->messages.size(), 1u);
    EXPECT_THAT(client->messages[0].arguments, ElementsAre("original"));
}

TEST_F(ScriptedEngineTest, EngineWorkRunsFromTheRunLoopOrFromMessageLoopWork) {
    CefWindowInfo info;
    info.SetAsChild(host, RECT{0, 0, 10, 10});
    // Create would run the loop and finish the work, so the browser is requested directly to leave
    // it pending.
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client, u"http://a/", {}, nullptr));
    // -1 means that nothing is waiting in the loop.
    EXPECT_NE(loop.NextDueTime(), -1);  // the loop would wake for it
    cef_do_message_loop_work();
    EXPECT_EQ(client->created.size(), 1u);

    // Time passes without the loop running its tasks: the program's own loop work still
    // finds what is due.
    Clock::AdvanceVirtual(100);
    cef_do_message_loop_work();
    EXPECT_TRUE(client->Browser()->HasDocument());
}

TEST_F(ScriptedEngineTest, PopupKnowsItsOpenerAndGetsTheProposedWindow) {
    auto opener = Page(u"Opener");
    // Runs when the opener has loaded, at 20 ms, so the second browser exists well before the 100
    // ms are over.
    opener.onLoad.push_back(PageAction::OpenWindow(u"http://popup/", u"side"));
    engine->AddPage(u"http://opener/", opener);
    const auto browser = Create(u"http://opener/");
    desktop.AdvanceBy(100);
    ASSERT_EQ(client->created.size(), 2u);
    const auto popup = engine->FindBrowser(client->created[1]);
    EXPECT_EQ(popup->OpenerIdentifier(), browser->GetIdentifier());
    // 0 stands for no opener, which is the case for a browser the program created itself.
    EXPECT_EQ(browser->OpenerIdentifier(), 0);
    // TestClient leaves the window info alone in OnBeforePopup, so these are the values the engine
    // proposed.
    EXPECT_EQ(popup->WindowInfo().style, 0x16CF0000u);
    EXPECT_EQ(popup->WindowInfo().parent_window, nullptr);
    EXPECT_EQ(popup->WindowInfo().x, static_cast<int>(0x80000000));
    EXPECT_EQ(client->popups.at(0).targetName, "side");
}

TEST_F(ScriptedEngineTest, TheContextMenuIsADesktopMenuWhoseEngineItemRunsUnlessTheHandlerTookIt) {
    const auto browser = Create(u"http://a/");
    desktop.AdvanceBy(100);
    // Two rounds of two menus. In each the first menu is dismissed and the second has Reload
    // chosen, so only menus[1] reaches the engine's own reload: in the second round the handler
    // takes the command.
    for (bool handled : {false, true}) {
        client->handleMenuCommands = handled;
        // A choice the menu does not have dismisses it; then the engine's own item.
        desktop.ChooseMenuItem(4242);
        browser->Run(PageAction::ContextMenu());
        desktop.AdvanceBy(100);
        desktop.ChooseMenuItem(ScriptedBrowser::kReloadCommand);
        browser->Run(PageAction::ContextMenu());
        desktop.AdvanceBy(100);
        EXPECT_FALSE(browser->ShownContextMenu());
    }
    const auto menus = desktop.PopupMenus();
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(menus[0].owner, browser->GetHost()->GetWindowHandle());
    ASSERT_EQ(menus[0].items.size(), 1u);
    EXPECT_EQ(menus[0].items[0].id, static_cast<UINT_PTR>(ScriptedBrowser::kReloadCommand));
    EXPECT_EQ(menus[0].items[0].text, u"Reload");
    // A dismissed menu reports 0 as its choice.
    EXPECT_EQ(menus[0].chosen, 0u);
    EXPECT_EQ(menus[1].chosen, static_cast<UINT>(ScriptedBrowser::kReloadCommand));
    EXPECT_FALSE(menus[1].open);
    // The first load and one reload. A command that ran in spite of the handler would add a third.
    ASSERT_EQ(browser->Navigations().size(), 2u);
    EXPECT_EQ(browser->Navigations()[1].kind, Kind::Reload);
}

TEST_F(ScriptedEngineTest, AMenuChoiceMadeAfterTheDocumentChangedIsDropped) {
    const auto browser = Create(u"http://a/");
    desktop.AdvanceBy(100);
    // The choice is made 50 ms after the menu opens, while the navigation posted below starts at
    // 10 ms, so the menu outlives the document it was opened on.
    desktop.ChooseMenuItem(ScriptedBrowser::kReloadCommand, 50);
    RunLoop::Current().PostDelayedTask(10, [&] { browser->GetMainFrame()->LoadURL(u"http://b/"); });
    browser->Run(PageAction::ContextMenu());
    desktop.AdvanceBy(200);
    // The first load and the LoadURL. Had the late choice been obeyed, a Reload would follow as a
    // third.
    ASSERT_EQ(browser->Navigations().size(), 2u);
    EXPECT_EQ(browser->Navigations()[1].kind, Kind::Load);
    EXPECT_FALSE(browser->ShownContextMenu());
}

TEST_F(ScriptedEngineTest, ClosingAPageClosesItsDeveloperToolsFirst) {
    const auto browser = Create(u"http://a/");
    CefWindowInfo info;
    info.SetAsPopup(nullptr, "DevTools");
    browser->ShowDevTools(info, client, {}, {});
    browser->ShowDevTools(info, client, {}, {});  // already open: nothing new
    desktop.AdvanceBy(100);
    // The page and one tools browser: the second ShowDevTools call made none.
    ASSERT_EQ(client->created.size(), 2u);
    const int tools = client->created[1];
    EXPECT_EQ(browser->DevToolsIdentifier(), tools);
    EXPECT_EQ(engine->FindBrowser(tools)->WindowInfo().window_name, "DevTools");

    browser->CloseBrowser(false);
    desktop.RunUntilIdle();
    std::vector<std::string> closes;
    // The log holds the events of both browsers in one sequence, so the order between them can be
    // read from it.
    for (const auto& [id, what] : client->log) {
        if (what == "before close") closes.push_back(std::to_string(id));
    }
    EXPECT_THAT(closes,
                ElementsAre(std::to_string(tools), std::to_string(browser->GetIdentifier())));
    // The identifier goes back to 0 once the tools are gone.
    EXPECT_EQ(browser->DevToolsIdentifier(), 0);
}

TEST_F(ScriptedEngineTest, BrowserWhoseWindowCannotBeMadeNeverOpens) {
    CefWindowInfo orphan;
    // Windows refuses to create a child window without a parent, so making the browser's window
    // has to fail.
    orphan.SetAsChild(nullptr, RECT{0, 0, 10, 10});
    // Returns true all the same: the request is accepted now and the window is made later, so the
    // caller does not learn of the failure from the result.
    EXPECT_TRUE(CefBrowserHost::CreateBrowser(orphan, client, u"http://a/", {}, nullptr));
    desktop.AdvanceBy(100);
    EXPECT_TRUE(client->log.empty());
    EXPECT_TRUE(engine->Browsers().empty());
    // Only the fixture's reference is left, so the browser that failed did not keep its client.
    EXPECT_TRUE(client->HasOneRef());
}

TEST_F(ScriptedEngineTest, ShutdownDropsBrowsersWithoutCallsAndLetsGoOfClients) {
    const auto browser = Create(u"http://a/");
    desktop.AdvanceBy(100);
    const HWND window = browser->GetWindowHandle();
    // TearDown shuts down once more after this test, so a second call has to be harmless.
    cef_shutdown();
    // No loop has run since the shutdown, so the window must be destroyed within the call itself.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(client->Saw(browser->GetIdentifier(), "before close"));
    EXPECT_TRUE(engine->Browsers().empty());

    // What the program still holds answers harmlessly.
    browser->GetMainFrame()->LoadURL(u"http://b/");
    browser->GetMainFrame()->ExecuteJavaScript(u"x()", u"", 0);
    browser->CloseBrowser(true);
    EXPECT_FALSE(browser->SendProcessMessage(PID_BROWSER, CefProcessMessage::Create("m")));
    EXPECT_FALSE(browser->HasDocument());
    EXPECT_EQ(browser->GetClient(), nullptr);
    client->browsers.clear();
    // The test still holds the browser here, so a single reference also shows that a browser gives
    // up its client at shutdown.
    EXPECT_TRUE(client->HasOneRef());
}

TEST_F(ScriptedEngineTest, LoopQuitsAndCookieFlushesAreCounted) {
    // No message loop is running in this test; the engine just counts the request.
    cef_quit_message_loop();
    CefCookieManager::GetGlobalManager(nullptr)->FlushStore(nullptr);
    EXPECT_EQ(engine->QuitRequests(), 1);
    EXPECT_EQ(engine->CookieFlushes(), 1);
}

}  // namespace
}  // namespace lumeno::cef::test
