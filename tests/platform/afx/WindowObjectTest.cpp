// Window objects: attachment during creation, failed creations, self-deleting objects,
// embedded objects, temporary objects for foreign windows.
#include <algorithm>
#include <string>
#include <vector>

#include "AfxTestSupport.h"

namespace lumeno::afx::test {
namespace {

// Records the messages its window procedure sees and its PostNcDestroy calls; can be
// made to fail its creation at several points.
class CLifeWnd : public CWnd {
public:
    // Listed in the order that creation reaches them: before a window exists, in WM_NCCREATE, and
    // in WM_CREATE.
    enum class Fail { Nothing, PreCreate, NcCreate, Create };

    // A null events switches the log off. deletesItself is for objects made with new; one on the
    // stack would be deleted while its scope still owns it.
    explicit CLifeWnd(std::vector<std::string>* events = nullptr, Fail fail = Fail::Nothing,
                      bool deletesItself = false)
        : events_(events), fail_(fail), deletesItself_(deletesItself) {}
    // The log is written even here, so the events vector must outlive the object. The tests
    // declare it first for that reason.
    ~CLifeWnd() override { Log("deleted"); }

    std::vector<UINT> messages;
    int postNcDestroyCalls = 0;
    LPVOID createParams = nullptr;
    // Created in this object's WM_CREATE, as a frame creates its view.
    CLifeWnd* childToCreate = nullptr;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        if (fail_ == Fail::PreCreate) return FALSE;
        return CWnd::PreCreateWindow(cs);
    }
    // The message is recorded before it is dispatched. During WM_NCDESTROY the object may delete
    // itself inside the base call, so no member may be touched after that call.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // The deletion comes last because the counter, the name and the log all belong to the object.
    void PostNcDestroy() override {
        ++postNcDestroyCalls;
        Log("PostNcDestroy " + name);
        if (deletesItself_) delete this;
    }

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override { return ClassMessageMap(); }

    std::string name;

protected:
    // FALSE from WM_NCCREATE stops the creation. Otherwise Default passes the message being
    // handled on to the default processing.
    LRESULT OnNcCreate(WPARAM, LPARAM) { return fail_ == Fail::NcCreate ? FALSE : Default(); }
    // An answer of -1 makes the creation fail and the window go away again. The parameter is
    // stored first, so it is kept even when the creation is then refused.
    int OnCreate(LPCREATESTRUCT cs) {
        createParams = cs->lpCreateParams;
        if (fail_ == Fail::Create || CWnd::OnCreate(cs) == -1) return -1;
        // The parent already has its window at this point and can serve as the child's parent. If
        // the child fails, the -1 makes the parent's creation fail too.
        if (childToCreate != nullptr &&
            !childToCreate->Create(nullptr, u"child", WS_VISIBLE, RECT{0, 0, 10, 10}, this, 7)) {
            return -1;
        }
        return 0;
    }

private:
    void Log(const std::string& event) {
        if (events_ != nullptr) events_->push_back(event);
    }
    std::vector<std::string>* events_;
    Fail fail_;
    bool deletesItself_;
};

const MessageMap& CLifeWnd::ClassMessageMap() {
    // The two creation messages are taken over here; the rest are looked up in the map of CWnd.
    static const MessageMap map(&CWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_NCCREATE, &CLifeWnd::OnNcCreate>(),
                                    MapMessage<WM_CREATE, &CLifeWnd::OnCreate>(),
                                });
    return map;
}

// Shared by the whole file because a window procedure is a plain function with no object to keep
// its record in. Each case has to clear it first.
std::vector<UINT> classProcMessages;

LRESULT RecordingClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    classProcMessages.push_back(message);
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

class WindowObjectTest : public AfxTest {};

TEST_F(WindowObjectTest, EveryCreationMessageReachesTheObject) {
    WNDCLASSW foreign{};
    foreign.lpfnWndProc = &RecordingClassProc;
    foreign.hInstance = AfxGetInstanceHandle();
    foreign.lpszClassName = u"AfxTestForeignProc";
    ASSERT_TRUE(AfxRegisterClass(&foreign));
    // AfxRegisterClass answers TRUE for a class that is already registered, where a second plain
    // RegisterClassW would fail.
    ASSERT_TRUE(AfxRegisterClass(&foreign)) << "registering a class again must do no harm";

    struct Case {
        const char* name;
        LPCWSTR windowClass;
    };
    const Case cases[] = {
        {"class of the class library", PlainClass()},
        {"class with its own window procedure", u"AfxTestForeignProc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        classProcMessages.clear();
        CLifeWnd wnd;
        int param = 0;
        // The address of param travels through CreateEx to lpCreateParams, where OnCreate picks it
        // up for the comparison below.
        ASSERT_TRUE(wnd.CreateEx(0, c.windowClass, u"life", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                                 nullptr, nullptr, &param));
        // Stops the test before the indexed reads below could go past the end of a short list.
        ASSERT_GE(wnd.messages.size(), 4u);
        // WM_GETMINMAXINFO comes ahead of WM_NCCREATE for this window style. The object must
        // therefore be attached before the very first message; attaching at WM_NCCREATE would lose
        // one.
        EXPECT_EQ(wnd.messages[0], WM_GETMINMAXINFO);
        EXPECT_EQ(wnd.messages[1], WM_NCCREATE);
        EXPECT_NE(std::find(wnd.messages.begin(), wnd.messages.end(), WM_CREATE),
                  wnd.messages.end());
        EXPECT_EQ(wnd.createParams, &param);
        EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
        if (c.windowClass != PlainClass()) {
            // Unhandled messages go on to the class's own procedure through DefWindowProc.
            EXPECT_EQ(classProcMessages, wnd.messages);
        }
        EXPECT_TRUE(wnd.DestroyWindow());
        // WM_NCDESTROY is the last message a window gets. PostNcDestroy follows it once, and the
        // object then holds no handle.
        EXPECT_EQ(wnd.messages.back(), WM_NCDESTROY);
        EXPECT_EQ(wnd.postNcDestroyCalls, 1);
        EXPECT_EQ(wnd.m_hWnd, nullptr);
    }
}

TEST_F(WindowObjectTest, FailedCreationEndsWithOnePostNcDestroy) {
    struct Case {
        const char* name;
        CLifeWnd::Fail fail;
        LPCWSTR windowClass;
    };
    const Case cases[] = {
        {"PreCreateWindow refuses", CLifeWnd::Fail::PreCreate, nullptr},
        {"class not registered", CLifeWnd::Fail::Nothing, u"AfxTestNoSuchClass"},
        {"WM_NCCREATE refuses", CLifeWnd::Fail::NcCreate, nullptr},
        {"WM_CREATE refuses", CLifeWnd::Fail::Create, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null class in the table stands for the plain class; just the case about an
        // unregistered class names another.
        LPCWSTR windowClass = c.windowClass != nullptr ? c.windowClass : PlainClass();
        {
            // Each failure is tried twice. This object stays alive, so its counter and handle can
            // be read afterwards; the one below deletes itself.
            CLifeWnd embedded(nullptr, c.fail);
            EXPECT_FALSE(embedded.CreateEx(0, windowClass, u"failing", WS_POPUP, 0, 0, 10, 10,
                                           nullptr, nullptr));
            // PostNcDestroy is called even in the first two cases, where no window ever existed.
            // Without that call, an object that deletes itself there would leak.
            EXPECT_EQ(embedded.postNcDestroyCalls, 1);
            EXPECT_EQ(embedded.m_hWnd, nullptr);
            EXPECT_EQ(FindWindowW(nullptr, u"failing"), nullptr);
        }
        std::vector<std::string> events;
        auto* self = new CLifeWnd(&events, c.fail, true);
        self->name = "self";
        EXPECT_FALSE(
            self->CreateEx(0, windowClass, u"failing", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        // The failed CreateEx has already deleted the object, so self is not used again and the
        // log alone tells what happened.
        EXPECT_EQ(events, (std::vector<std::string>{"PostNcDestroy self", "deleted"}));
    }
}

TEST_F(WindowObjectTest, SelfDeletingObjectGoesWithItsWindow) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*end)(HWND);
    };
    const Case cases[] = {
        {"DestroyWindow", [](HWND h) { DestroyWindow(h); }},
        {"WM_CLOSE default", [](HWND h) { SendMessageW(h, WM_CLOSE, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> events;
        auto* popup = new CLifeWnd(&events, CLifeWnd::Fail::Nothing, true);
        popup->name = "popup";
        ASSERT_TRUE(popup->CreateEx(0, PlainClass(), u"popup", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                    nullptr, nullptr));
        // The handle is copied while the object lives; popup is not valid after the next call.
        HWND hwnd = popup->m_hWnd;
        // Both ways finish within the call: the default handling of WM_CLOSE destroys the window,
        // and the object deletes itself on the way.
        c.end(hwnd);
        EXPECT_EQ(events, (std::vector<std::string>{"PostNcDestroy popup", "deleted"}));
        EXPECT_FALSE(IsWindow(hwnd));
        // The handle must leave the permanent map too, or a later lookup would return the deleted
        // object.
        EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    }
}

TEST_F(WindowObjectTest, ChildCreatedDuringItsParentsCreationIsAttachedAndGoesFirst) {
    std::vector<std::string> events;
    auto* parent = new CLifeWnd(&events, CLifeWnd::Fail::Nothing, true);
    parent->name = "parent";
    // The child lives on the stack and does not delete itself. Its own "deleted" is logged at the
    // end of the test, after the comparison.
    CLifeWnd child(&events);
    child.name = "child";
    // Read by the parent's OnCreate, so it has to be set before CreateEx.
    parent->childToCreate = &child;
    ASSERT_TRUE(
        parent->CreateEx(0, PlainClass(), u"parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(child.m_hWnd), &child);
    EXPECT_EQ(child.GetParent(), parent);
    EXPECT_EQ(child.GetDlgCtrlID(), 7);
    EXPECT_NE(child.GetStyle() & WS_CHILD, 0u) << "Create makes a child window";

    parent->DestroyWindow();
    // Windows destroys child windows before their parent finishes, so the child's entry comes
    // first. The single "deleted" is the parent's.
    EXPECT_EQ(events,
              (std::vector<std::string>{"PostNcDestroy child", "PostNcDestroy parent", "deleted"}));
    EXPECT_EQ(child.m_hWnd, nullptr);
}

TEST_F(WindowObjectTest, DeletingAnObjectDestroysItsWindowWithoutCallingBack) {
    std::vector<std::string> events;
    HWND hwnd;
    {
        CLifeWnd wnd(&events);
        wnd.name = "embedded";
        ASSERT_TRUE(wnd.CreateEx(0, PlainClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        hwnd = wnd.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(hwnd));
    // "PostNcDestroy embedded" is missing because the CLifeWnd part is already gone when the base
    // destructor destroys the window. A virtual call made from there no longer reaches the
    // override.
    EXPECT_EQ(events, std::vector<std::string>{"deleted"});
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(WindowObjectTest, ForeignWindowsGetTemporaryObjects) {
    HWND foreign = CreateWindowExW(0, PlainClass(), u"foreign", WS_POPUP, 0, 0, 10, 10, nullptr,
                                   nullptr, AfxGetInstanceHandle(), nullptr);
    ASSERT_NE(foreign, nullptr);
    CWnd* temporary = CWnd::FromHandle(foreign);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->m_hWnd, foreign);
    // A second lookup finds the same temporary object, while the permanent lookup below does not
    // see it.
    EXPECT_EQ(CWnd::FromHandle(foreign), temporary);
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    std::u16string text;
    temporary->GetWindowText(text);
    EXPECT_EQ(text, u"foreign");

    // After this, temporary points to a deleted object. The next FromHandle makes a new one for
    // the same window, so the check compares handles and not object addresses.
    CWnd::DeleteTempMap();
    EXPECT_TRUE(IsWindow(foreign)) << "deleting a temporary object must leave its window";
    EXPECT_EQ(CWnd::FromHandle(foreign)->m_hWnd, foreign);
    // No object owns this window, so the test destroys it by hand.
    DestroyWindow(foreign);
}

TEST_F(WindowObjectTest, AttachAndDetachAnExistingWindow) {
    HWND hwnd = CreateWindowExW(0, PlainClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                AfxGetInstanceHandle(), nullptr);
    CLifeWnd wnd;
    ASSERT_TRUE(wnd.Attach(hwnd));
    // An object that already has a window refuses another Attach, even for the same handle.
    EXPECT_FALSE(wnd.Attach(hwnd));
    CLifeWnd second;
    EXPECT_FALSE(second.Attach(hwnd)) << "a window has one object";
    EXPECT_EQ(CWnd::FromHandle(hwnd), &wnd);
    SendMessageW(hwnd, WM_APP, 0, 0);
    // The list holds WM_APP alone because the creation messages passed before the object was
    // attached.
    EXPECT_EQ(wnd.messages, std::vector<UINT>{WM_APP});

    // Detach gives the handle back and leaves the window alive. Later messages bypass the object,
    // so its list stays at one entry, and the test must destroy the window itself.
    EXPECT_EQ(wnd.Detach(), hwnd);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    SendMessageW(hwnd, WM_APP, 0, 0);
    EXPECT_EQ(wnd.messages.size(), 1u);
    EXPECT_TRUE(IsWindow(hwnd));
    DestroyWindow(hwnd);
}

TEST_F(WindowObjectTest, ModifyStyleReportsAChange) {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(WS_EX_CLIENTEDGE, PlainClass(), u"", WS_POPUP | WS_BORDER, 0, 0, 100,
                             100, nullptr, nullptr));
    EXPECT_TRUE(wnd.ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED));
    EXPECT_EQ(wnd.GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    // The bit was removed by the call before, so nothing changes and the answer is FALSE.
    EXPECT_FALSE(wnd.ModifyStyleEx(WS_EX_CLIENTEDGE, 0));
    // The first argument lists the bits to remove and the second those to add. Masking with both
    // shows WS_BORDER gone and WS_SYSMENU present.
    EXPECT_TRUE(wnd.ModifyStyle(WS_BORDER, WS_SYSMENU));
    EXPECT_EQ(wnd.GetStyle() & (WS_BORDER | WS_SYSMENU), static_cast<DWORD>(WS_SYSMENU));
}

}  // namespace
}  // namespace lumeno::afx::test
