#include "controller/TradingProgramLink.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/AppHelpers.h"
#include "app/UserMessages.h"
#include "win32/Windows.h"

namespace {

std::u16string Ascii(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// "%x %ld %d %d"
std::u16string CommandLine(HWND controller, int member, const _SECHANDLE& account) {
    char line[64];
    std::snprintf(line, sizeof line, "%x %ld %d %d",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(controller)),
                  static_cast<long>(member), account.nSec, account.nNth);
    return Ascii(line);
}

// "<prefix>-<broker>-<number>"
std::u16string MutexName(const std::u16string& prefix, const _SECHANDLE& account) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%d-%d", account.nSec, account.nNth);
    return prefix + Ascii(suffix);
}

// "<prefix>(<broker>.<number>)"
std::u16string WindowTitle(const std::u16string& prefix, const _SECHANDLE& account) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "(%d.%d)", account.nSec, account.nNth);
    return prefix + Ascii(suffix);
}

bool HasWindow(const _SECHANDLE& account) {
    return account.hWnd != nullptr && ::IsWindow(account.hWnd);
}

}  // namespace

TradingProgramLink::TradingProgramLink(ZintraConfig config, std::u16string programFolder)
    : config_(std::move(config)), programFolder_(std::move(programFolder)) {}

std::u16string TradingProgramLink::Executable() const {
    return programFolder_ + u"\\" + config_.TraderExeFolder() + u"\\" + config_.TraderExeFile();
}

UINT TradingProgramLink::Check(const std::vector<_SECHANDLE>& traders, int selected,
                               HWND controller, int member, const Report& report) const {
    const std::size_t count = traders.size();
    if (count == 0) return kAllRunning;
    for (std::size_t c = 0; c < count; ++c) {
        const _SECHANDLE& account = traders[(static_cast<std::size_t>(selected) + c) % count];
        if (!HasWindow(account)) return StartInstance(account, controller, member, report);
        report(Status(account, u"YES"));
    }
    return kAllRunning;
}

bool TradingProgramLink::SendToInstance(HWND instance, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
    return ::SendMessageTimeoutW(instance, message, wParam, lParam, SMTO_NORMAL, kAnswerLimit,
                                 nullptr) != 0;
}

UINT TradingProgramLink::StartInstance(_SECHANDLE account, HWND controller, int member,
                                       const Report& report) const {
    HANDLE mutex =
        ::CreateMutexW(nullptr, TRUE, MutexName(config_.TraderMutexPrefix(), account).c_str());
    if (mutex == nullptr) return kAfterStart;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        const std::u16string title = WindowTitle(config_.TraderWindowPrefix(), account);
        if (const HWND instance = ::FindWindowW(nullptr, title.c_str())) {
            SendToInstance(instance, UWM_TRADER_HANDLE, static_cast<WPARAM>(account.nSec),
                           reinterpret_cast<LPARAM>(controller));
        }
        report(Status(account, u"ING"));
    }
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);

    if (!FileExists(Executable())) {
        report(Status(account, u"NO"));
        return kMissingProgram;
    }
    // Whether the start worked shows at the next check, by the instance's window.
    const std::u16string folder = programFolder_ + u"\\" + config_.TraderExeFolder();
    ::ShellExecuteW(controller, u"open", config_.TraderExeFile().c_str(),
                    CommandLine(controller, member, account).c_str(), folder.c_str(),
                    SW_SHOWNORMAL);
    report(Status(account, u"YES"));
    return kAfterStart;
}

std::unique_ptr<PacketText> TradingProgramLink::Status(const _SECHANDLE& account,
                                                       const char16_t* state) {
    auto status = std::make_unique<PacketText>(kStatusKind);
    status->SetNumber(u"SEC", account.nSec);
    status->SetNumber(u"NTH", account.nNth);
    status->SetValue(u"Q5V", state);
    return status;
}
