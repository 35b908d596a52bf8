// The application object: the entry's order of calls, the run loop with its idle calls,
// the end of the loop (WM_QUIT, the main window's destruction), and its settings.
#include <functional>
#include <string>
#include <vector>

#include "AfxTestSupport.h"
#include "win32/win32u/ResourceTable.h"

namespace lumeno::afx::test {
namespace {

// The five overrides log their name before they defer to CWinApp, so a test can compare the full
// order of calls with one list. InitInstance is the exception: it runs start and does not call the
// base class.
class CTestApp : public CWinApp {
public:
    using CWinApp::CWinApp;

    std::vector<std::string> calls;
    // Stands in for the program's own start. A test replaces it to queue messages, make windows or
    // answer FALSE; left alone, it succeeds without a window.
    std::function<BOOL()> start = [] { return TRUE; };
    // OnIdle answers TRUE while the count is below this.
    LONG idleRounds = 1;
    // The value -1000 means "not set", and ExitInstance then returns the base class's code. With 5
    // set, as in the failed start test, the base ExitInstance is not called.
    int exitCode = -1000;

    BOOL InitInstance() override {
        calls.push_back("InitInstance");
        return start();
    }
    int Run() override {
        calls.push_back("Run");
        return CWinApp::Run();
    }
    BOOL PumpMessage() override {
        calls.push_back("PumpMessage");
        return CWinApp::PumpMessage();
    }
    // The base class gets the call, but its answer is dropped so that idleRounds alone decides.
    // With idleRounds 2, count 0 gives 1 < 2 and asks for another call; count 1 gives 2 < 2, which
    // is false, and idling is done.
    BOOL OnIdle(LONG count) override {
        calls.push_back("OnIdle " + std::to_string(count));
        CWinApp::OnIdle(count);
        return count + 1 < idleRounds;
    }
    int ExitInstance() override {
        calls.push_back("ExitInstance");
        return exitCode != -1000 ? exitCode : CWinApp::ExitInstance();
    }
};

// Calls its action when its one-shot timer fires.
class CTimerWnd : public CWnd {
public:
    // Must be set before the timer can fire, because OnTimer calls it without a check and an empty
    // std::function throws.
    std::function<void(CTimerWnd&)> action;

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override { return ClassMessageMap(); }

protected:
    // The timer is killed before the action runs because the action may set the same id again.
    // Killing it afterwards would cancel the new timer.
    void OnTimer(UINT_PTR id) {
        KillTimer(id);
        action(*this);
    }
};

const MessageMap& CTimerWnd::ClassMessageMap() {
    // Built once, on first use, and chained to the map of CWnd, which handles the messages not
    // listed here.
    static const MessageMap map(&CWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_TIMER, &CTimerWnd::OnTimer>(),
                                });
    return map;
}

// A self-owning main window that destroys itself when its timer fires.
class CMainWnd : public CFrameWnd {
public:
    // The flag must outlive the window, since the destructor writes through the pointer. The
    // object deletes itself, so this flag is how a test learns that it is gone.
    explicit CMainWnd(bool* deleted) : deleted_(deleted) {}
    ~CMainWnd() override { *deleted_ = true; }

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override { return ClassMessageMap(); }

protected:
    // Posting puts the close in the queue, so the window is destroyed in a later turn of the loop
    // and not inside its own timer handler.
    void OnTimer(UINT_PTR) { PostMessage(WM_CLOSE); }

private:
    bool* deleted_;
};

const MessageMap& CMainWnd::ClassMessageMap() {
    static const MessageMap map(&CFrameWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_TIMER, &CMainWnd::OnTimer>(),
                                });
    return map;
}

// No application object is passed: the entry runs the one that AfxGetApp answers. A test must
// therefore construct its CTestApp first and keep it alive during the call.
int RunEntry() { return AfxWinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL); }

using Calls = std::vector<std::string>;

class WinAppTest : public AfxTest {};

TEST_F(WinAppTest, QuitMessageEndsRunWithItsExitCode) {
    CTestApp app(u"test");
    app.start = [] {
        // Both messages are queued before the loop starts, so it finds no empty queue and OnIdle
        // is missing from the expected calls. The first PumpMessage takes WM_APP and the second
        // takes WM_QUIT, which ends Run.
        PostMessageW(nullptr, WM_APP, 0, 0);
        PostQuitMessage(7);
        return TRUE;
    };
    // exitCode is not set here, so the 7 given to PostQuitMessage comes back through
    // CWinApp::ExitInstance.
    EXPECT_EQ(RunEntry(), 7);
    EXPECT_EQ(app.calls,
              (Calls{"InitInstance", "Run", "PumpMessage", "PumpMessage", "ExitInstance"}));
    EXPECT_EQ(app.m_msgCur.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(WinAppTest, FailedStartEndsWithExitInstanceAndNoLoop) {
    CTestApp app(u"test");
    // A start that answers FALSE skips Run, yet ExitInstance still runs and its 5 becomes the
    // result of the entry.
    app.start = [] { return FALSE; };
    app.exitCode = 5;
    EXPECT_EQ(RunEntry(), 5);
    EXPECT_EQ(app.calls, (Calls{"InitInstance", "ExitInstance"}));
}

TEST_F(WinAppTest, EmptyQueueGivesIdleCallsUntilIdleIsDoneThenTheLoopWaits) {
    CTestApp app(u"test");
    app.idleRounds = 2;
    CTimerWnd wnd;
    wnd.action = [](CTimerWnd&) { PostQuitMessage(3); };
    app.start = [&] {
        // Without the window there would be no timer and so nothing to end the loop. Answering
        // FALSE makes a failed creation end the entry instead of leaving it waiting.
        if (!wnd.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr)) {
            return FALSE;
        }
        wnd.SetTimer(1, 500);
        return TRUE;
    };
    EXPECT_EQ(RunEntry(), 3);
    // OnIdle 0 asks for another round and OnIdle 1 ends idling. The first PumpMessage then waits
    // for WM_TIMER, whose action posts the quit message, and the second takes that message with no
    // idle call in between.
    EXPECT_EQ(app.calls, (Calls{"InitInstance", "Run", "OnIdle 0", "OnIdle 1", "PumpMessage",
                                "PumpMessage", "ExitInstance"}));
    // The exact 500 holds when the clock starts the test at 0 and moves on just as far as the
    // timer's due time.
    EXPECT_EQ(win32::Clock::Now(), 500) << "the loop waited for the timer";
}

TEST_F(WinAppTest, IdleCountStartsAgainAfterEachMessage) {
    CTestApp app(u"test");
    app.idleRounds = 1;
    CTimerWnd wnd;
    int ticks = 0;
    wnd.action = [&](CTimerWnd& w) {
        // The first tick sets the timer again, which empties the queue for a second idle phase;
        // the second tick quits. OnTimer has already killed the old timer, so reusing id 1 is
        // fine.
        if (++ticks == 2) {
            PostQuitMessage(0);
        } else {
            w.SetTimer(1, 100);
        }
    };
    app.start = [&] {
        wnd.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
        wnd.SetTimer(1, 100);
        return TRUE;
    };
    EXPECT_EQ(RunEntry(), 0);
    // After the first timer message the queue is empty again and the count is back at 0, so the
    // log shows "OnIdle 0" twice and no "OnIdle 1". The second tick leaves WM_QUIT waiting, so the
    // last PumpMessage follows directly.
    EXPECT_EQ(app.calls, (Calls{"InitInstance", "Run", "OnIdle 0", "PumpMessage", "OnIdle 0",
                                "PumpMessage", "PumpMessage", "ExitInstance"}));
}

TEST_F(WinAppTest, MainWindowsDestructionEndsTheLoop) {
    CTestApp app(u"test");
    bool deleted = false;
    app.start = [&] {
        // The frame deletes itself after its window is destroyed. The test must not delete it, nor
        // use the pointer once RunEntry has returned.
        auto* frame = new CMainWnd(&deleted);
        app.m_pMainWnd = frame;
        if (!frame->Create(nullptr, u"main")) return FALSE;
        // The timer starts the whole chain: WM_TIMER posts WM_CLOSE, closing destroys the main
        // window, and that destruction ends the loop with code 0.
        frame->SetTimer(1, 1000);
        return TRUE;
    };
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_TRUE(deleted);
    // The application's pointer is cleared along with the window, so it does not go on pointing to
    // the deleted frame.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(app.calls.back(), "ExitInstance");
}

TEST_F(WinAppTest, WindowsLeftAtTheEndGoWithTheProgramAndTheirObjectsWithThem) {
    CTestApp app(u"test");
    bool mainDeleted = false;
    bool otherDeleted = false;
    HWND other = nullptr;
    app.start = [&] {
        auto* frame = new CMainWnd(&mainDeleted);
        app.m_pMainWnd = frame;
        auto* left = new CMainWnd(&otherDeleted);  // a frame the program never closes
        if (!frame->Create(nullptr, u"main") || !left->Create(nullptr, u"left")) return FALSE;
        // The handle is copied now because the object behind left is deleted by the time RunEntry
        // returns.
        other = left->GetSafeHwnd();
        // The timer is set on the main frame alone. The other frame gets no WM_CLOSE and is still
        // open when the loop ends, so its window and object have to go during the program's end.
        frame->SetTimer(1, 1000);
        return TRUE;
    };
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_TRUE(mainDeleted);
    EXPECT_FALSE(IsWindow(other));
    EXPECT_TRUE(otherDeleted);
}

LRESULT RefusingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // FALSE in answer to WM_QUERYENDSESSION refuses the end of the session; other messages get the
    // default handling.
    if (message == WM_QUERYENDSESSION) return FALSE;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(WinAppTest, TheEndOfTheSessionShutsTheApplicationDownThroughItsMainWindow) {
    WNDCLASSW refusing{};
    refusing.lpfnWndProc = &RefusingProc;
    refusing.lpszClassName = u"RefusesTheEnd";
    // Registered once ahead of the loop, since the class outlives the windows that a case makes
    // from it.
    RegisterClassW(&refusing);
    struct Case {
        const char* name;
        bool isMainWindow;
        bool refused;
        bool shutsDown;
    };
    const Case cases[] = {
        {"the main window", true, false, true},
        {"a window that is not the main one", false, false, false},
        {"a session another window refused", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestApp app(u"test");
        CWnd main;
        ASSERT_TRUE(
            main.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
        if (c.isMainWindow) app.m_pMainWnd = &main;
        HWND other = c.refused ? CreateWindowExW(0, refusing.lpszClassName, u"", WS_POPUP, 0, 0, 1,
                                                 1, nullptr, nullptr, nullptr, nullptr)
                               : nullptr;
        // The result says whether the session may end, not whether the application shut down. The
        // second case answers true although the calls stay empty, because its window is not the
        // main one.
        EXPECT_EQ(win32::EndSessionForThread(ENDSESSION_LOGOFF), !c.refused);
        EXPECT_EQ(app.calls, c.shutsDown ? Calls{"ExitInstance"} : Calls{});
        // main is destroyed before app, as it was declared later, so the pointer is taken back
        // while both still exist.
        app.m_pMainWnd = nullptr;
        // A refusing window left open would also refuse the end of the session in a later case.
        if (other != nullptr) DestroyWindow(other);
    }
}

TEST_F(WinAppTest, TaskbarInteractionIsSetBeforeTheMainWindowExists) {
    CTestApp app(u"test");
    EXPECT_TRUE(app.EnableTaskbarInteraction(FALSE));
    EXPECT_FALSE(app.IsTaskbarInteractionEnabled());
    CWnd main;
    ASSERT_TRUE(
        main.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    app.m_pMainWnd = &main;
    // Once the main window exists the call is refused, and the FALSE set earlier stays in force.
    EXPECT_FALSE(app.EnableTaskbarInteraction(TRUE));
    EXPECT_FALSE(app.IsTaskbarInteractionEnabled());
    app.m_pMainWnd = nullptr;
}

TEST_F(WinAppTest, StartUpServicesReportWhatTheSystemOffers) {
    EXPECT_TRUE(AfxSocketInit());
    // Windows Sockets really started: sockets can be made.
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    closesocket(s);
    EXPECT_TRUE(AfxOleInit());
    EXPECT_TRUE(SystemSupport::IsOleInitialized());
    AfxOleTerm();
    EXPECT_FALSE(SystemSupport::IsOleInitialized());
    AfxEnableControlContainer();
    EXPECT_TRUE(SystemSupport::IsControlContainerEnabled());

    // The second half takes the services away after they had started. A failed AfxSocketInit must
    // report FALSE and leave sockets marked as not initialized, in spite of the earlier success.
    SystemSupport::SetSocketsAvailable(false);
    EXPECT_FALSE(AfxSocketInit());
    EXPECT_FALSE(SystemSupport::AreSocketsInitialized());
    SystemSupport::SetOleAvailable(false);
    EXPECT_FALSE(AfxOleInit());
    EXPECT_FALSE(SystemSupport::IsOleInitialized());
}

TEST_F(WinAppTest, ApplicationObjectIsTheLatestConstructed) {
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        // The inner block ends the object's life before the last check, which shows that the
        // destructor withdraws it from AfxGetApp.
        CTestApp app(u"named");
        EXPECT_EQ(AfxGetApp(), &app);
        // Wrapping the pointer in a string compares the text; two LPCWSTR values would be compared
        // by address.
        EXPECT_EQ(std::u16string(AfxGetAppName()), u"named");
        app.SetAppID(u"Orvex.LumenoNet.1.0");
        EXPECT_EQ(std::u16string(app.m_pszAppID), u"Orvex.LumenoNet.1.0");
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST_F(WinAppTest, ApplicationNameComesFromTheStringResourceWhenNotGiven) {
    win32::ResourceTable::Instance().AddString(AFX_IDS_APP_TITLE, u"루메노넷");
    struct Case {
        const char* name;
        LPCWSTR given;
        std::u16string expected;
    };
    const Case cases[] = {
        {"given", u"Given", u"Given"},
        {"from AFX_IDS_APP_TITLE", nullptr, u"루메노넷"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestApp app(c.given);
        // A refused start keeps the run short, with no loop to end. The name is read after
        // RunEntry, by which time a null name has been filled in from the string resource.
        app.start = [] { return FALSE; };
        RunEntry();
        ASSERT_NE(app.m_pszAppName, nullptr);
        EXPECT_EQ(std::u16string(app.m_pszAppName), c.expected);
    }
}

TEST_F(WinAppTest, MessageBoxesCarryTheApplicationNameAndReturnTheAnswer) {
    win32::ResourceTable::Instance().AddString(104, u"Windows 소켓을 초기화하지 못했습니다.");
    CTestApp app(u"루메노넷");
    CWnd main;
    ASSERT_TRUE(
        main.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));

    // The answer is supplied before the box opens, because the call that opens it returns only
    // with an answer.
    desktop.AnswerMessageBox(IDOK);
    EXPECT_EQ(AfxMessageBox(u"FAIL CEF"), IDOK);
    desktop.AnswerMessageBox(IDOK);
    // The number is looked up as a string resource, the one added under 104 at the top of the
    // test.
    EXPECT_EQ(AfxMessageBox(104), IDOK);
    // From here on AfxMessageBox has a main window to use as owner; the two boxes before it have a
    // null owner.
    app.m_pMainWnd = &main;
    desktop.AnswerMessageBox(IDNO);
    EXPECT_EQ(AfxMessageBox(u"종료하시겠습니까?", MB_YESNO), IDNO);
    desktop.AnswerMessageBox(IDYES);
    // A null caption falls back to the application's name, so this box carries the same caption as
    // the others.
    EXPECT_EQ(main.MessageBox(u"own", nullptr, MB_YESNO), IDYES);
    app.m_pMainWnd = nullptr;

    auto boxes = desktop.MessageBoxes();
    // The loop below indexes texts and owners by box, so a fifth box would read past the end of
    // both arrays.
    ASSERT_EQ(boxes.size(), 4u);
    const std::u16string texts[] = {u"FAIL CEF", u"Windows 소켓을 초기화하지 못했습니다.",
                                    u"종료하시겠습니까?", u"own"};
    const HWND owners[] = {nullptr, nullptr, main.m_hWnd, main.m_hWnd};
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i].text, texts[i]);
        EXPECT_EQ(boxes[i].caption, u"루메노넷");
        EXPECT_EQ(boxes[i].owner, owners[i]);
    }
    EXPECT_EQ(boxes[2].type, MB_YESNO);
}

TEST_F(WinAppTest, StartUpRegistersForRestartWhenAsked) {
    struct Case {
        const char* name;
        DWORD flags;
        bool registered;
    };
    const Case cases[] = {
        {"restart support", AFX_RESTART_MANAGER_SUPPORT_RESTART, true},
        {"no restart support", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The registration is held outside the application object. Without this reset the second
        // case would still see the one made by the first.
        win32::RestartManager::Reset();
        // A plain CWinApp is needed here: CTestApp::InitInstance does not call the base class, and
        // the base class is what registers for restart.
        CWinApp app(u"test");
        app.m_dwRestartManagerSupportFlags = c.flags;
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(win32::RestartManager::Registration().registered, c.registered);
    }
}

}  // namespace
}  // namespace lumeno::afx::test
