// A small fixture for window tests: the virtual clock, a fresh desktop, and a window class
// whose procedure logs every message — sent by a call, or posted and taken from the queue
// (seen by a WH_GETMESSAGE hook) — and lets a test answer chosen messages itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win32/Windows.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

namespace lumeno::win32::testing {

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool posted;  // dispatched after the queue gave it out; otherwise sent
};

// One expected message of a sequence, in the form Wine's message tests use,
// {WM_SHOWWINDOW, kSent | kWParam, TRUE}: the message, whether it is sent or posted, and
// the parameters that must match when kWParam or kLParam is given.
enum MessageFlags : unsigned { kSent = 1, kPosted = 2, kWParam = 4, kLParam = 8 };
struct Expected {
    UINT message;
    unsigned flags = kSent;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
using Sequence = std::vector<Expected>;
Sequence Join(Sequence a, const Sequence& b);

// Answers a message instead of the default procedure when it returns a value.
using Answer = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window of the logging class.
    HWND Make(DWORD style, DWORD exStyle = 0, RECT r = {100, 100, 500, 400}, HWND parent = nullptr,
              const char16_t* text = u"test");
    // The messages logged for a window (all windows: null), in order.
    std::vector<UINT> Messages(HWND hwnd = nullptr) const;
    // Whether the messages logged for a window (all windows: null) are `expected`; when not,
    // the failure shows both sequences.
    ::testing::AssertionResult Received(HWND hwnd, const Sequence& expected) const;
    void ClearLog() { log.clear(); }

    static inline const char16_t* kClass = u"LoggingWindow";
    static inline std::vector<Logged> log;
    static inline std::map<UINT, Answer> answers;
    DesktopControl desktop;
    // Replaced for a stretch of real time by the tests that need one.
    std::optional<ScopedVirtualClock> clock{std::in_place, 1000};

private:
    static LRESULT CALLBACK_Proc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT TakenFromQueue(int code, WPARAM removed, LPARAM msg);
    // The message the queue gave out last, until the next procedure call: the dispatch of a
    // posted message is the first call after it.
    static inline std::optional<MSG> taken;
    static inline HHOOK queueHook = nullptr;
};

// Message names for readable failures.
std::string Name(UINT message);
std::vector<std::string> Names(const std::vector<UINT>& messages);

}  // namespace lumeno::win32::testing
