// A small fixture for window tests: the virtual clock, a fresh desktop, and a window class
// whose procedure logs every message and lets a test answer chosen messages itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win32/Windows.h"
#include "win32/win32u/DesktopControl.h"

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
};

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
    void ClearLog() { log.clear(); }

    static inline const char16_t* kClass = u"LoggingWindow";
    static inline std::vector<Logged> log;
    static inline std::map<UINT, Answer> answers;
    DesktopControl desktop;

private:
    static LRESULT CALLBACK_Proc(HWND, UINT, WPARAM, LPARAM);
};

// Message names for readable failures.
std::string Name(UINT message);
std::vector<std::string> Names(const std::vector<UINT>& messages);

}  // namespace lumeno::win32::testing
