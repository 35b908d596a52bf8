// What the class library's tests share: the virtual clock, an empty message queue before
// and after each test, and a plain class for the windows a test makes.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "afx/Afx.h"
#include "win32/base/Clock.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ResourceTable.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace lumeno::afx::test {

// The exit code of a message loop that a fault left waiting for good: the guard posts
// WM_QUIT with it an hour (of virtual time) after the test began.
inline constexpr int kStuckLoop = -77;

class LoopGuard {
public:
    LoopGuard() : timer_(SetTimer(nullptr, 0, 3600 * 1000, &Fire)) {}
    ~LoopGuard() { KillTimer(nullptr, timer_); }
    LoopGuard(const LoopGuard&) = delete;
    LoopGuard& operator=(const LoopGuard&) = delete;

private:
    static void Fire(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(kStuckLoop); }
    UINT_PTR timer_;
};

class AfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        SystemSupport::Reset();
        DrainQueue();
        guard_.emplace();
    }
    void TearDown() override {
        guard_.reset();
        desktop.Reset();
        DrainQueue();
        CWnd::DeleteTempMap();
    }

    // Removes every posted message, WM_QUIT included, so no test leaves one to the next.
    static void DrainQueue() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The resources the frame tests load: 128 with icon, menu and title, 130 with an icon only.
    // Their pictures are placeholders. Registering again replaces them with the same.
    static void RegisterTestResources() {
        win32::ResourceTable& table = win32::ResourceTable::Instance();
        table.AddIcon(128, win32::Bitmap{2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}});
        table.AddMenu(128, {{u"TRAY", 0, MF_POPUP, {{u"Exit", 32773, 0, {}}}}});
        table.AddString(128, u"Frame title\nFrames");
        table.AddIcon(130, win32::Bitmap{1, 1, {0x000000}});
    }

    win32::DesktopControl desktop;
    win32::ScopedVirtualClock clock{0};

    // A registered class with the class library's window procedure.
    static LPCWSTR PlainClass() { return AfxRegisterWndClass(0); }

private:
    std::optional<LoopGuard> guard_;
};

}  // namespace lumeno::afx::test
