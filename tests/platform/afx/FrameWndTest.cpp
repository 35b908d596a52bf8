// Frame windows: the two-step class preparation of LoadFrame, the frame's resources, its
// view laid over the client area, closing, command routing and failed creation.
#include <string>
#include <vector>

#include "AfxTestSupport.h"

namespace lumeno::afx::test {
namespace {

// Takes frame windows through creation, layout, commands and closing, with a frame and an
// application that log to one shared event list. The frame notes what each PreCreateWindow call
// offers it, and can rename the class or make creation fail at a chosen point; the tests compare
// these notes with the real window. Frames are made with new and delete themselves when their
// window is destroyed or LoadFrame fails, so a test must neither delete one nor read it
// afterwards.
constexpr UINT kFrame = 128;     // icon, menu and title
constexpr UINT kIconOnly = 130;  // icon, no menu, no title
constexpr UINT kNothing = 131;   // no resource at all

// One call as it arrived, before the override changes the class. The name is held as a copy, so it
// can still be compared once LoadFrame has returned.
struct PreCreateCall {
    std::u16string lpszClass;  // empty for null
    DWORD style;
    HICON classIcon;  // the icon of the named class, if it exists
};

// Records its PreCreateWindow calls; with `renameTo` it behaves like a program's frame
// that names a plain class first and renames the icon class for the real creation.
class CRecordingFrame : public CFrameWnd {
public:
    enum class Fail { Nothing, Create, SecondPreCreate };

    CRecordingFrame(std::vector<std::string>* events, LPCWSTR renameTo = nullptr,
                    Fail fail = Fail::Nothing)
        : events_(events), renameTo_(renameTo), fail_(fail) {}
    // The tests look for exactly one of these entries as proof that the frame deleted itself once,
    // so the event list must outlive the frame.
    ~CRecordingFrame() override { events_->push_back("deleted"); }

    std::vector<PreCreateCall> preCreateCalls;
    CWnd view;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
        PreCreateCall call{cs.lpszClass != nullptr ? cs.lpszClass : u"",
                           static_cast<DWORD>(cs.style), nullptr};
        // Stays zeroed if the class is not registered yet. Otherwise it holds the whole class,
        // which the renaming branch below registers again under another name.
        WNDCLASSW wc{};
        if (cs.lpszClass != nullptr && GetClassInfoW(AfxGetInstanceHandle(), cs.lpszClass, &wc)) {
            call.classIcon = wc.hIcon;
        }
        preCreateCalls.push_back(call);
        // The current call is already in the list, so a size of 2 means this is the second call,
        // and the refused call is still recorded.
        if (fail_ == Fail::SecondPreCreate && preCreateCalls.size() == 2) return FALSE;
        if (renameTo_ != nullptr) {
            if (preCreateCalls.size() == 1) {
                // The first call names a plain class without an icon, from which LoadFrame then
                // derives the icon class it offers in the second call.
                cs.lpszClass = AfxRegisterWndClass(0);
            } else {
                // Only the name changes, so the new class keeps the icon and window procedure of
                // the one just looked up.
                wc.lpszClassName = renameTo_;
                AfxRegisterClass(&wc);
                cs.lpszClass = renameTo_;
            }
        }
        return TRUE;
    }

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override { return ClassMessageMap(); }

protected:
    int OnCreate(LPCREATESTRUCT cs) {
        // The base handler must succeed before the view is made, and a -1 from here makes the
        // window's creation fail. The view starts as an empty rectangle; its size comes later from
        // the frame, which the view test checks.
        if (fail_ == Fail::Create || CFrameWnd::OnCreate(cs) == -1) return -1;
        return view.Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, RECT{0, 0, 0, 0}, this,
                           AFX_IDW_PANE_FIRST)
                   ? 0
                   : -1;
    }
    void OnFrameCommand() { events_->push_back("frame command"); }

private:
    std::vector<std::string>* events_;
    LPCWSTR renameTo_;
    Fail fail_;
};

const MessageMap& CRecordingFrame::ClassMessageMap() {
    // The base is passed as a function, not as a map object, and the map is built on first use, so
    // the order of static initialisation does not matter.
    static const MessageMap map(&CFrameWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_CREATE, &CRecordingFrame::OnCreate>(),
                                    MapCommand<32781, &CRecordingFrame::OnFrameCommand>(),
                                });
    return map;
}

class CCommandApp : public CWinApp {
public:
    explicit CCommandApp(std::vector<std::string>* events) : CWinApp(u"frames"), events_(events) {}

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override { return ClassMessageMap(); }

protected:
    void OnAppCommand() { events_->push_back("app command"); }

private:
    std::vector<std::string>* events_;
};

const MessageMap& CCommandApp::ClassMessageMap() {
    static const MessageMap map(&CWinApp::ClassMessageMap,
                                {
                                    MapCommand<32782, &CCommandApp::OnAppCommand>(),
                                });
    return map;
}

class FrameWndTest : public AfxTest {
protected:
    void SetUp() override {
        AfxTest::SetUp();
        RegisterTestResources();
    }

    // GetClientRect counts from the client area's own corner, while GetWindowRect gives screen
    // coordinates. Adding the corner's screen position makes them comparable: a 392x266 client
    // area at 104,130 becomes 104,130,496,396.
    RECT ScreenClient(HWND hwnd) {
        RECT r{};
        GetClientRect(hwnd, &r);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        return {r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
    }

    // Declared before the application, which keeps a pointer to it, so it is destroyed after it.
    std::vector<std::string> events;
    CCommandApp app{&events};
};

std::u16string ClassNameOf(HWND hwnd) {
    WCHAR name[256];
    // A failed call returns 0 and gives an empty string instead of reading the unset buffer.
    int length = GetClassNameW(hwnd, name, 256);
    return std::u16string(name, static_cast<size_t>(length > 0 ? length : 0));
}

TEST_F(FrameWndTest, LoadFrameAsksPreCreateWindowTwiceFirstForTheIconClass) {
    auto* frame = new CRecordingFrame(&events, u"AfxTestNetClass");
    ASSERT_TRUE(frame->LoadFrame(kFrame, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    // LoadIconW hands out the same shared handle for the same resource, so icons can be compared
    // by handle.
    HICON icon = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kFrame));
    ASSERT_NE(icon, nullptr);

    ASSERT_EQ(frame->preCreateCalls.size(), 2u);
    // 1: only the style asked for; the frame class the class library chose by itself.
    EXPECT_EQ(frame->preCreateCalls[0].style, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
    EXPECT_NE(frame->preCreateCalls[0].classIcon, icon);
    // 2: the class derived from the one named in call 1, carrying the icon.
    EXPECT_EQ(frame->preCreateCalls[1].classIcon, icon);
    // The recorded name is the derived icon class, not AfxTestNetClass, because the override
    // records before it renames.
    EXPECT_NE(frame->preCreateCalls[1].lpszClass, frame->preCreateCalls[0].lpszClass);

    EXPECT_EQ(ClassNameOf(frame->m_hWnd), u"AfxTestNetClass");
    EXPECT_EQ(FindWindowW(u"AfxTestNetClass", nullptr), frame->m_hWnd);
    WNDCLASSW renamed{};
    ASSERT_TRUE(GetClassInfoW(AfxGetInstanceHandle(), u"AfxTestNetClass", &renamed));
    EXPECT_EQ(renamed.hIcon, icon);
    frame->DestroyWindow();
}

TEST_F(FrameWndTest, FrameResourcesComeFromTheResourceId) {
    struct Case {
        const char* name;
        UINT id;
        bool icon;
        bool menu;
        std::u16string title;
        // Two calls when the resource id has an icon to put into a derived class, one when it has
        // none.
        size_t preCreateCalls;
    };
    const Case cases[] = {
        {"icon, menu and title", kFrame, true, true, u"Frame title", 2},
        {"icon only", kIconOnly, true, false, u"", 2},
        {"no resources", kNothing, false, false, u"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* frame = new CRecordingFrame(&events);
        ASSERT_TRUE(frame->LoadFrame(c.id));
        EXPECT_EQ(frame->preCreateCalls.size(), c.preCreateCalls);
        WNDCLASSW wc{};
        ASSERT_TRUE(GetClassInfoW(AfxGetInstanceHandle(), ClassNameOf(frame->m_hWnd).c_str(), &wc));
        HICON icon = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(static_cast<WORD>(c.id)));
        // The null check matters for the case without resources: there both handles can be null
        // and would otherwise count as a matching icon.
        EXPECT_EQ(wc.hIcon != nullptr && wc.hIcon == icon, c.icon);
        EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
        EXPECT_EQ(GetMenu(frame->m_hWnd) != nullptr, c.menu);
        EXPECT_EQ(frame->m_hMenuDefault, GetMenu(frame->m_hWnd));
        std::u16string text;
        frame->GetWindowText(text);
        EXPECT_EQ(text, c.title);
        EXPECT_NE(frame->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
        frame->DestroyWindow();
    }
}

TEST_F(FrameWndTest, ViewFillsTheClientAreaAsTheFrameChanges) {
    auto* frame = new CRecordingFrame(&events);
    ASSERT_TRUE(frame->LoadFrame(kFrame));
    frame->MoveWindow(100, 100, 400, 300);
    RECT view{};
    frame->view.GetWindowRect(&view);
    RECT client = ScreenClient(frame->m_hWnd);
    EXPECT_EQ(view.left, client.left);
    EXPECT_EQ(view.top, client.top);
    EXPECT_EQ(view.right, client.right);
    EXPECT_EQ(view.bottom, client.bottom);

    // Minimising shrinks the client area, but the view must keep the width measured before, so
    // that rectangle is not read again until the frame is restored.
    frame->ShowWindow(SW_MINIMIZE);
    RECT minimized{};
    frame->view.GetWindowRect(&minimized);
    EXPECT_EQ(minimized.right - minimized.left, view.right - view.left)
        << "a minimised frame keeps its view's size";

    frame->ShowWindow(SW_RESTORE);
    frame->MoveWindow(0, 0, 250, 200);
    frame->view.GetWindowRect(&view);
    client = ScreenClient(frame->m_hWnd);
    EXPECT_EQ(view.right - view.left, client.right - client.left);
    EXPECT_EQ(view.bottom - view.top, client.bottom - client.top);
    frame->DestroyWindow();
}

TEST_F(FrameWndTest, ClosingAFrameDestroysItAndItsMenu) {
    struct Case {
        const char* name;
        bool detachMenu;
    };
    // Windows destroys a menu still attached to a window along with it. Once detached, the menu is
    // gone only if the frame destroys it through its own handle.
    for (const Case& c : {Case{"menu attached", false}, Case{"menu detached", true}}) {
        SCOPED_TRACE(c.name);
        events.clear();
        auto* frame = new CRecordingFrame(&events);
        ASSERT_TRUE(frame->LoadFrame(kFrame));
        // Both handles are copied now because WM_CLOSE deletes the frame before SendMessageW
        // returns.
        HWND hwnd = frame->m_hWnd;
        HMENU menu = frame->m_hMenuDefault;
        ASSERT_NE(menu, nullptr);
        if (c.detachMenu) SetMenu(hwnd, nullptr);
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(events, std::vector<std::string>{"deleted"});
        EXPECT_FALSE(IsMenu(menu));
    }
}

TEST_F(FrameWndTest, CommandsGoToTheFrameThenTheApplication) {
    auto* frame = new CRecordingFrame(&events);
    ASSERT_TRUE(frame->LoadFrame(kFrame));
    // The frame maps 32781, the application maps 32782 and neither maps 32783, so three commands
    // leave two events, in the order sent.
    SendMessageW(frame->m_hWnd, WM_COMMAND, 32781, 0);
    SendMessageW(frame->m_hWnd, WM_COMMAND, 32782, 0);
    SendMessageW(frame->m_hWnd, WM_COMMAND, 32783, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"frame command", "app command"}));
    frame->DestroyWindow();
}

TEST_F(FrameWndTest, FailedLoadFrameDeletesTheFrameAndLeavesNoMainWindow) {
    struct Case {
        const char* name;
        CRecordingFrame::Fail fail;
    };
    const Case cases[] = {
        {"WM_CREATE refuses", CRecordingFrame::Fail::Create},
        {"PreCreateWindow refuses the real creation", CRecordingFrame::Fail::SecondPreCreate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        auto* frame = new CRecordingFrame(&events, nullptr, c.fail);
        // Set before LoadFrame, so the failing frame is already the main window and has to clear
        // this pointer on its way out. In the second case there is no window whose destruction
        // could do it.
        app.m_pMainWnd = frame;
        EXPECT_FALSE(frame->LoadFrame(kFrame));
        EXPECT_EQ(events, std::vector<std::string>{"deleted"});
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_EQ(FindWindowW(nullptr, u"Frame title"), nullptr);
    }
}

TEST_F(FrameWndTest, MainFrameClosedPostsTheQuitMessage) {
    auto* frame = new CRecordingFrame(&events);
    app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->LoadFrame(kFrame));
    frame->PostMessage(WM_CLOSE);
    // The loop ends when GetMessageW takes WM_QUIT and returns 0, leaving that message in msg.
    // Without a posted quit message the test would wait here instead of failing.
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"deleted"});
}

}  // namespace
}  // namespace lumeno::afx::test
