// Vamoro.jsPacket from a page to the program: the native handler's process message, on the
// scripted engine and the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/CMyV8Handler.h"
#include "browser/ClientApp.h"
#include "cef/Engine.h"
#include "cef/scripted/ScriptedEngine.h"
#include "cef/scripted/ScriptedV8Value.h"
#include "platform/cef/TestClient.h"
#include "win32/Windows.h"
#include "win32/base/Clock.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::cef::Engine;
using lumeno::cef::scripted::PageAction;
using lumeno::cef::scripted::ScriptedEngine;
using lumeno::cef::scripted::ScriptedPage;
using lumeno::cef::scripted::ScriptedV8Value;
using lumeno::cef::scripted::ScriptValue;
using lumeno::cef::test::TestClient;
using Strings = std::vector<std::string>;

// Gives each test a running engine with the program's ClientApp, a host window for child browsers
// and a TestClient that collects the process messages. MessagesFor covers the usual path from page
// to message; tests that need frames create the browser themselves.
class CMyV8HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend has to be chosen before cef_initialize, which starts the engine on it.
        Engine::UseBackend(engine);
        ASSERT_TRUE(cef_initialize(CefMainArgs(), CefSettings(), app, nullptr));
        WNDCLASSW hostClass{};
        // The host does nothing of its own; it is only there as parent of the child browser.
        hostClass.lpfnWndProc = &DefWindowProcW;
        hostClass.lpszClassName = u"V8HandlerTestHost";
        RegisterClassW(&hostClass);
        host = CreateWindowExW(0, hostClass.lpszClassName, u"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host);
    }
    void TearDown() override {
        cef_shutdown();
        // Drops the client's references to the browsers after the shutdown, before the desktop
        // they had windows on is reset.
        client->browsers.clear();
        desktop.Reset();
        desktop.RunUntilIdle();
    }

    // The process messages the program receives when a loaded page makes `calls`.
    std::vector<TestClient::Message> MessagesFor(std::vector<PageAction> calls) {
        ScriptedPage page;
        page.onLoad = std::move(calls);
        // The page is registered before the browser is created, so that the load finds it.
        engine->AddPage(u"http://127.0.0.1/tt", page);
        CefWindowInfo info;
        info.SetAsChild(host, RECT{0, 0, 400, 300});
        EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, client, u"http://127.0.0.1/tt",
                                                  CefBrowserSettings(), nullptr));
        // Creation, loading and the delivery of messages go on as virtual time passes, so without
        // this step the list would be read too early.
        desktop.AdvanceBy(100);
        return client->messages;
    }

    // Passes the arguments on unchanged, so a test can leave out the callback or give too many.
    static PageAction JsPacket(std::vector<ScriptValue> arguments) {
        return PageAction::CallNative(u"jsPacket", std::move(arguments));
    }

    lumeno::win32::DesktopControl desktop;
    HWND host = nullptr;
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    CefRefPtr<ClientApp> app = new ClientApp;
    CefRefPtr<TestClient> client = new TestClient;
    // Declared last and so destroyed first, but only after TearDown, whose desktop work still runs
    // on virtual time.
    lumeno::win32::ScopedVirtualClock clock;
};

TEST_F(CMyV8HandlerTest, SendsTheTextTheCallbackAndTheCallingFramesAddress) {
    // Three shapes of call: text with a callback, text alone, and three strings. The message has
    // three places in each case: text, second argument, frame address.
    const auto messages = MessagesFor({
        JsPacket({ScriptValue::String(u"<PKT><GBN>9000</GBN><CMD>1</CMD></PKT>"),
                  ScriptValue::Function()}),
        JsPacket({ScriptValue::String(u"<PKT>100%</PKT>")}),
        JsPacket({ScriptValue::String(u"a"), ScriptValue::String(u"b"), ScriptValue::String(u"c")}),
    });
    // Stops the test here if a message is missing, since the lines below index the list.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].name, "jsPacket");
    EXPECT_EQ(messages[0].source, PID_RENDERER);
    // The callback is a function, not a string, and leaves the second place empty.
    EXPECT_EQ(messages[0].arguments,
              (Strings{"<PKT><GBN>9000</GBN><CMD>1</CMD></PKT>", "", "http://127.0.0.1/tt"}));
    // The text arrives unchanged; without a callback the second argument stays empty, and
    // the frame's address keeps its place whatever else the call passed.
    EXPECT_EQ(messages[1].arguments, (Strings{"<PKT>100%</PKT>", "", "http://127.0.0.1/tt"}));
    // The string "b" fills the second place, while "c" is dropped because the third belongs to the
    // address.
    EXPECT_EQ(messages[2].arguments, (Strings{"a", "b", "http://127.0.0.1/tt"}));
}

TEST_F(CMyV8HandlerTest, AnIframeSendsItsOwnAddressNotTheTopDocuments) {
    ScriptedPage inner;
    // Only the inner page makes a call, so the single message expected below must come from the
    // frame.
    inner.onLoad = {JsPacket({ScriptValue::String(u"<PKT></PKT>"), ScriptValue::Function()})};
    engine->AddPage(u"http://ads.example/frame", inner);
    ScriptedPage outer;
    outer.frames = {u"http://ads.example/frame"};
    engine->AddPage(u"http://127.0.0.1/tt", outer);
    CefWindowInfo info;
    info.SetAsChild(host, RECT{0, 0, 400, 300});
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client, u"http://127.0.0.1/tt",
                                              CefBrowserSettings(), nullptr));
    desktop.AdvanceBy(100);
    ASSERT_EQ(client->messages.size(), 1u);
    EXPECT_EQ(client->messages[0].arguments.at(2), "http://ads.example/frame");
}

TEST_F(CMyV8HandlerTest, AnEmptyTextSendsNothingAndYieldsUndefined) {
    // Three ways to have no text: an empty string, no argument at all, and undefined.
    const auto messages = MessagesFor({
        JsPacket({ScriptValue::String(u""), ScriptValue::Function()}),
        JsPacket({}),
        JsPacket({ScriptValue::Undefined()}),
    });
    EXPECT_TRUE(messages.empty());
    // Shows that the three calls did reach the handler, so the empty message list does not just
    // mean that the page never ran.
    const auto calls = engine->Browsers().front()->NativeCalls();
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) {
        // Handled without a value or an exception is what the page sees as undefined.
        EXPECT_TRUE(call.handled);
        EXPECT_FALSE(call.returnedValue);
        EXPECT_TRUE(call.exception.empty());
    }
}

TEST_F(CMyV8HandlerTest, LeavesOtherFunctionsUnhandled) {
    // Calls the handler directly, not through a page. A name it does not know must return false
    // and leave the result unset; the same arguments under "jsPacket" return true, also without a
    // result.
    CefRefPtr<CMyV8Handler> handler = new CMyV8Handler;
    CefV8ValueList arguments{new ScriptedV8Value(ScriptValue::String(u"<PKT></PKT>"))};
    CefRefPtr<CefV8Value> result;
    CefString exception;
    EXPECT_FALSE(handler->Execute("isPC", nullptr, arguments, result, exception));
    EXPECT_FALSE(result);
    EXPECT_TRUE(handler->Execute("jsPacket", nullptr, arguments, result, exception));
    EXPECT_FALSE(result);
}

}  // namespace
