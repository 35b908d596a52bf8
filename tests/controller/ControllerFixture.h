// The controller on the virtual clock and the scripted engine: each case gets its own
// temporary folder, prefix (registry), session and home, a configuration file of its own, an
// application object over them and a controller made as start-up makes it. Chat windows
// are real; their pages are the scripted engine's, which records every script run in them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "afx/Afx.h"
#include "app/ProgramState.h"
#include "browser/ClientApp.h"
#include "cef/Engine.h"
#include "cef/scripted/ScriptedEngine.h"
#include "controller/CMainFrame.h"
#include "packet/PacketText.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"
#include "windows/CMyBrowserFrame.h"

namespace lumeno::controller::testing {

// The application object as the controller needs it: the class library's, with the
// profile in the registry, and the program's values with the test's configuration file.
class TestApp : public CWinApp, public ProgramState {
public:
    explicit TestApp(std::u16string configPath);
};

class ControllerFixture : public win32::testing::KernelFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "zintra.ini" with `ini` and makes the controller (LoadFrame, then hidden).
    void Start(const std::string& ini = "");
    // The trading program's file name unless `ini` gives one: no other process has it.
    std::string TraderExeFile() const;

    // UWM_PACKET with a record of `text` and the route; returns the record's text after the
    // call (the dispatcher may fill in fields).
    std::u16string Dispatch(const std::u16string& text, LPARAM route = 0);
    // The main chat window after the connection timer (1 s), with its page loaded.
    CMyBrowserFrame* MainChatWindow();
    // A chat window opened by CMD 20 from `text` (route 0), its page loaded.
    CMyBrowserFrame* OpenChatWindow(const std::u16string& text, LPARAM route = 0);

    // The scripted browser shown in a chat window.
    CefRefPtr<cef::scripted::ScriptedBrowser> BrowserOf(const CWnd* window) const;
    // The scripts run in a chat window's page that start with `prefix`, in order.
    std::vector<std::u16string> Scripts(const CWnd* window, const std::u16string& prefix) const;
    // What the page of a chat window got through "JSRecv(\"%s\")", as delivery scripts.
    std::vector<std::u16string> Delivered(const CWnd* window) const;
    // The delivery script of a packet of `text`.
    static std::u16string DeliveryOf(const std::u16string& text);

    static std::u16string Title(HWND window);
    static RECT Rect(HWND window);

    win32::DesktopControl desktop;
    std::shared_ptr<cef::scripted::ScriptedEngine> engine =
        std::make_shared<cef::scripted::ScriptedEngine>();
    std::unique_ptr<TestApp> app;
    CefRefPtr<ClientApp> clientApp;
    CMainFrame* frame = nullptr;
    HWND controller = nullptr;

private:
    std::optional<win32::ScopedVirtualClock> clock_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A window standing for a trading-program instance, titled `title`: it records the
// UWM_TRADER_COMMAND messages it gets (command number, sender) and the controller's
// UWM_TRADER_HANDLE requests (broker code, asking window).
class TraderWindow {
public:
    struct Command {
        WPARAM command;
        LPARAM sender;
        bool operator==(const Command&) const = default;
    };
    explicit TraderWindow(const char16_t* title = u"Q5V TRADER");
    ~TraderWindow();
    HWND hwnd() const { return hwnd_; }
    const std::vector<Command>& Commands() const { return commands_; }
    const std::vector<Command>& Requests() const { return requests_; }

private:
    static LRESULT Procedure(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
    std::vector<Command> commands_;
    std::vector<Command> requests_;
};

}  // namespace lumeno::controller::testing
