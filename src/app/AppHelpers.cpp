/*
 * These process-level helpers look up files and running processes and carry packets to other
 * windows. Text leaves UTF-16 through one shared ANSI conversion that adds no NUL, so its callers
 * supply their own. The hand-over finds the first instance's window, posts to it, and then sends
 * through the same copy-data path that is offered to the rest of the program.
 */
#include "app/AppHelpers.h"

#include <algorithm>
#include <vector>

#include "afx/Afx.h"
#include "app/UserMessages.h"

namespace {

constexpr DWORD kHandOverPauseMs = 100;

std::u16string UpperCase(std::u16string text) {
    // The size counts the terminating NUL, which std::u16string keeps right after its last
    // character.
    _wcsupr_s(text.data(), text.size() + 1);
    return text;
}

// The ANSI form of `text`, without a terminating NUL.
std::vector<char> ToAnsi(const std::u16string& text) {
    const int length = static_cast<int>(text.size());
    // The first call only measures. Empty text yields 0 here, so the result is an empty vector.
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::vector<char> ansi(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
    if (bytes > 0) {
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, ansi.data(), bytes, nullptr, nullptr);
    }
    return ansi;
}

// Ends `process` with the exit code it has now (STILL_ACTIVE while it runs).
void Terminate(HANDLE process) {
    DWORD exitCode = STILL_ACTIVE;
    GetExitCodeProcess(process, &exitCode);
    TerminateProcess(process, exitCode);
}

}  // namespace

std::u16string GetExeFolder() {
    WCHAR module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string path = module;
    const std::size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

bool FileExists(const std::u16string& path) {
    std::vector<char> ansi = ToAnsi(path);
    ansi.push_back('\0');
    return _access(ansi.data(), 0) == 0;
}

BOOL KillProcessByName(const std::u16string& name) {
    // Every file name contains the empty text: ending "the first match" would end an
    // arbitrary process of the user.
    if (name.empty()) return FALSE;
    const std::u16string wanted = UpperCase(name);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return FALSE;

    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    // Process ID 0 doubles as "nothing found yet", and the first match ends the walk. Both sides
    // are upper-cased, so "note" matches "Notepad.exe".
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
         more = Process32NextW(snapshot, &entry)) {
        if (UpperCase(entry.szExeFile).find(wanted) != std::u16string::npos) {
            found = entry.th32ProcessID;
        }
    }
    if (found == 0) {
        CloseHandle(snapshot);
        return FALSE;
    }
    // Reading the exit code needs a query right besides the right to terminate.
    HANDLE process =
        OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, found);
    if (process == nullptr) {
        CloseHandle(snapshot);
        return FALSE;
    }
    Terminate(process);
    CloseHandle(process);
    CloseHandle(snapshot);
    return TRUE;
}

LRESULT SendPacketByCopyData(HWND window, const PacketText& packet) {
    const std::vector<char> ansi = ToAnsi(packet.GetText());
    COPYDATASTRUCT data{};
    data.dwData = COPYDATA_PACKET;
    // For the text "abc", ansi holds 3 bytes, cbData is 4 and the block is 5; the zero fill
    // provides the NUL. The block must outlive the send, since the message carries only its
    // address.
    data.cbData = static_cast<DWORD>(ansi.size() + 1);
    // A zero-filled block one byte longer than the data it hands over.
    std::vector<char> block(data.cbData + 1, '\0');
    std::copy(ansi.begin(), ansi.end(), block.begin());
    data.lpData = block.data();
    CWnd* mainWindow = AfxGetMainWnd();
    const HWND sender = mainWindow != nullptr ? mainWindow->GetSafeHwnd() : nullptr;
    DWORD_PTR answer = 0;
    // The return value tells whether the send completed; the receiver's own answer arrives
    // separately in `answer`.
    if (!SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                             reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, kPacketAnswerLimitMs,
                             &answer)) {
        return 0;
    }
    return static_cast<LRESULT>(answer);
}

bool HandOverToFirstInstance(const PacketText& commandPacket) {
    HWND first = FindWindowW(kControllerClassName, nullptr);
    if (first == nullptr) return false;
    PostMessageW(first, UWM_SHOW_MAIN, 0, 0);
    // The show request is only posted, and a sent message would be handled ahead of it. The pause
    // gives the first instance time to show its window before the packet arrives.
    Sleep(kHandOverPauseMs);
    if (commandPacket.GetNumber(u"GBN", 0) > 0) SendPacketByCopyData(first, commandPacket);
    return true;
}
