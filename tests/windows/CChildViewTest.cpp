// The controller's view: its window class and styles, painting nothing, and a browser
// hosted in it kept by a counted reference and laid over its client area.
#include <gtest/gtest.h>

#include <memory>

#include "afx/Afx.h"
#include "app/PointerLoan.h"
#include "app/UserMessages.h"
#include "cef/Cef.h"
#include "win32/base/Clock.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"
#include "windows/CChildView.h"

// Creates a real CChildView in a 400 × 300 popup and checks what it does with the browsers
// announced to it. The fixture makes the parent first and the view inside it; a test then builds
// fake browsers on child windows of the view and hands them over with UWM_BROWSER_CREATED.
// Reference counts show whether the view holds a browser, and window rectangles show whether it
// has laid one out. Comparing and printing RECT is defined here so that the test macros can use
// it.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

namespace {

// A browser as the view sees one: its host names the browser's window.
class FakeBrowser : public CefBrowser, public CefBrowserHost, public CefRefCounted {
public:
    // Only the handle is kept: the window is a child of the view and is destroyed together with
    // it, not by this object.
    explicit FakeBrowser(HWND window) : window_(window) {}
    // CefBrowser methods:
    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    int GetIdentifier() override { return 1; }
    bool IsPopup() override { return false; }
    bool IsLoading() override { return false; }
    bool HasDocument() override { return true; }
    void Reload() override {}
    void ReloadIgnoreCache() override {}
    CefRefPtr<CefFrame> GetMainFrame() override { return nullptr; }
    bool SendProcessMessage(CefProcessId, CefRefPtr<CefProcessMessage>) override { return false; }
    // CefBrowserHost methods:
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }
    void CloseBrowser(bool) override {}
    CefWindowHandle GetWindowHandle() override { return window_; }
    CefRefPtr<CefClient> GetClient() override { return nullptr; }
    void ShowDevTools(const CefWindowInfo&, CefRefPtr<CefClient>, const CefBrowserSettings&,
                      const CefPoint&) override {}
    void CloseDevTools() override {}
    void NotifyMoveOrResizeStarted() override {}
    void SetFocus(bool) override {}
    void SendMouseClickEvent(const CefMouseEvent&, cef_mouse_button_type_t, bool, int) override {}
    void SendMouseMoveEvent(const CefMouseEvent&, bool) override {}
    void SendMouseWheelEvent(const CefMouseEvent&, int, int) override {}
    void SendKeyEvent(const CefKeyEvent&) override {}

private:
    HWND window_;
};

class CChildViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"parent", WS_POPUP | WS_VISIBLE, 0,
                                    0, 400, 300, nullptr, nullptr));
        // The parent must already have its window here. The view starts with an empty rectangle,
        // so any size it has later comes from a test's own MoveWindow.
        ASSERT_TRUE(view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, RECT{0, 0, 0, 0}, &parent,
                                 AFX_IDW_PANE_FIRST));
    }
    void TearDown() override {
        // The view goes while its desktop is still there. A test may already have reset it, and
        // resetting an empty pointer does nothing.
        view.reset();
        desktop.Reset();
    }

    // A browser whose window is a child of the view->
    CefRefPtr<FakeBrowser> MakeBrowser() {
        // The 10 × 10 size is the mark that a browser window has not been laid out yet.
        HWND window = CreateWindowExW(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, 0, 0,
                                      10, 10, view->GetSafeHwnd(), nullptr, nullptr, nullptr);
        return new FakeBrowser(window);
    }
    void Announce(const CefRefPtr<FakeBrowser>& browser) {
        // FakeBrowser has several bases, so its address has to be converted to CefBrowser* before
        // it is turned into an LPARAM; a direct cast could name the wrong base.
        CefBrowser* announced = browser.get();
        const PointerLoan loan(announced);
        // SendMessage returns only after the view has handled the message, so `loan` and the
        // caller's reference both outlive the handling.
        EXPECT_EQ(view->SendMessage(UWM_BROWSER_CREATED, 1, reinterpret_cast<LPARAM>(announced)),
                  0);
    }

    // Members are destroyed in reverse order, so the desktop declared first outlives the view and
    // the parent.
    lumeno::win32::DesktopControl desktop;
    CWnd parent;
    std::unique_ptr<CChildView> view = std::make_unique<CChildView>();
    lumeno::win32::ScopedVirtualClock clock;
};

TEST_F(CChildViewTest, HasAClientEdgeInsteadOfABorderAndTheStandardClass) {
    const auto info = desktop.Info(view->GetSafeHwnd());
    EXPECT_EQ(info->style & WS_BORDER, 0u);
    EXPECT_NE(info->exStyle & WS_EX_CLIENTEDGE, 0u);
    WNDCLASSW windowClass{};
    ASSERT_TRUE(GetClassInfoW(AfxGetInstanceHandle(), info->className.c_str(), &windowClass));
    // An exact comparison: a class with further style bits would fail too.
    EXPECT_EQ(windowClass.style, static_cast<UINT>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(windowClass.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    // A window class names a system colour as its index plus one, so this is the window colour and
    // not a brush handle.
    EXPECT_EQ(windowClass.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

TEST_F(CChildViewTest, PaintsNothingAndLeavesNothingToPaint) {
    view->Invalidate();
    desktop.RunUntilIdle();
    // Once the queue is empty no update may be left over, so the view has to validate its area
    // even though it draws nothing.
    EXPECT_FALSE(desktop.Info(view->GetSafeHwnd())->updatePending);
    // A nonzero answer says that the background has been dealt with, so no default erase follows.
    EXPECT_EQ(view->SendMessage(WM_ERASEBKGND, 0, 0), TRUE);
}

TEST_F(CChildViewTest, KeepsTheAnnouncedBrowserAndLaysItOverItsClientArea) {
    CefRefPtr<FakeBrowser> first = MakeBrowser();
    CefRefPtr<FakeBrowser> second = MakeBrowser();
    // Resizing before any browser is known moves nothing.
    view->MoveWindow(0, 0, 200, 100);
    EXPECT_EQ(desktop.Info(first->GetWindowHandle())->rect.right -
                  desktop.Info(first->GetWindowHandle())->rect.left,
              10);

    Announce(first);
    EXPECT_EQ(view->Browser().get(), static_cast<CefBrowser*>(first.get()));
    // `first` held the only reference until now; a second one shows that the view keeps its own.
    EXPECT_FALSE(first->HasOneRef());
    view->MoveWindow(10, 20, 300, 200);
    EXPECT_EQ(desktop.Info(first->GetWindowHandle())->rect,
              desktop.Info(view->GetSafeHwnd())->client);

    Announce(second);
    // Announcing another browser makes the view drop the earlier one, which leaves the test's
    // reference alone.
    EXPECT_TRUE(first->HasOneRef());
    EXPECT_FALSE(second->HasOneRef());
    // Destroying the view must release the browser it still holds.
    view.reset();
    EXPECT_TRUE(second->HasOneRef());
}

}  // namespace
