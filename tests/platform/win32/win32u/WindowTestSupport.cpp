/*
 * Records what the test windows receive and compares it with expected sequences. A posted message
 * first passes the queue hook, which remembers it; the window procedure then logs it as posted,
 * asks the test's answers and falls back to the default procedure. A sent message reaches the
 * procedure directly and is logged as sent. The log, the answers and the remembered message are
 * static because hooks and window procedures are plain functions with no fixture pointer, so SetUp
 * and TearDown must clear them.
 */
#include "platform/win32/win32u/WindowTestSupport.h"

namespace lumeno::win32::testing {

void WindowTest::SetUp() {
    log.clear();
    taken.reset();
    queueHook = SetWindowsHookExW(WH_GETMESSAGE, &WindowTest::TakenFromQueue, nullptr, 0);
    ASSERT_NE(queueHook, nullptr);
    answers.clear();
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &WindowTest::CALLBACK_Proc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class brush may be a system colour index plus one; the one keeps index 0 apart from a null
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClass;
    WNDCLASSW existing{};
    // TearDown leaves the class registered, so from the second test on it is found here.
    // Registering it again would return 0 and fail the set-up.
    if (!GetClassInfoW(nullptr, kClass, &existing)) {
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    // Set for each test, so a test may change the screen or the taskbar without the next one
    // noticing.
    desktop.SetScreen(1920, 1080);
    desktop.SetTaskbar(TaskbarEdge::Bottom, 40);
}

// The answers go first: they may hold references to locals of the test body, which are gone by
// now, and the reset can still send messages. The log is cleared last because the reset and the
// emptied queue may add to it.
void WindowTest::TearDown() {
    answers.clear();
    desktop.Reset();
    desktop.RunUntilIdle();
    UnhookWindowsHookEx(queueHook);
    log.clear();
}

LRESULT WindowTest::TakenFromQueue(int code, WPARAM removed, LPARAM msg) {
    // Only a removal counts. A peek with PM_NOREMOVE leaves the message queued, and noting it
    // could make an equal sent message pass for the posted one. The MSG is copied because its
    // pointer holds only during the hook call.
    if (code == HC_ACTION && removed == PM_REMOVE) taken = *reinterpret_cast<const MSG*>(msg);
    return CallNextHookEx(queueHook, code, removed, msg);
}

LRESULT WindowTest::CALLBACK_Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // All four fields must agree, as another message may be sent between the removal from the
    // queue and the dispatch.
    const bool posted = taken && taken->hwnd == h && taken->message == m && taken->wParam == w &&
                        taken->lParam == l;
    // Reset before anything else runs, since handling a message can send more. A posted WM_CLOSE
    // is logged as posted, and the WM_DESTROY sent while it is handled finds nothing remembered
    // and is logged as sent.
    taken.reset();
    // Logged before it is answered, so messages sent during the handling stand after the one that
    // caused them.
    log.push_back({h, m, w, l, posted});
    auto it = answers.find(m);
    if (it != answers.end()) {
        // An empty result means the test only watched, and the default procedure still runs.
        if (auto r = it->second(h, m, w, l)) return *r;
    }
    return DefWindowProcW(h, m, w, l);
}

// Turns the edges of the rectangle into position and size: {10, 10, 210, 110} becomes 200 by 100
// at (10, 10). A failed creation is returned as null without failing the test, because some tests
// expect it.
HWND WindowTest::Make(DWORD style, DWORD exStyle, RECT r, HWND parent, const char16_t* text) {
    return CreateWindowExW(exStyle, kClass, text, style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, nullptr, nullptr, nullptr);
}

// Returns a copy, so a list taken before further calls does not grow with the log.
std::vector<UINT> WindowTest::Messages(HWND hwnd) const {
    std::vector<UINT> out;
    for (const Logged& l : log) {
        if (hwnd == nullptr || l.hwnd == hwnd) out.push_back(l.message);
    }
    return out;
}

// Takes the first sequence by value, so the shared constants stay unchanged and calls can be
// nested.
Sequence Join(Sequence a, const Sequence& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

namespace {

// Without kPosted a message must have been sent; kSent itself is not looked at. {WM_SHOWWINDOW,
// kSent | kWParam, TRUE} thus asks for a sent message with wParam 1 and accepts any lParam.
bool Matches(const Expected& e, const Logged& l) {
    return e.message == l.message && ((e.flags & kPosted) != 0) == l.posted &&
           (!(e.flags & kWParam) || e.wParam == l.wParam) &&
           (!(e.flags & kLParam) || e.lParam == l.lParam);
}

std::string Describe(UINT message, bool posted, WPARAM w, LPARAM l) {
    return Name(message) + (posted ? " posted" : " sent") + " wParam=" + std::to_string(w) +
           " lParam=" + std::to_string(l);
}

}  // namespace

::testing::AssertionResult WindowTest::Received(HWND hwnd, const Sequence& expected) const {
    std::vector<Logged> got;
    for (const Logged& l : log) {
        if (hwnd == nullptr || l.hwnd == hwnd) got.push_back(l);
    }
    // Starts with the lengths, and the loop runs only while they agree, so expected[i] stays in
    // range. It stops at the first difference.
    bool same = got.size() == expected.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) same = Matches(expected[i], got[i]);
    if (same) return ::testing::AssertionSuccess();
    std::string text = "expected:\n";
    for (const Expected& e : expected) {
        text += "  " + Name(e.message) + ((e.flags & kPosted) ? " posted" : " sent");
        // Expected parameters are printed only when they are compared; the logged lines below show
        // both.
        if (e.flags & kWParam) text += " wParam=" + std::to_string(e.wParam);
        if (e.flags & kLParam) text += " lParam=" + std::to_string(e.lParam);
        text += "\n";
    }
    text += "logged:\n";
    for (const Logged& l : got) {
        text += "  " + Describe(l.message, l.posted, l.wParam, l.lParam) + "\n";
    }
    return ::testing::AssertionFailure() << text;
}

// Gives the name without its WM_ prefix. Tests compare these strings with their own lists, so
// changing one here means changing it there.
std::string Name(UINT m) {
    static const std::map<UINT, const char*> names = {{WM_CREATE, "CREATE"},
                                                      {WM_DESTROY, "DESTROY"},
                                                      {WM_MOVE, "MOVE"},
                                                      {WM_SIZE, "SIZE"},
                                                      {WM_ACTIVATE, "ACTIVATE"},
                                                      {WM_SETFOCUS, "SETFOCUS"},
                                                      {WM_KILLFOCUS, "KILLFOCUS"},
                                                      {WM_SETTEXT, "SETTEXT"},
                                                      {WM_GETTEXT, "GETTEXT"},
                                                      {WM_PAINT, "PAINT"},
                                                      {WM_CLOSE, "CLOSE"},
                                                      {WM_ERASEBKGND, "ERASEBKGND"},
                                                      {WM_SHOWWINDOW, "SHOWWINDOW"},
                                                      {WM_SETCURSOR, "SETCURSOR"},
                                                      {WM_MOUSEACTIVATE, "MOUSEACTIVATE"},
                                                      {WM_GETMINMAXINFO, "GETMINMAXINFO"},
                                                      {WM_WINDOWPOSCHANGING, "WINDOWPOSCHANGING"},
                                                      {WM_WINDOWPOSCHANGED, "WINDOWPOSCHANGED"},
                                                      {WM_NCCREATE, "NCCREATE"},
                                                      {WM_NCDESTROY, "NCDESTROY"},
                                                      {WM_NCCALCSIZE, "NCCALCSIZE"},
                                                      {WM_NCHITTEST, "NCHITTEST"},
                                                      {WM_NCPAINT, "NCPAINT"},
                                                      {WM_NCACTIVATE, "NCACTIVATE"},
                                                      {WM_NCLBUTTONDOWN, "NCLBUTTONDOWN"},
                                                      {WM_NCMOUSEMOVE, "NCMOUSEMOVE"},
                                                      {WM_NCLBUTTONUP, "NCLBUTTONUP"},
                                                      {WM_KEYDOWN, "KEYDOWN"},
                                                      {WM_KEYUP, "KEYUP"},
                                                      {WM_CHAR, "CHAR"},
                                                      {WM_MOUSEWHEEL, "MOUSEWHEEL"},
                                                      {WM_COMMAND, "COMMAND"},
                                                      {WM_SYSCOMMAND, "SYSCOMMAND"},
                                                      {WM_TIMER, "TIMER"},
                                                      {WM_MOUSEMOVE, "MOUSEMOVE"},
                                                      {WM_LBUTTONDOWN, "LBUTTONDOWN"},
                                                      {WM_LBUTTONUP, "LBUTTONUP"},
                                                      {WM_RBUTTONDOWN, "RBUTTONDOWN"},
                                                      {WM_RBUTTONUP, "RBUTTONUP"},
                                                      {WM_SIZING, "SIZING"},
                                                      {WM_MOVING, "MOVING"},
                                                      {WM_CAPTURECHANGED, "CAPTURECHANGED"},
                                                      {WM_ENTERSIZEMOVE, "ENTERSIZEMOVE"},
                                                      {WM_EXITSIZEMOVE, "EXITSIZEMOVE"},
                                                      {WM_MOUSELEAVE, "MOUSELEAVE"},
                                                      {WM_ENTERMENULOOP, "ENTERMENULOOP"},
                                                      {WM_EXITMENULOOP, "EXITMENULOOP"},
                                                      {WM_INITMENUPOPUP, "INITMENUPOPUP"},
                                                      {WM_GETTEXTLENGTH, "GETTEXTLENGTH"},
                                                      {WM_USER, "USER"},
                                                      {WM_USER + 1, "USER+1"},
                                                      {WM_USER + 2, "USER+2"}};
    auto it = names.find(m);
    return it != names.end() ? it->second : "0x" + std::to_string(m);
}

// Keeps order and repeats, so tests can count a name or compare the end of a list.
std::vector<std::string> Names(const std::vector<UINT>& messages) {
    std::vector<std::string> out;
    for (UINT m : messages) out.push_back(Name(m));
    return out;
}

}  // namespace lumeno::win32::testing
