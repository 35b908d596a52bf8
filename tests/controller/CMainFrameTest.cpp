// The bare controller frame: its class, icon, style and place, its view, what a second
// start hands it, and closing as the end of the program's loop.
#include <gtest/gtest.h>

#include <string>

#include "afx/Afx.h"
#include "app/UserMessages.h"
#include "controller/CMainFrame.h"
#include "win32/base/Clock.h"
#include "win32/win32u/DesktopControl.h"

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

namespace {

using lumeno::win32::DesktopControl;

class CMainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        lumeno::win32::Clock::UseVirtual();
        frame = new CMainFrame;
        app.m_pMainWnd = frame;
        ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        hwnd = frame->GetSafeHwnd();
    }
    void TearDown() override {
        desktop.Reset();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        lumeno::win32::Clock::UseReal();
    }

    LRESULT SendBytes(ULONG_PTR kind, const std::string& bytes) {
        COPYDATASTRUCT data{kind, static_cast<DWORD>(bytes.size()),
                            const_cast<char*>(bytes.data())};
        return SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }

    DesktopControl desktop;
    CWinApp app;
    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(CMainFrameTest, IsASmallTopmostToolWindowOfItsOwnClassWithTheProgramIcon) {
    EXPECT_EQ(FindWindowW(CMainFrame::kClassName, nullptr), hwnd);
    const auto info = desktop.Info(hwnd);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->className, u"LumenoNetClass");
    EXPECT_EQ(info->text, u"LumenoNet");
    EXPECT_EQ(info->style & ~WS_CLIPSIBLINGS, WS_POPUP | WS_VISIBLE | WS_SYSMENU);
    EXPECT_EQ(info->exStyle, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_WINDOWEDGE);
    // Centred on the 1920 by 1080 desktop.
    EXPECT_EQ(info->rect, (RECT{910, 490, 1010, 590}));

    WNDCLASSW windowClass{};
    ASSERT_TRUE(GetClassInfoW(AfxGetInstanceHandle(), CMainFrame::kClassName, &windowClass));
    EXPECT_NE(windowClass.hIcon, nullptr);
    EXPECT_EQ(windowClass.hIcon, LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128)));
}

TEST_F(CMainFrameTest, ItsViewFillsItAsPaneE900) {
    HWND view = GetDlgItem(hwnd, 0xE900);
    ASSERT_NE(view, nullptr);
    const auto info = desktop.Info(view);
    EXPECT_EQ(info->parent, hwnd);
    EXPECT_EQ(info->style & (WS_CHILD | WS_VISIBLE | WS_BORDER), WS_CHILD | WS_VISIBLE);
    EXPECT_NE(info->exStyle & WS_EX_CLIENTEDGE, 0u);
    EXPECT_EQ(info->rect, desktop.Info(hwnd)->client);
    SendMessageW(hwnd, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), view);
}

TEST_F(CMainFrameTest, KeepsWhatASecondStartAsksFor) {
    PostMessageW(hwnd, UWM_SHOW_MAIN, 0, 0);
    desktop.RunUntilIdle();
    EXPECT_EQ(frame->ReceivedRequests().showMain, 1);

    const std::string text = "<PKT><GBN>9000</GBN><CMD>51</CMD><URI>채팅</URI></PKT>";
    EXPECT_EQ(SendBytes(COPYDATA_PACKET, text + '\0'), 0);
    // The packet ends at its first zero byte; other kinds of data are not packets.
    SendBytes(COPYDATA_PACKET, std::string("<PKT></PKT>\0junk", 16));
    SendBytes(0x8197, "<PKT><GBN>1</GBN></PKT>");
    ASSERT_EQ(frame->ReceivedRequests().packets.size(), 2u);
    EXPECT_EQ(frame->ReceivedRequests().packets[0],
              u"<PKT><GBN>9000</GBN><CMD>51</CMD><URI>채팅</URI></PKT>");
    EXPECT_EQ(frame->ReceivedRequests().packets[1], u"<PKT></PKT>");
}

TEST_F(CMainFrameTest, ClosingDestroysItAndEndsTheLoop) {
    ShowWindow(hwnd, SW_HIDE);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(desktop.RunUntilIdle());
    EXPECT_EQ(desktop.QuitCode(), 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(FindWindowW(CMainFrame::kClassName, nullptr), nullptr);
}

}  // namespace
