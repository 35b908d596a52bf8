// An application object and a client for engine tests, written against the engine
// interface only: they record every call the engine makes into them, and answer as a
// test configures them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cef/Cef.h"

namespace lumeno::cef::test {

// A page-side object in the shape the program's pages use: Vamoro.jsPacket(str, callback)
// calls the native function jsPacket with both arguments.
inline constexpr const char* kBridgeSource =
    "var Vamoro;if(!Vamoro)Vamoro={};(function(){"
    "Vamoro.jsPacket=function(str,callback){native function jsPacket();"
    "return jsPacket(str,callback);};})();";

// The native side of the bridge: forwards every call to the program side as a process
// message named after the function, the arguments' string values as its arguments.
class BridgeHandler : public CefV8Handler, public CefRefCounted {
public:
    // One native call as plain values, readable after the context and its arguments are gone.
    struct Call {
        std::string function;
        std::vector<std::string> arguments;
        int browser = 0;       // the current context's browser
        std::string frameUrl;  // the current context's frame
    };

    // Takes any function name and any number of arguments, and always reports the call as handled.
    // It sets neither a return value nor an exception.
    bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>&, CefString&) override {
        Call call{name.ToString(), {}, 0, {}};
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            call.arguments.push_back(arguments[i]->GetStringValue().ToString());
            // The message keeps the position of each argument. A callback is passed on by its
            // string value too, so the program side receives no function it could call.
            message->GetArgumentList()->SetString(i, arguments[i]->GetStringValue());
        }
        // The current context tells which browser and frame made the call. Without one the call is
        // still recorded, with browser 0 and an empty address, but no message is sent.
        CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
        if (context && context->GetBrowser()) {
            call.browser = context->GetBrowser()->GetIdentifier();
            call.frameUrl = context->GetFrame()->GetURL().ToString();
            // Arrives in TestClient::OnProcessMessageReceived, where it is recorded as a Message.
            context->GetBrowser()->SendProcessMessage(PID_BROWSER, message);
        }
        calls.push_back(std::move(call));
        return true;
    }

    std::vector<Call> calls;
};

// One object serves as application, browser process handler and render process handler, so the
// events of all three roles land in one list, in the order they happened.
class TestApp : public CefApp,
                public CefBrowserProcessHandler,
                public CefRenderProcessHandler,
                public CefRefCounted {
public:
    // CefApp methods:
    void OnBeforeCommandLineProcessing(const CefString& process_type,
                                       CefRefPtr<CefCommandLine> command_line) override {
        events.push_back("command line:" + process_type.ToString());
        // Leaves a mark that a test can look for on the command line, to see that changes made in
        // this hook take effect.
        command_line->AppendSwitch("from-hook");
    }
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

    // CefBrowserProcessHandler methods:
    void OnContextInitialized() override { events.push_back("context initialized"); }

    // CefRenderProcessHandler methods:
    void OnWebKitInitialized() override {
        events.push_back("webkit initialized");
        // CEF expects extensions to be registered from this callback. The result is kept because a
        // callback without a return value cannot report it.
        registered = cef_register_extension("v8/test", kBridgeSource, bridge);
    }

    std::vector<std::string> events;
    // Created with the application object, so a test can read its calls whether or not the
    // registration took place.
    CefRefPtr<BridgeHandler> bridge = new BridgeHandler;
    bool registered = false;
};

class TestClient : public CefClient,
                   public CefLifeSpanHandler,
                   public CefContextMenuHandler,
                   public CefDisplayHandler,
                   public CefRefCounted {
public:
    // CEF leaves the command identifiers from 26500 to 28500 to the program, so these two do not
    // collide with the engine's own items.
    static constexpr int kFirstItem = 26501;
    static constexpr int kSecondItem = 26502;

    struct Message {
        int browser;
        CefProcessId source;
        std::string name;
        std::vector<std::string> arguments;
    };
    struct Popup {
        int opener;
        std::string frameUrl;
        std::string targetUrl;
        std::string targetName;
    };
    // Keep shows the engine's menu as it is, AddTwo appends two items to it, and Clear empties it,
    // which in CEF means that no menu is shown.
    enum class MenuEdit { Keep, AddTwo, Clear };

    // CefClient methods:
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override {
        // Copied into plain strings, so the record does not depend on the message staying alive.
        Message m{browser->GetIdentifier(), source_process, message->GetName().ToString(), {}};
        auto arguments = message->GetArgumentList();
        for (std::size_t i = 0; i < arguments->GetSize(); ++i) {
            m.arguments.push_back(arguments->GetString(i).ToString());
        }
        messages.push_back(std::move(m));
        return true;
    }

    // CefLifeSpanHandler methods:
    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& target_url, const CefString& target_frame_name,
                       CefWindowInfo&, CefRefPtr<CefClient>& client, CefBrowserSettings&) override {
        // Recorded before the answer is given, so refused popups are listed as well.
        popups.push_back({browser->GetIdentifier(), frame->GetURL().ToString(),
                          target_url.ToString(), target_frame_name.ToString()});
        Log(browser, "before popup");
        // Replaced only when a test has set one; otherwise the popup keeps the client the engine
        // proposed.
        if (popupClient) client = popupClient;
        // True cancels the popup.
        return refusePopups;
    }
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
        // Sampled now, because the loading state will have moved on by the time a test looks.
        loadingWhenCreated[browser->GetIdentifier()] = browser->IsLoading();
        // Holds the browser open to tests until OnBeforeClose takes it out. If the engine shuts
        // down without that call, the test has to clear the map itself.
        browsers[browser->GetIdentifier()] = browser;
        created.push_back(browser->GetIdentifier());
        Log(browser, "created");
    }
    bool DoClose(CefRefPtr<CefBrowser> browser) override {
        Log(browser, "do close");
        // False lets the close go on; true tells the engine that the program will see to it.
        return keepOpenOnClose;
    }
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
        Log(browser, "before close");
        browsers.erase(browser->GetIdentifier());
    }

    // CefContextMenuHandler methods:
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                             CefRefPtr<CefContextMenuParams>,
                             CefRefPtr<CefMenuModel> model) override {
        // Counted before the edits below, so it covers only what the engine put in the menu.
        engineMenuItems = static_cast<int>(model->GetCount());
        Log(browser, "before context menu");
        if (menuEdit == MenuEdit::Clear) model->Clear();
        if (menuEdit == MenuEdit::AddTwo) {
            model->AddItem(kFirstItem, "first");
            model->AddItem(kSecondItem, "second");
        }
    }
    bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                              CefRefPtr<CefContextMenuParams>, int command_id,
                              EventFlags) override {
        Log(browser, "menu command " + std::to_string(command_id));
        // True means the client dealt with the command, and the engine then leaves its own action
        // out.
        return handleMenuCommands;
    }

    // CefDisplayHandler methods:
    void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override {
        // Each report is added, repeated titles included, so a test can count the reports as well
        // as read them.
        titles[browser->GetIdentifier()].push_back(title.ToString());
        Log(browser, "title " + title.ToString());
    }

    // The browser reported first, or the one with `identifier`.
    CefRefPtr<CefBrowser> Browser(int identifier = 0) const {
        // With no browser created yet, identifier stays 0, the lookup fails and the result is
        // null. The same goes for a browser that has closed: created still lists it, but browsers
        // does not.
        if (identifier == 0 && !created.empty()) identifier = created.front();
        const auto it = browsers.find(identifier);
        return it == browsers.end() ? nullptr : it->second;
    }
    // The events of one browser, in order.
    std::vector<std::string> EventsOf(int identifier) const {
        std::vector<std::string> out;
        for (const auto& [id, what] : log) {
            if (id == identifier) out.push_back(what);
        }
        return out;
    }
    // The text has to match the whole entry, details included, for example "title A" or "menu
    // command 26501".
    bool Saw(int identifier, const std::string& what) const {
        for (const auto& [id, event] : log) {
            if (id == identifier && event == what) return true;
        }
        return false;
    }

    // How the client answers.
    bool refusePopups = false;
    CefRefPtr<CefClient> popupClient;
    bool keepOpenOnClose = false;
    MenuEdit menuEdit = MenuEdit::Keep;
    bool handleMenuCommands = false;

    // What it saw.
    std::vector<std::pair<int, std::string>> log;
    std::map<int, CefRefPtr<CefBrowser>> browsers;  // open ones
    // Unlike browsers, this keeps the identifiers of closed ones, in order of creation.
    std::vector<int> created;
    std::map<int, bool> loadingWhenCreated;
    std::map<int, std::vector<std::string>> titles;
    std::vector<Message> messages;
    std::vector<Popup> popups;
    // Stays -1 until a context menu is asked for, which tells that case apart from a menu with 0
    // items.
    int engineMenuItems = -1;

private:
    void Log(const CefRefPtr<CefBrowser>& browser, std::string what) {
        log.emplace_back(browser->GetIdentifier(), std::move(what));
    }
};

}  // namespace lumeno::cef::test
