// What the browser bridge and the chat windows are tested on: the scripted engine started
// with the program's own ClientApp (so the real client handler serves every browser), the
// virtual clock, a desktop of 1920 × 1080 with a 40-pixel taskbar at the bottom, an
// application object with the program's registry key, the application values
// (ProgramState) with a configuration file of the case's own, and a stand-in controller
// as the main window that records what reaches it.
//
// Service pages are at http://127.0.0.1/ (the configuration's SERVER); anything else is
// foreign. Every case has its own temporary folder, session and prefix.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "afx/Afx.h"
#include "app/ProgramState.h"
#include "browser/ClientApp.h"
#include "cef/Cef.h"
#include "cef/Engine.h"
#include "cef/scripted/ScriptedEngine.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace lumeno::testing {

inline constexpr const char16_t* kServicePage = u"http://127.0.0.1/tt";
inline constexpr const char16_t* kForeignPage = u"http://ads.example/page";

// What the controller was sent or posted.
class RecordingController : public CWnd {
public:
    struct Packet {
        std::u16string text;
        LPARAM route;
    };

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<Packet> packets;
    std::vector<HWND> added;
    std::vector<HWND> removed;
    int closeRequests = 0;
};

// The owner window of a child browser, as a chat view would be: records the browsers it
// was told about and the packets posted to it (which it owns and deletes).
class RecordingOwner : public CWnd {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<int> browsersCreated;
    std::vector<std::u16string> packets;
};

class TestProgramState : public ProgramState {
public:
    explicit TestProgramState(std::u16string configPath) { m_configPath = std::move(configPath); }
};

class BridgeFixture : public win32::testing::KernelFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the configuration file's section "ZINTRA" with `lines` ("KEY=value") and
    // starts the engine again, so the client handler reads it.
    void Configure(const std::vector<std::string>& lines);
    void StartEngine();
    void StopEngine();

    // A page that sends each of `packets` with Vamoro.jsPacket once it has loaded.
    static cef::scripted::ScriptedPage Sending(std::vector<std::u16string> packets);
    // A top-level owner window (at 100, 100, 400 × 300) whose child browser shows `url`;
    // the browser exists after the engine's work (RunUntilIdle or AdvanceBy).
    RecordingOwner& OpenOwnedBrowser(const std::u16string& url);
    // The scripted browser whose window is `window` or a child of it.
    CefRefPtr<cef::scripted::ScriptedBrowser> BrowserIn(HWND window) const;

    win32::DesktopControl desktop;
    // Test time from SetUp to TearDown (a fixture on real time leaves it empty).
    std::optional<win32::ScopedVirtualClock> clock;
    std::shared_ptr<cef::scripted::ScriptedEngine> engine;
    CefRefPtr<ClientApp> app;
    std::unique_ptr<CWinApp> winApp;
    std::unique_ptr<TestProgramState> state;
    RecordingController controller;
    std::vector<std::unique_ptr<RecordingOwner>> owners;

private:
    bool engineRunning_ = false;
};

}  // namespace lumeno::testing
