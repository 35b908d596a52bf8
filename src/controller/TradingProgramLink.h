// The controller's side of the trading program (q5v.exe): the check that makes sure one
// instance runs for every account of the trader list.
//
// Conventions shared with the trading program, from the configuration (ZintraConfig):
//   executable       <program folder>\<EXEDIR>\<EXEFILE>, started in <program folder>\<EXEDIR>
//   command line     "%x %ld %d %d": the controller window (lower-case hexadecimal), the
//                    member number, the broker code, the instance number
//   instance mutex   "<MTX>-<broker>-<number>", held while that instance runs
//   instance window  a top-level window titled "<WINNAME>(<broker>.<number>)"
//   5026 request     UWM_TRADER_HANDLE to that window, wParam the broker code, lParam the
//                    controller window: the instance answers with its own 5026 report
//
// One check walks the list from the selected index, wrapping around. Every entry whose
// window is known and still a window is reported "YES"; the first other entry is handled
// and ends the check: when its mutex already exists the instance runs without its window
// being known — it is asked for it (when its window is found) and reported "ING"; then
// the program is started for it through the shell's "open" (a running instance ends by
// itself on the second start) and reported "YES", or "NO" when the executable is missing.
// Reports are GBN 902 records with SEC, NTH and Q5V, handed to `report` in order.
//
// Thread: the UI thread. Messages to an instance (SendToInstance) wait for its answer and
// meanwhile run the messages sent to this thread (the instance's report among them, which
// may set window handles of the caller's trader list; the list is only read, and never
// after the request). The wait is bounded: the trading program is another process, and a
// hung or stopped instance must not stall the controller and every window with it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ZintraConfig.h"
#include "controller/SecHandle.h"
#include "packet/PacketText.h"

class TradingProgramLink {
public:
    // Delays until the next check, in milliseconds.
    static constexpr UINT kAllRunning = 60000;  // no accounts, or every instance known
    static constexpr UINT kAfterStart = 30000;  // after a start, or without the mutex
    static constexpr UINT kMissingProgram = 600000;

    static constexpr int kStatusKind = 902;

    // How long a message to an instance waits for its answer, in milliseconds: the time
    // after which Windows too calls a program "not responding".
    static constexpr UINT kAnswerLimit = 5000;
    // Sends `message` to the instance window `instance`, waiting at most kAnswerLimit; false
    // when it failed or was not answered in time (the instance still gets it once it runs).
    static bool SendToInstance(HWND instance, UINT message, WPARAM wParam, LPARAM lParam);

    using Report = std::function<void(std::unique_ptr<PacketText> status)>;

    // `programFolder`: the running program's folder (GetExeFolder).
    TradingProgramLink(ZintraConfig config, std::u16string programFolder);

    // The trading program's executable: <program folder>\<EXEDIR>\<EXEFILE>.
    std::u16string Executable() const;

    // One check of `traders` from index `selected` (any non-negative value; taken modulo
    // the list's size) for the controller window `controller` and member `member`.
    // Returns the delay until the next check.
    UINT Check(const std::vector<_SECHANDLE>& traders, int selected, HWND controller, int member,
               const Report& report) const;

private:
    // Takes over an account without a known window: the request, the start and their
    // reports.
    UINT StartInstance(_SECHANDLE account, HWND controller, int member, const Report& report) const;
    static std::unique_ptr<PacketText> Status(const _SECHANDLE& account, const char16_t* state);

    ZintraConfig config_;
    std::u16string programFolder_;
};
