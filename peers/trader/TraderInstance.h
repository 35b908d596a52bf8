// q5v.exe, the trading program's stand-in: one instance per brokerage account, a program
// of the emulated desktop that uses only the platform's calls, as the real one would.
//
// Started with the command line "%x %ld %d %d" — the controller window (hexadecimal), the
// member number, the broker code and the instance number — it
// - takes the account's instance mutex "<MTX>-<broker>-<number>" and ends at once (exit
//   status 1) when another instance of the account holds it;
// - shows its window titled "<WINNAME>(<broker>.<number>)", of class "Q5VTraderWindow";
// - reports that window to the controller: UWM_TRADER_HANDLE (5026) with wParam
//   broker × 10 + number and lParam the window;
// - answers the controller's request (5026 with wParam its broker code and lParam the
//   asking controller's window) by reporting again, to that window, which it then treats
//   as its controller;
// - records every UWM_TRADER_COMMAND (5025) it receives: the command numbers (wParam), in
//   arrival order and separated by blanks, are the text of its child window of class
//   "Q5VCommandLog" (the last 32 of them), which `lumeno-desktop list` shows;
// - ends (exit status 0) when its controller's window is gone (checked twice a second)
//   or its own window is closed.
// MTX and WINNAME come from the installation's "zintra.ini" (section ZINTRA), the one in
// the folder above q5v.exe's own, with Lumeno's defaults "Q5VFORLUMENO" and "Q5V TRADER".
// A command line of another form ends it with exit status 2.
//
// Thread: the process's one thread.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "win32/Windows.h"

struct TraderAccount {
    HWND controller = nullptr;
    long member = 0;
    int broker = 0;
    int number = 0;
};

struct TraderNames {
    std::u16string mutexPrefix;   // MTX
    std::u16string windowPrefix;  // WINNAME
    // MTX and WINNAME of the installation this executable belongs to.
    static TraderNames FromInstallation();
};

class TraderInstance {
public:
    static constexpr UINT kTraderCommand = 5025;
    static constexpr UINT kTraderHandle = 5026;
    static constexpr const char16_t* kWindowClass = u"Q5VTraderWindow";
    static constexpr const char16_t* kLogClass = u"Q5VCommandLog";

    // The account of the arguments after the program name; nullopt unless they are
    // exactly "%x %ld %d %d".
    static std::optional<TraderAccount> Parse(const std::vector<std::string>& arguments);

    TraderInstance(TraderAccount account, TraderNames names);
    // The instance's life; returns the process's exit status.
    int Run();

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool CreateWindows();
    void Report();
    void Record(WPARAM command);

    TraderAccount account_;
    TraderNames names_;
    HWND window_ = nullptr;
    HWND log_ = nullptr;
    std::deque<WPARAM> commands_;
};
