#include "controller/RunOrUpdate.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "afx/Afx.h"
#include "app/AppHelpers.h"
#include "app/ProgramState.h"
#include "app/ZintraConfig.h"
#include "win32/Windows.h"
#include "windows/FileCrc32.h"

namespace {

constexpr const char16_t* kMissingUpdater =
    u"ZUX.exe 파일을 찾을수 없습니다.\nVamoro을 재설치 해 주세요.!";
constexpr const char16_t* kStartErrorFormat = u"프로그램 실행 에러 !!.\r\n0x";
constexpr const char16_t* kDefaultUpdater = u"ZUX.exe";
constexpr const char16_t* kSetupPage = u"/setup/UVAMORO.aspx";
constexpr int kLongestCommandLine = 511;  // ANSI bytes, the terminating NUL not counted

struct Start {
    std::u16string target;
    std::u16string parameters;
    bool elevate = false;
};

std::u16string Folder(const std::u16string& path) {
    WCHAR buffer[MAX_PATH] = {};
    if (path.empty()) return GetExeFolder();
    if (path == u"SYS") {
        GetSystemDirectoryW(buffer, MAX_PATH);
        return buffer;
    }
    if (path == u"WIN") {
        GetWindowsDirectoryW(buffer, MAX_PATH);
        return buffer;
    }
    return path;
}

int WindowsMajorVersion() {
    ProgramState* state = ProgramState::Current();
    return state != nullptr ? state->GetWindowsMajorVersion() : -1;
}

// Whether the file at `target` is the one the page expects.
bool MatchesChecksum(const std::u16string& target, int expected) {
    if (expected == 0) return true;
    DWORD crc = 0;
    if (FileCrc32(target.c_str(), crc) != ERROR_SUCCESS) return true;  // unreadable: no check
    return static_cast<std::int32_t>(crc) == expected;
}

std::u16string Hexadecimal(DWORD value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(value));
    return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

bool StartElevated(const Start& start) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = u"runas";
    info.lpFile = start.target.c_str();
    info.lpParameters = start.parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return true;
    const DWORD error = GetLastError();
    AfxMessageBox((kStartErrorFormat + Hexadecimal(error)).c_str(), MB_OK);
    return false;
}

bool StartPlain(const Start& start) {
    const std::u16string line = u"\"" + start.target + u"\" " + start.parameters;
    const int length = static_cast<int>(line.size());
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, line.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0 || bytes > kLongestCommandLine) return false;
    std::vector<char> ansi(static_cast<std::size_t>(bytes) + 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, line.data(), length, ansi.data(), bytes, nullptr, nullptr);
    // WinExec's result is looked at: reporting a start that failed as done would be wrong.
    return WinExec(ansi.data(), SW_SHOW) > 31;
}

}  // namespace

bool RunOrUpdate(const PacketText& record) {
    Start start;
    start.elevate = record.GetNumber(u"RUNASADMIN", 0) != 0;
    start.target = Folder(record.GetValue(u"PATH")) + u"\\" + record.GetValue(u"EXEFILE");
    start.parameters = record.GetValue(u"PARAM");

    if (!FileExists(start.target) || !MatchesChecksum(start.target, record.GetNumber(u"CRC", 0))) {
        const std::u16string updater =
            GetExeFolder() + u"\\" + record.GetValue(u"UPDFILE", kDefaultUpdater);
        if (!FileExists(updater)) {
            AfxMessageBox(kMissingUpdater, MB_OK);
            return false;
        }
        const std::u16string setupPage =
            u"http://" + ZintraConfig::ForProgram().UpdateHost() + kSetupPage;
        start = {updater, record.GetValue(u"UPDPARAM", setupPage), true};
    }
    if (WindowsMajorVersion() >= 6 && start.elevate) return StartElevated(start);
    return StartPlain(start);
}
