// The engine's behaviour as the program relies on it, the same on every backend. Each
// backend joins with its harness: INSTANTIATE_TEST_SUITE_P(<Name>, EngineConformance,
// ::testing::Values(HarnessFactory{<name>, <maker>})).
#include "EngineConformanceTest.h"

#include <gmock/gmock.h>

#include "win32/Windows.h"

namespace lumeno::cef::test {

using ::testing::ElementsAre;

namespace {

constexpr const char16_t* kHostClass = u"EngineTestHost";

// The window class outlives each host window, so the first test registers it and later ones in the
// same process find it and go straight to creating the window.
HWND MakeHost() {
    WNDCLASSW known{};
    if (!GetClassInfoW(nullptr, kHostClass, &known)) {
        WNDCLASSW host{};
        host.lpfnWndProc = &DefWindowProcW;
        host.lpszClassName = kHostClass;
        RegisterClassW(&host);
    }
    return CreateWindowExW(0, kHostClass, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 640,
                           480, nullptr, nullptr, nullptr, nullptr);
}

RECT ClientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Looks at the style, not at GetParent, because GetParent also returns the owner of an owned popup
// and would make such a window look like a child.
bool IsTopLevel(HWND window) { return !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD); }

}  // namespace

// The skip comes before the backend is prepared or the engine started. It leaves SetUp at once and
// the test body does not run, but TearDown still does, with no engine running and `host` null.
void EngineConformance::SetUp() {
    harness = GetParam().make();
    if (const std::string why = harness->Unavailable(); !why.empty()) GTEST_SKIP() << why;
    const CefSettings settings = harness->Prepare();
    ASSERT_TRUE(cef_initialize(CefMainArgs(), settings, app, nullptr));
    host = MakeHost();
    ASSERT_TRUE(host);
}

// The engine stops while the client still holds its browsers, then those references go, then the
// window they were children of. The harness goes last because it readied the backend the engine
// ran on.
void EngineConformance::TearDown() {
    cef_shutdown();
    client->browsers.clear();
    // Some tests end with the host already destroyed, by closing a child browser or by calling
    // DestroyWindow themselves.
    if (IsWindow(host)) DestroyWindow(host);
    harness.reset();
}

CefRefPtr<CefBrowser> EngineConformance::Open(const std::u16string& url, CefRefPtr<TestClient> to) {
    if (!to) to = client;
    CefWindowInfo info;
    info.SetAsChild(host, RECT{0, 0, 400, 300});
    // Creation is reported only once the engine runs, so the count taken here marks where the new
    // id will appear. With one browser already reported, `before` is 1 and the new one is
    // created[1], even if its page opens a popup during the same wait.
    const std::size_t before = to->created.size();
    EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, to, url, CefBrowserSettings(), nullptr));
    if (!harness->RunUntil([&] { return to->created.size() > before; }, kBoundMs)) return nullptr;
    return to->Browser(to->created[before]);
}

// A new browser may have no document yet, so both conditions are needed. After a reload the old
// document still counts, and the wait then rests on IsLoading alone, which the reload test checks
// is true at once.
bool EngineConformance::Loaded(const CefRefPtr<CefBrowser>& browser) {
    return harness->RunUntil([&] { return browser->HasDocument() && !browser->IsLoading(); },
                             kBoundMs);
}

TEST_P(EngineConformance, CreationIsReportedLaterToTheClient) {
    const auto url = harness->Serve("/a", TestPage::Titled("Alpha"));
    CefWindowInfo info;
    info.SetAsChild(host, RECT{0, 0, 400, 300});
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client, url, CefBrowserSettings(), nullptr));
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client, url, CefBrowserSettings(), nullptr));
    // Must be checked before the engine runs again: both requests were accepted, yet no report may
    // arrive from inside CreateBrowser.
    EXPECT_TRUE(client->created.empty());

    ASSERT_TRUE(harness->RunUntil([&] { return client->created.size() == 2; }, kBoundMs));
    const auto first = client->Browser(client->created[0]);
    const auto second = client->Browser(client->created[1]);
    EXPECT_NE(first->GetIdentifier(), 0);
    EXPECT_NE(first->GetIdentifier(), second->GetIdentifier());
    EXPECT_FALSE(first->IsPopup());
    EXPECT_EQ(first->GetHost()->GetBrowser(), first);
    EXPECT_EQ(first->GetHost()->GetClient(), CefRefPtr<CefClient>(client));
    EXPECT_EQ(client->EventsOf(first->GetIdentifier()).front(), "created");
    EXPECT_TRUE(client->loadingWhenCreated[first->GetIdentifier()]);  // its page is on its way

    // Each has its own child window in the host, with the page's view as its first child.
    const HWND window = first->GetHost()->GetWindowHandle();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_NE(window, second->GetHost()->GetWindowHandle());
    EXPECT_EQ(GetParent(window), host);
    EXPECT_TRUE(SameRect(ClientOf(window), RECT{0, 0, 400, 300}));
    const HWND page = GetWindow(window, GW_CHILD);
    ASSERT_TRUE(page);
    EXPECT_TRUE(SameRect(ClientOf(page), ClientOf(window)));
}

TEST_P(EngineConformance, PageViewFollowsTheBrowserWindowsSize) {
    const auto browser = Open(harness->Serve("/a", TestPage::Titled("Alpha")));
    ASSERT_TRUE(browser);
    const HWND window = browser->GetHost()->GetWindowHandle();
    browser->GetHost()->NotifyMoveOrResizeStarted();
    // The engine gets no time between the resize and the check, so the page view has to follow
    // within this call. The move to (1, 1) does not show in the result, since a client rectangle
    // starts at (0, 0): 300 by 200 gives {0, 0, 300, 200}.
    SetWindowPos(window, nullptr, 1, 1, 300, 200, SWP_NOZORDER);
    EXPECT_TRUE(SameRect(ClientOf(GetWindow(window, GW_CHILD)), RECT{0, 0, 300, 200}));
}

TEST_P(EngineConformance, PagesLoadShowTheirAddressAndReportTheirTitles) {
    const auto alpha = harness->Serve("/alpha", TestPage::Titled("Alpha"));
    const auto beta =
        harness->Serve("/beta", TestPage::Titled("Beta").OnLoad(TestStep::SetTitle("Beta later")));
    const auto browser = Open(alpha);
    ASSERT_TRUE(browser);
    ASSERT_TRUE(Loaded(browser));
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString16(), alpha);

    browser->GetMainFrame()->LoadURL(beta);
    // "Beta later" is set by the page after loading, so it is the last title expected. Once it is
    // seen, the list below can be compared whole, and an extra or repeated title would fail it.
    ASSERT_TRUE(harness->RunUntil(
        [&] { return client->Saw(browser->GetIdentifier(), "title Beta later"); }, kBoundMs));
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString16(), beta);
    EXPECT_THAT(client->titles[browser->GetIdentifier()],
                ElementsAre("Alpha", "Beta", "Beta later"));
}

TEST_P(EngineConformance, LoadingLastsUntilThePageHasLoadedAndAgainOnReload) {
    const auto endless = harness->Serve("/endless", TestPage::Titled("Endless").KeepingLoading());
    const auto plain = harness->Serve("/plain", TestPage::Titled("Plain"));
    const auto browser = Open(endless);
    ASSERT_TRUE(browser);
    // Loaded() would run to its time limit on this page, so the test waits for the document alone
    // and then gives the engine a second in which loading must not end.
    ASSERT_TRUE(harness->RunUntil([&] { return browser->HasDocument(); }, kBoundMs));
    harness->RunFor(1000);
    EXPECT_TRUE(browser->IsLoading());

    browser->GetMainFrame()->LoadURL(plain);
    ASSERT_TRUE(Loaded(browser));
    for (bool ignoreCache : {false, true}) {
        ignoreCache ? browser->ReloadIgnoreCache() : browser->Reload();
        // Checked before the engine runs again. Reload has to turn loading on within the call
        // while the old document stays; otherwise the Loaded() below could return at once for the
        // page as it was before the reload.
        EXPECT_TRUE(browser->IsLoading());
        EXPECT_TRUE(browser->HasDocument());
        ASSERT_TRUE(Loaded(browser));
        EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString16(), plain);
    }
}

TEST_P(EngineConformance, ScriptsRunInTheMainFrame) {
    const auto url = harness->Serve("/page", TestPage::Titled("Page"));
    const auto browser = Open(url);
    ASSERT_TRUE(browser);
    ASSERT_TRUE(Loaded(browser));
    const auto frame = browser->GetMainFrame();
    // The two scripts are sent back to back with no wait between them, so the check covers their
    // order as well as their text.
    frame->ExecuteJavaScript(u"JSRecv(\"one\")", frame->GetURL(), 0);
    frame->ExecuteJavaScript(u"JSRecv(\"two\")", frame->GetURL(), 0);
    ASSERT_TRUE(
        harness->RunUntil([&] { return harness->ScriptsRun(browser).size() == 2; }, kBoundMs));
    EXPECT_THAT(harness->ScriptsRun(browser), ElementsAre(u"JSRecv(\"one\")", u"JSRecv(\"two\")"));
}

TEST_P(EngineConformance, ScriptObjectReachesTheHandlerThenTheClient) {
    const auto url =
        harness->Serve("/page", TestPage::Titled("Page")
                                    .OnLoad(TestStep::JsPacket("<PKT><GBN>1</GBN></PKT>"))
                                    .OnLoad(TestStep::JsPacket("bare", false)));
    const auto browser = Open(url);
    ASSERT_TRUE(browser);
    // The client is the last stop on the way from page to handler to client, so two messages here
    // mean the handler's record is complete too.
    ASSERT_TRUE(harness->RunUntil([&] { return client->messages.size() == 2; }, kBoundMs));

    const auto& calls = app->bridge->calls;
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.function, "jsPacket");
        // Two arguments even for "bare", whose step passes no callback: the count does not show
        // whether the page gave one.
        EXPECT_EQ(call.arguments.size(), 2u);
        EXPECT_EQ(call.browser, browser->GetIdentifier());
        EXPECT_EQ(CefString(call.frameUrl).ToString16(), url);
    }
    EXPECT_EQ(calls[0].arguments[0], "<PKT><GBN>1</GBN></PKT>");
    EXPECT_EQ(calls[1].arguments[0], "bare");

    for (std::size_t i = 0; i < 2; ++i) {
        const auto& message = client->messages[i];
        EXPECT_EQ(message.browser, browser->GetIdentifier());
        EXPECT_EQ(message.source, PID_RENDERER);
        EXPECT_EQ(message.name, "jsPacket");
        // Compared with the handler's own record at the same index, so both sides must have seen
        // the calls in the same order with the same arguments.
        EXPECT_EQ(message.arguments, calls[i].arguments);
    }
}

TEST_P(EngineConformance, ScriptObjectWorksInIframes) {
    const auto inner = harness->Serve(
        "/inner", TestPage::Titled("Inner").OnLoad(TestStep::JsPacket("from frame")));
    const auto outer = harness->Serve("/outer", TestPage::Titled("Outer").WithFrame("/inner"));
    const auto browser = Open(outer);
    ASSERT_TRUE(browser);
    ASSERT_TRUE(harness->RunUntil([&] { return client->messages.size() == 1; }, kBoundMs));
    const auto& call = app->bridge->calls.at(0);
    EXPECT_EQ(call.browser, browser->GetIdentifier());
    // The call carries the address of the iframe that made it, while the browser id is that of the
    // browser holding the outer page.
    EXPECT_EQ(CefString(call.frameUrl).ToString16(), inner);
    EXPECT_EQ(client->messages[0].browser, browser->GetIdentifier());
    EXPECT_EQ(client->messages[0].arguments.at(0), "from frame");
}

TEST_P(EngineConformance, PopupsAreOfferedToTheOpenerThenCreated) {
    const auto popupUrl = harness->Serve("/popup", TestPage::Titled("Popup"));
    const auto openerUrl = harness->Serve(
        "/opener", TestPage::Titled("Opener").OnLoad(TestStep::OpenWindow("/popup")));
    const auto opener = Open(openerUrl);
    ASSERT_TRUE(opener);
    // Open returned once the opener was reported, so created[0] is the opener and created[1] the
    // popup.
    ASSERT_TRUE(harness->RunUntil([&] { return client->created.size() == 2; }, kBoundMs));

    ASSERT_EQ(client->popups.size(), 1u);
    EXPECT_EQ(client->popups[0].opener, opener->GetIdentifier());
    // The page opened "/popup", but the handler is given the full address. The frame address is
    // that of the page that asked.
    EXPECT_EQ(CefString(client->popups[0].targetUrl).ToString16(), popupUrl);
    EXPECT_EQ(CefString(client->popups[0].frameUrl).ToString16(), openerUrl);
    const auto popup = client->Browser(client->created[1]);
    EXPECT_TRUE(popup->IsPopup());
    const HWND popupWindow = popup->GetHost()->GetWindowHandle();
    ASSERT_TRUE(IsWindow(popupWindow));
    // The opener is a child of the host; its popup still gets a visible window of its own at the
    // top level.
    EXPECT_TRUE(IsTopLevel(popupWindow));
    EXPECT_TRUE(IsWindowVisible(popupWindow));
    EXPECT_FALSE(opener->IsPopup());
    ASSERT_TRUE(Loaded(popup));
    EXPECT_EQ(popup->GetMainFrame()->GetURL().ToString16(), popupUrl);
    EXPECT_THAT(client->titles[popup->GetIdentifier()], ElementsAre("Popup"));
}

TEST_P(EngineConformance, PopupGoesToTheClientTheHandlerGives) {
    harness->Serve("/popup", TestPage::Titled("Popup"));
    const auto openerUrl = harness->Serve(
        "/opener", TestPage::Titled("Opener").OnLoad(TestStep::OpenWindow("/popup")));
    CefRefPtr<TestClient> other = new TestClient;
    // Set before Open, because the page opens its window as soon as it has loaded and the handler
    // is asked then.
    client->popupClient = other;
    ASSERT_TRUE(Open(openerUrl));
    ASSERT_TRUE(harness->RunUntil([&] { return other->created.size() == 1; }, kBoundMs));
    EXPECT_EQ(client->created.size(), 1u);
    EXPECT_TRUE(other->Browser()->IsPopup());
    EXPECT_EQ(other->Browser()->GetHost()->GetClient(), CefRefPtr<CefClient>(other));
    // TearDown clears only the browsers of `client`. This test therefore stops the engine and
    // drops the references of `other` itself, in the same order; the cef_shutdown in TearDown then
    // finds no engine running.
    cef_shutdown();
    other->browsers.clear();
}

TEST_P(EngineConformance, RefusedPopupIsNeverCreated) {
    harness->Serve("/popup", TestPage::Titled("Popup"));
    const auto openerUrl = harness->Serve(
        "/opener", TestPage::Titled("Opener").OnLoad(TestStep::OpenWindow("/popup")));
    client->refusePopups = true;
    const auto opener = Open(openerUrl);
    ASSERT_TRUE(opener);
    // Waiting for the offer first proves that the handler was asked. Without it, the unchanged
    // count after the extra second could just mean that the page had not opened anything yet.
    ASSERT_TRUE(harness->RunUntil([&] { return client->popups.size() == 1; }, kBoundMs));
    harness->RunFor(1000);
    EXPECT_EQ(client->created.size(), 1u);
}

TEST_P(EngineConformance, CloseAsksDoCloseThenEndsTheBrowser) {
    const auto url = harness->Serve("/page", TestPage::Titled("Page"));
    const auto browser = Open(url);
    ASSERT_TRUE(browser);
    ASSERT_TRUE(Loaded(browser));
    // Taken while the browser is open, as the events are looked up by id after it has closed.
    const int id = browser->GetIdentifier();
    browser->GetHost()->CloseBrowser(false);
    // CloseBrowser only starts the close. The handler is asked once the engine runs, not from
    // inside this call.
    EXPECT_FALSE(client->Saw(id, "do close"));
    ASSERT_TRUE(harness->RunUntil([&] { return client->Saw(id, "before close"); }, kBoundMs));
    EXPECT_THAT(client->EventsOf(id),
                ElementsAre("created", "title Page", "do close", "before close"));
    // The close went to the browser's top-level window, here the host.
    EXPECT_FALSE(IsWindow(host));
    EXPECT_FALSE(browser->IsLoading());
    EXPECT_FALSE(browser->HasDocument());
    EXPECT_EQ(browser->GetHost()->GetWindowHandle(), nullptr);

    // A closed browser takes calls and does nothing.
    browser->GetMainFrame()->LoadURL(url);
    browser->Reload();
    browser->GetHost()->CloseBrowser(true);
    harness->RunFor(1000);
    // The same four events as above: neither the load, the reload nor the forced close added one.
    EXPECT_EQ(client->EventsOf(id).size(), 4u);
}

TEST_P(EngineConformance, DestroyingTheParentWindowEndsTheBrowser) {
    const auto browser = Open(harness->Serve("/page", TestPage::Titled("Page")));
    ASSERT_TRUE(browser);
    const int id = browser->GetIdentifier();
    // DestroyWindow sends no WM_CLOSE and takes the child windows with it, so there is no point at
    // which the handler could refuse. The browser reports its end without "do close".
    DestroyWindow(host);
    ASSERT_TRUE(harness->RunUntil([&] { return client->Saw(id, "before close"); }, kBoundMs));
    EXPECT_FALSE(client->Saw(id, "do close"));
    EXPECT_EQ(browser->GetHost()->GetWindowHandle(), nullptr);
}

TEST_P(EngineConformance, ClosingAPopupsWindowRunsTheCloseSequence) {
    harness->Serve("/popup", TestPage::Titled("Popup"));
    const auto openerUrl = harness->Serve(
        "/opener", TestPage::Titled("Opener").OnLoad(TestStep::OpenWindow("/popup")));
    ASSERT_TRUE(Open(openerUrl));
    ASSERT_TRUE(harness->RunUntil([&] { return client->created.size() == 2; }, kBoundMs));
    const int id = client->created[1];
    const HWND popupWindow = client->Browser(id)->GetHost()->GetWindowHandle();
    // Posted, so the popup handles it when the engine next runs, as with a user's click on the
    // close button.
    PostMessageW(popupWindow, WM_CLOSE, 0, 0);
    ASSERT_TRUE(harness->RunUntil([&] { return client->Saw(id, "before close"); }, kBoundMs));
    // The popup's page is not waited for, so a title may or may not be among the events. The
    // matcher allows extra ones and does not check the order.
    EXPECT_THAT(client->EventsOf(id), ::testing::IsSupersetOf({"do close", "before close"}));
    EXPECT_FALSE(IsWindow(popupWindow));
    // The popup is its own top-level window, so closing it leaves the host alone, unlike closing a
    // child browser.
    EXPECT_TRUE(IsWindow(host));
}

TEST_P(EngineConformance, DoCloseTrueKeepsTheBrowser) {
    const auto browser = Open(harness->Serve("/page", TestPage::Titled("Page")));
    ASSERT_TRUE(browser);
    client->keepOpenOnClose = true;
    browser->GetHost()->CloseBrowser(false);
    const int id = browser->GetIdentifier();
    ASSERT_TRUE(harness->RunUntil([&] { return client->Saw(id, "do close"); }, kBoundMs));
    harness->RunFor(1000);
    EXPECT_FALSE(client->Saw(id, "before close"));
    // The close was asked for without waiting for the page, so this also shows that a refused
    // close does not stop the load.
    EXPECT_TRUE(Loaded(browser));
}

TEST_P(EngineConformance, ContextMenuOffersTheEngineItemsToTheHandler) {
    const auto browser = Open(harness->Serve("/page", TestPage::Titled("Page")));
    ASSERT_TRUE(browser);
    ASSERT_TRUE(Loaded(browser));
    client->menuEdit = TestClient::MenuEdit::AddTwo;
    harness->ChooseNextMenuItem(TestClient::kFirstItem);
    harness->RightClick(browser);
    const int id = browser->GetIdentifier();
    // The number is the id chosen above, so this text has to change together with kFirstItem.
    ASSERT_TRUE(harness->RunUntil([&] { return client->Saw(id, "menu command 26501"); }, kBoundMs));
    EXPECT_GT(client->engineMenuItems, 0);
    ASSERT_TRUE(harness->ShownMenu(browser).has_value());
    const auto shown = *harness->ShownMenu(browser);
    // The handler's two items come after the engine's own: if the engine offered 5, the menu shows
    // 7 and the last two are checked by id.
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(client->engineMenuItems) + 2);
    EXPECT_THAT(std::vector<int>(shown.end() - 2, shown.end()),
                ElementsAre(TestClient::kFirstItem, TestClient::kSecondItem));
}

TEST_P(EngineConformance, ClearedContextMenuIsNotShown) {
    const auto browser = Open(harness->Serve("/page", TestPage::Titled("Page")));
    ASSERT_TRUE(browser);
    ASSERT_TRUE(Loaded(browser));
    client->menuEdit = TestClient::MenuEdit::Clear;
    harness->RightClick(browser);
    const int id = browser->GetIdentifier();
    // The handler must have been asked before the wait below means anything. No choice is
    // prepared, since no menu should come up to take it.
    ASSERT_TRUE(
        harness->RunUntil([&] { return client->Saw(id, "before context menu"); }, kBoundMs));
    harness->RunFor(500);
    EXPECT_FALSE(harness->ShownMenu(browser).has_value());
}

TEST_P(EngineConformance, DeveloperToolsOpenAsAPopupAndClose) {
    const auto browser = Open(harness->Serve("/page", TestPage::Titled("Page")));
    ASSERT_TRUE(browser);
    ASSERT_TRUE(Loaded(browser));
    CefRefPtr<TestClient> tools = new TestClient;
    CefWindowInfo info;
    info.SetAsPopup(browser->GetHost()->GetWindowHandle(), "DevTools");
    browser->GetHost()->ShowDevTools(info, tools, CefBrowserSettings(), CefPoint());
    // The tools browser reports to its own client, so its creation and close are not mixed with
    // the events of the page's browser.
    ASSERT_TRUE(harness->RunUntil([&] { return tools->created.size() == 1; }, kBoundMs));
    EXPECT_TRUE(tools->Browser()->IsPopup());
    EXPECT_NE(tools->created[0], browser->GetIdentifier());

    browser->GetHost()->CloseDevTools();
    ASSERT_TRUE(
        harness->RunUntil([&] { return tools->Saw(tools->created[0], "before close"); }, kBoundMs));
    // Closing the tools must leave the browser they were opened on in its client's map.
    EXPECT_TRUE(client->browsers.count(browser->GetIdentifier()));
}

namespace {

// Counts its calls. The test keeps its own reference, so the count can still be read after the
// cookie manager is done with the callback.
class Completion : public CefCompletionCallback, public CefRefCounted {
public:
    void OnComplete() override { ++completed; }
    int completed = 0;
};

}  // namespace

TEST_P(EngineConformance, CookieStoreFlushesAndTellsTheCallback) {
    CefRefPtr<Completion> completion = new Completion;
    auto manager = CefCookieManager::GetGlobalManager(nullptr);
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->FlushStore(completion));
    // A flush without a callback is accepted as well and adds nothing to the count, so the wait
    // below is for exactly one completion.
    EXPECT_TRUE(manager->FlushStore(nullptr));
    ASSERT_TRUE(harness->RunUntil([&] { return completion->completed == 1; }, kBoundMs));
}

}  // namespace lumeno::cef::test
