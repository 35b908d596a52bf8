// A second process for the kernel tests. Each mode does one thing the tests need from
// another process and reports on standard output, one word a line.
//
//   mutex <name>         waits for one byte on stdin (so several start together), then
//                        CreateMutexW(name, owned) and prints "created" or "exists";
//                        holds it until stdin ends
//   wait <name> <ms>     opens the mutex, WaitForSingleObject(ms): "owned" or "timeout";
//                        then holds it until stdin ends
//   reg-write <tag> <n>  stores n values "<tag>-<i>" in HKCU\Software\LumenoTest,
//                        then prints "done" (or "failed <code>")
//   cmdline ...          prints GetCommandLineW() (as UTF-8)
//   sleep                prints "ready" and waits until stdin ends
//   sleep-as <uid>       the same after switching to another user (needs root)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/Windows.h"
#include "win32/kernel32/Utf8Convert.h"

namespace {

using lumeno::win32::Utf16FromUtf8;

void Say(const std::string& word) {
    std::printf("%s\n", word.c_str());
    std::fflush(stdout);
}

void WaitForEndOfInput() {
    char byte;
    while (read(0, &byte, 1) > 0) {
    }
}

int Mutex(const std::string& name) {
    char gate;
    if (read(0, &gate, 1) != 1) return 2;
    const std::u16string wide = Utf16FromUtf8(name);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, wide.c_str());
    if (mutex == nullptr) {
        Say("failed " + std::to_string(GetLastError()));
        return 1;
    }
    Say(GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "created");
    WaitForEndOfInput();
    return 0;
}

int Wait(const std::string& name, DWORD ms) {
    const std::u16string wide = Utf16FromUtf8(name);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
    if (mutex == nullptr) return 1;
    Say(WaitForSingleObject(mutex, ms) == WAIT_OBJECT_0 ? "owned" : "timeout");
    WaitForEndOfInput();
    return 0;
}

int RegWrite(const std::string& tag, int count) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\LumenoTest", 0, nullptr, 0,
                                     KEY_ALL_ACCESS, nullptr, &key, nullptr);
    for (int i = 0; i < count && status == ERROR_SUCCESS; ++i) {
        const std::u16string name = Utf16FromUtf8(tag + "-" + std::to_string(i));
        const DWORD value = static_cast<DWORD>(i);
        status = RegSetValueExW(key, name.c_str(), 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    RegCloseKey(key);
    Say(status == ERROR_SUCCESS ? "done" : "failed " + std::to_string(status));
    return status == ERROR_SUCCESS ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "mutex" && argc == 3) return Mutex(argv[2]);
    if (mode == "wait" && argc == 4) return Wait(argv[2], static_cast<DWORD>(std::atoi(argv[3])));
    if (mode == "cmdline") {
        Say(lumeno::win32::Utf8FromUtf16(GetCommandLineW()));
        return 0;
    }
    if (mode == "reg-write" && argc == 4) return RegWrite(argv[2], std::atoi(argv[3]));
    if (mode == "sleep" || (mode == "sleep-as" && argc == 3 && setuid(std::atoi(argv[2])) == 0)) {
        Say("ready");
        WaitForEndOfInput();
        return 0;
    }
    return 2;
}
