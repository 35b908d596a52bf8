// Message maps: which handler a message reaches (own map, base map, DefWindowProc), how
// handlers get their parameters, and how commands are routed.
#include <cstdio>
#include <string>
#include <vector>

#include "AfxTestSupport.h"

namespace lumeno::afx::test {
namespace {

// Sends messages to a window whose handlers write their name and parameters as text, and compares
// that text and the returned result with a table. A message goes to the window's own map, then to
// the base class's map, and what neither handles ends in the DefWindowProc override, which logs it
// separately. Both logs belong to the window and are cleared before each table case, as creating a
// window already fills them.
std::string Hwnd(const CWnd* wnd, HWND other) {
    if (wnd == nullptr) return "null";
    return wnd->m_hWnd == other ? "other" : "someone";
}

// Records every handler call and every message that reaches DefWindowProc.
class CRecordingWnd : public CWnd {
public:
    std::vector<std::string> calls;
    std::vector<MSG> defaults;
    // The handle of the test's second window, by which handlers tell whether the CWnd they were
    // given stands for it.
    HWND other = nullptr;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Logged before the base call, since the default handling of WM_CLOSE destroys the window
        // and resets m_hWnd. The unused time and point stay zero.
        defaults.push_back(MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}});
        return CWnd::DefWindowProc(message, wParam, lParam);
    }

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override { return ClassMessageMap(); }

protected:
    void Record(const char* format, auto... values) {
        // Text without values is stored as it is and never goes through snprintf as a format.
        if constexpr (sizeof...(values) == 0) {
            calls.emplace_back(format);
        } else {
            char text[160];
            // Values pass as C variable arguments, so callers cast pointer-sized ones to the type
            // the format names. Text beyond 159 characters is cut off.
            std::snprintf(text, sizeof text, format, values...);
            calls.emplace_back(text);
        }
    }

    void OnTimer(UINT_PTR id) { Record("base OnTimer %u", static_cast<unsigned>(id)); }
    // Asks for the default handling with other parameters: Default() must still pass on
    // the message's own.
    void OnSize(UINT type, int cx, int cy) {
        Record("base OnSize %u %dx%d", type, cx, cy);
        CWnd::OnSize(SIZE_MINIMIZED, 1, 1);
    }
    // Mapped to both 40001 and 40002. The derived class maps 40002 again, so there only 40001
    // still arrives here.
    void OnBaseCommand() { Record("base command"); }
};

const MessageMap& CRecordingWnd::ClassMessageMap() {
    static const MessageMap map(&CWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_TIMER, &CRecordingWnd::OnTimer>(),
                                    MapMessage<WM_SIZE, &CRecordingWnd::OnSize>(),
                                    MapCommand<40001, &CRecordingWnd::OnBaseCommand>(),
                                    MapCommand<40002, &CRecordingWnd::OnBaseCommand>(),
                                });
    return map;
}

// Maps one handler of every cracked form, overriding the base's WM_TIMER and command 40002.
class CCrackingWnd : public CRecordingWnd {
public:
    static const MessageMap& ClassMessageMap();
    // Being virtual, this makes the lookup start at the most derived map, even when the message
    // enters through base class code.
    const MessageMap& GetMessageMap() const override { return ClassMessageMap(); }

protected:
    // Neither OnTimer is virtual. This one runs because its map entry is found before the base
    // map's entry for WM_TIMER.
    void OnTimer(UINT_PTR id) { Record("OnTimer %u", static_cast<unsigned>(id)); }
    void OnMove(int x, int y) { Record("OnMove %d,%d", x, y); }
    void OnSizing(UINT side, LPRECT r) {
        Record("OnSizing %u %d,%d,%d,%d", side, r->left, r->top, r->right, r->bottom);
    }
    void OnMoving(UINT side, LPRECT r) {
        Record("OnMoving %u %d,%d,%d,%d", side, r->left, r->top, r->right, r->bottom);
    }
    void OnGetMinMaxInfo(MINMAXINFO* info) {
        Record("OnGetMinMaxInfo %d,%d", info->ptMinTrackSize.x, info->ptMinTrackSize.y);
    }
    // Does not pass the message on, so the window must survive WM_CLOSE; the table test checks
    // this after its last case.
    void OnClose() { Record("OnClose"); }
    void OnPaint() { Record("OnPaint"); }
    void OnNcPaint() { Record("OnNcPaint"); }
    void OnMouseLeave() { Record("OnMouseLeave"); }
    BOOL OnEraseBkgnd(HDC dc) {
        // The handle is just a number from the table (1234 in hex) and is printed, never drawn on.
        Record("OnEraseBkgnd %x", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(dc)));
        return TRUE;
    }
    BOOL OnNcActivate(BOOL active) {
        Record("OnNcActivate %d", active);
        // Returns the opposite of its input, so the two caption cases show that the result comes
        // from the handler: 1 gives FALSE and 0 gives TRUE.
        return !active;
    }
    void OnSetFocus(CWnd* previous) { Record("OnSetFocus %s", Hwnd(previous, other).c_str()); }
    BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* data) {
        Record("OnCopyData %s %x/%u", Hwnd(sender, other).c_str(),
               static_cast<unsigned>(data->dwData), static_cast<unsigned>(data->cbData));
        return TRUE;
    }
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
        // The hit test comes from the low word of lParam and the message from the high word, so
        // MAKELPARAM(1, WM_MOUSEMOVE) prints as "1 200", the message in hex.
        Record("OnSetCursor %s %u %x", Hwnd(wnd, other).c_str(), hitTest, message);
        return TRUE;
    }
    void OnMouseMove(UINT keys, POINT p) { Record("OnMouseMove %u %d,%d", keys, p.x, p.y); }
    void OnLButtonDown(UINT keys, POINT p) { Record("OnLButtonDown %u %d,%d", keys, p.x, p.y); }
    void OnLButtonUp(UINT keys, POINT p) { Record("OnLButtonUp %u %d,%d", keys, p.x, p.y); }
    // Messages from WM_APP up have no known layout, so both parameters arrive unchanged and the 33
    // must come back from SendMessageW.
    LRESULT OnPacket(WPARAM w, LPARAM l) {
        Record("OnPacket %u %d", static_cast<unsigned>(w), static_cast<int>(l));
        return 33;
    }
    void OnExit() { Record("OnExit"); }
    void OnOverridden() { Record("derived command"); }
    // One handler serves the whole range, so it needs the id to tell the commands apart.
    void OnTrader(UINT id) { Record("OnTrader %u", id); }
};

const MessageMap& CCrackingWnd::ClassMessageMap() {
    // Links to the recording class's map, not directly to CWnd's; otherwise WM_SIZE and command
    // 40001 would never reach the base handlers.
    static const MessageMap map(&CRecordingWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_TIMER, &CCrackingWnd::OnTimer>(),
                                    MapMessage<WM_MOVE, &CCrackingWnd::OnMove>(),
                                    MapMessage<WM_SIZING, &CCrackingWnd::OnSizing>(),
                                    MapMessage<WM_MOVING, &CCrackingWnd::OnMoving>(),
                                    MapMessage<WM_GETMINMAXINFO, &CCrackingWnd::OnGetMinMaxInfo>(),
                                    MapMessage<WM_CLOSE, &CCrackingWnd::OnClose>(),
                                    MapMessage<WM_PAINT, &CCrackingWnd::OnPaint>(),
                                    MapMessage<WM_NCPAINT, &CCrackingWnd::OnNcPaint>(),
                                    MapMessage<WM_MOUSELEAVE, &CCrackingWnd::OnMouseLeave>(),
                                    MapMessage<WM_ERASEBKGND, &CCrackingWnd::OnEraseBkgnd>(),
                                    MapMessage<WM_NCACTIVATE, &CCrackingWnd::OnNcActivate>(),
                                    MapMessage<WM_SETFOCUS, &CCrackingWnd::OnSetFocus>(),
                                    MapMessage<WM_COPYDATA, &CCrackingWnd::OnCopyData>(),
                                    MapMessage<WM_SETCURSOR, &CCrackingWnd::OnSetCursor>(),
                                    MapMessage<WM_MOUSEMOVE, &CCrackingWnd::OnMouseMove>(),
                                    MapMessage<WM_LBUTTONDOWN, &CCrackingWnd::OnLButtonDown>(),
                                    MapMessage<WM_LBUTTONUP, &CCrackingWnd::OnLButtonUp>(),
                                    MapMessage<WM_APP + 1, &CCrackingWnd::OnPacket>(),
                                    MapCommand<32773, &CCrackingWnd::OnExit>(),
                                    MapCommand<40002, &CCrackingWnd::OnOverridden>(),
                                    MapCommandRange<1000, 1100, &CCrackingWnd::OnTrader>(),
                                });
    return map;
}

class MessageMapTest : public AfxTest {
protected:
    void SetUp() override {
        AfxTest::SetUp();
        // Created first, because the window under test needs its handle.
        ASSERT_TRUE(
            other.CreateEx(0, PlainClass(), u"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        ASSERT_TRUE(
            wnd.CreateEx(0, PlainClass(), u"wnd", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        wnd.other = other.m_hWnd;
        // Creation itself sends messages, and these must not count as results of a test.
        wnd.calls.clear();
        wnd.defaults.clear();
    }

    CCrackingWnd wnd;
    CWnd other;
};

// A wParam standing for the test's other window.
constexpr WPARAM kOther = ~WPARAM{0};

// These objects are not const, as the handlers take plain pointers, and they live at file scope
// because the table stores their addresses.
RECT movingRect{1, 2, 3, 4};
MINMAXINFO minMax{{0, 0}, {0, 0}, {0, 0}, {10, 20}, {0, 0}};
// The data pointer is null although the size says 3, so a handler may print the size but must not
// read the data.
COPYDATASTRUCT copyData{0x8196, 3, nullptr};

struct CrackCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* call;
    // What SendMessageW must return. Handlers without a result give 0, except for WM_SIZING and
    // WM_MOVING, where TRUE is expected.
    LRESULT result;
};

// The signed rows guard against reading coordinates as unsigned: -5 is stored as the word 65531
// and must come out as -5 again. The accelerator row has 1 in the high word of wParam and must
// still reach the same handler as the menu command.
const CrackCase kCrackCases[] = {
    {"timer id", WM_TIMER, 50000, 0, "OnTimer 50000", 0},
    {"move, signed", WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(-5), 7), "OnMove -5,7", 0},
    {"sizing", WM_SIZING, 8, reinterpret_cast<LPARAM>(&movingRect), "OnSizing 8 1,2,3,4", TRUE},
    {"moving", WM_MOVING, 0, reinterpret_cast<LPARAM>(&movingRect), "OnMoving 0 1,2,3,4", TRUE},
    {"min max info", WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&minMax),
     "OnGetMinMaxInfo 10,20", 0},
    {"close", WM_CLOSE, 0, 0, "OnClose", 0},
    {"paint", WM_PAINT, 0, 0, "OnPaint", 0},
    {"non-client paint", WM_NCPAINT, 1, 0, "OnNcPaint", 0},
    {"mouse leave", WM_MOUSELEAVE, 0, 0, "OnMouseLeave", 0},
    {"erase background", WM_ERASEBKGND, 0x1234, 0, "OnEraseBkgnd 1234", TRUE},
    {"activate caption", WM_NCACTIVATE, 1, 0, "OnNcActivate 1", FALSE},
    {"deactivate caption", WM_NCACTIVATE, 0, 0, "OnNcActivate 0", TRUE},
    {"focus from a window", WM_SETFOCUS, kOther, 0, "OnSetFocus other", 0},
    {"focus from nowhere", WM_SETFOCUS, 0, 0, "OnSetFocus null", 0},
    {"copy data", WM_COPYDATA, kOther, reinterpret_cast<LPARAM>(&copyData),
     "OnCopyData other 8196/3", TRUE},
    {"set cursor", WM_SETCURSOR, kOther, MAKELPARAM(1, WM_MOUSEMOVE), "OnSetCursor other 1 200",
     TRUE},
    {"mouse move, signed", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-3), 4),
     "OnMouseMove 1 -3,4", 0},
    {"button down", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6), "OnLButtonDown 1 5,6", 0},
    {"button up", WM_LBUTTONUP, 0, MAKELPARAM(5, 6), "OnLButtonUp 0 5,6", 0},
    {"own message, raw", WM_APP + 1, 7, -9, "OnPacket 7 -9", 33},
    {"command", WM_COMMAND, MAKEWPARAM(32773, 0), 0, "OnExit", 0},
    {"accelerator command", WM_COMMAND, MAKEWPARAM(32773, 1), 0, "OnExit", 0},
    {"range, first", WM_COMMAND, 1000, 0, "OnTrader 1000", 0},
    {"range, last", WM_COMMAND, 1100, 0, "OnTrader 1100", 0},
    {"command of the base map", WM_COMMAND, 40001, 0, "base command", 0},
    {"command overridden", WM_COMMAND, 40002, 0, "derived command", 0},
    {"message overridden", WM_TIMER, 7, 0, "OnTimer 7", 0},
};

TEST_F(MessageMapTest, HandlersGetTheirParametersCrackedAndGiveTheirResult) {
    for (const CrackCase& c : kCrackCases) {
        SCOPED_TRACE(c.name);
        wnd.calls.clear();
        wnd.defaults.clear();
        // Window handles are not known when the table is built, so the marker is replaced here. No
        // row may use the all-ones value as a real wParam.
        WPARAM wParam = c.wParam == kOther ? reinterpret_cast<WPARAM>(other.m_hWnd) : c.wParam;
        EXPECT_EQ(SendMessageW(wnd.m_hWnd, c.message, wParam, c.lParam), c.result);
        // Exactly one entry is allowed, so an overridden base handler must not run as well.
        EXPECT_EQ(wnd.calls, std::vector<std::string>{c.call});
        EXPECT_TRUE(wnd.defaults.empty()) << "a handled message reached DefWindowProc";
    }
    EXPECT_TRUE(IsWindow(wnd.m_hWnd)) << "a handled WM_CLOSE still closed the window";
}

TEST_F(MessageMapTest, BaseMapHandlesWhatTheClassDoesNotAndDefaultGetsTheOriginalParameters) {
    // The derived map has no WM_SIZE, so the base handler gets 2 (maximised) and 640x480. It
    // passes other values to CWnd::OnSize, yet the logged default must show the ones sent here.
    EXPECT_EQ(SendMessageW(wnd.m_hWnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480)), 0);
    EXPECT_EQ(wnd.calls, std::vector<std::string>{"base OnSize 2 640x480"});
    ASSERT_EQ(wnd.defaults.size(), 1u);
    EXPECT_EQ(wnd.defaults[0].message, WM_SIZE);
    EXPECT_EQ(wnd.defaults[0].wParam, SIZE_MAXIMIZED);
    EXPECT_EQ(wnd.defaults[0].lParam, MAKELPARAM(640, 480));
}

TEST_F(MessageMapTest, UnmappedMessagesAndCommandsGoToDefWindowProc) {
    struct Unmapped {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    const Unmapped cases[] = {
        {"own message", WM_APP + 2, 5},
        {"command below the range", WM_COMMAND, 999},
        {"command above the range", WM_COMMAND, 1101},
        {"control notification that is no command", WM_COMMAND, MAKEWPARAM(1000, 5)},
    };
    for (const Unmapped& c : cases) {
        SCOPED_TRACE(c.name);
        wnd.calls.clear();
        wnd.defaults.clear();
        // A nonzero high word is a notification code, which a control sends along with its handle.
        // Id 1000 lies in the mapped range, but code 5 keeps it from counting as a command.
        LPARAM control = c.message == WM_COMMAND && HIWORD(c.wParam) != 0
                             ? reinterpret_cast<LPARAM>(other.m_hWnd)
                             : 0;
        SendMessageW(wnd.m_hWnd, c.message, c.wParam, control);
        EXPECT_TRUE(wnd.calls.empty());
        ASSERT_EQ(wnd.defaults.size(), 1u);
        EXPECT_EQ(wnd.defaults[0].message, c.message);
        EXPECT_EQ(wnd.defaults[0].wParam, c.wParam);
    }
}

TEST_F(MessageMapTest, UnhandledCloseReachesTheDefaultWhichDestroysTheWindow) {
    CRecordingWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, PlainClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Kept separately, as the object's own handle is null once the window is destroyed.
    HWND hwnd = plain.m_hWnd;
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(plain.m_hWnd, nullptr) << "the object stays attached to a destroyed window";
}

TEST_F(MessageMapTest, HandlerInfoNamesTheHandlingObjectWithoutCallingIt) {
    AFX_CMDHANDLERINFO info{nullptr};
    // With a handler info structure the routing fills in the target and reports success without
    // running the handler. Id 1050 lies inside the mapped range, while 1101 below is just past its
    // end.
    EXPECT_TRUE(wnd.OnCmdMsg(1050, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &wnd);
    EXPECT_TRUE(wnd.calls.empty());
    EXPECT_FALSE(wnd.OnCmdMsg(1101, CN_COMMAND, nullptr, &info));
}

}  // namespace
}  // namespace lumeno::afx::test
