// A second process on the desktop for the cross-process window tests. It joins the session
// of LUMENO_SESSION_DIR (at its first window, or with "slot"), reads commands on standard
// input, one a line, runs them from its message loop and answers each with one line:
//
//   slot                          "slot <n>"
//   window CLASS TITLE [X Y W H]  a visible popup window: "window <hwnd>"
//   send HWND MSG WPARAM LPARAM   SendMessageW: "sent <result> <last error>"
//   post HWND MSG WPARAM LPARAM   PostMessageW: "posted <result> <last error>"
//   copy HWND DWDATA SIZE         WM_COPYDATA with SIZE pattern bytes: "copied <result>"
//   find CLASS|- TITLE|-          FindWindowW ("-" for none): "found <hwnd>"
//   iswindow HWND                 "iswindow <0|1>"
//   destroy HWND                  "destroyed"
//   raise HWND                    SetWindowPos(HWND_TOP): "raised"
//   tray HWND ID                  a tray icon with callback WM_USER+20: "tray"
//   menu HWND                     TrackPopupMenu(TPM_RETURNCMD), items 11 "&Open" and
//                                 12 "E&xit": "menu <chosen>" once answered
//   msgbox                        MessageBoxW(MB_YESNO): "msgbox <answer>" once answered
//   hang SECONDS                  "hang", then sleeps without answering anyone
//   endsession                    the termination signals end the session from now on
//                                 (EndSessionOnTerminationSignals): "endsession"
//
// Handles are hexadecimal, other numbers decimal; titles are single words. Its windows
// answer WM_USER+1 with wParam + lParam; WM_USER+2 by sending WM_USER+3 with wParam to the
// window lParam and answering that result + 1; WM_USER+3 with wParam * 2; WM_USER+4 by
// ending the process at once; WM_COPYDATA by printing "copydata <dwData> <cbData> <hash>"
// (FNV-1a of the bytes) and answering cbData + 1; WM_QUERYENDSESSION by printing "query
// <hwnd> <lParam>" and agreeing unless the window's title is "refuse"; WM_ENDSESSION by
// printing "ended <hwnd> <wParam>", then, for a window titled "slow", pausing 20 s.
// Unasked it prints "got <msg> <wParam> <lParam>" for posted messages from WM_USER up,
// "mouse <msg> <x> <y>" for button messages and "trayicon <lParam>" for tray callbacks.
// It ends when its input ends.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <string>

#include "win32/Windows.h"
#include "win32/base/RunLoop.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/session/DesktopLink.h"

namespace {

using lumeno::win32::Utf16FromUtf8;

constexpr UINT kTrayCallback = WM_USER + 20;
std::deque<std::string> commands;
bool inputEnded = false;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Hex(HWND h) {
    char text[16];
    std::snprintf(text, sizeof text, "%x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(h)));
    return text;
}

HWND ReadHandle(std::istream& in) {
    std::string text;
    in >> text;
    return reinterpret_cast<HWND>(
        static_cast<std::uintptr_t>(std::strtoul(text.c_str(), nullptr, 16)));
}

std::u16string TitleOf(HWND hwnd) {
    char16_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    return text;
}

std::uint32_t Fnv1a(const char* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<unsigned char>(data[i])) * 16777619u;
    return hash;
}

LRESULT HelperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_USER + 1:
            return static_cast<LRESULT>(wParam) + lParam;
        case WM_USER + 2:
            return SendMessageW(reinterpret_cast<HWND>(lParam), WM_USER + 3, wParam, 0) + 1;
        case WM_USER + 3:
            return static_cast<LRESULT>(wParam) * 2;
        case WM_USER + 4:
            _exit(3);
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            const char* bytes = static_cast<const char*>(data->lpData);
            Say("copydata " + std::to_string(data->dwData) + " " + std::to_string(data->cbData) +
                " " + std::to_string(Fnv1a(bytes, data->cbData)));
            return static_cast<LRESULT>(data->cbData) + 1;
        }
        case kTrayCallback:
            Say("trayicon " + std::to_string(lParam));
            return 0;
        case WM_QUERYENDSESSION:
            Say("query " + Hex(hwnd) + " " + std::to_string(lParam));
            return TitleOf(hwnd) != u"refuse";
        case WM_ENDSESSION:
            Say("ended " + Hex(hwnd) + " " + std::to_string(wParam));
            if (TitleOf(hwnd) == u"slow") sleep(20);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            Say("mouse " + std::to_string(msg) + " " +
                std::to_string(static_cast<short>(LOWORD(lParam))) + " " +
                std::to_string(static_cast<short>(HIWORD(lParam))));
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void Register(const std::u16string& name) {
    WNDCLASSW existing{};
    if (GetClassInfoW(nullptr, name.c_str(), &existing)) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = HelperProc;
    wc.lpszClassName = name.c_str();
    RegisterClassW(&wc);
}

std::u16string Word(std::istream& in) {
    std::string word;
    in >> word;
    return Utf16FromUtf8(word);
}

void Run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "slot") {
        lumeno::win32::DesktopLink::Instance().EnsureJoined();
        Say("slot " + std::to_string(lumeno::win32::DesktopLink::Instance().slot()));
    } else if (command == "window") {
        const std::u16string cls = Word(in);
        const std::u16string title = Word(in);
        int x = 100, y = 100, w = 300, h = 200;
        in >> x >> y >> w >> h;
        Register(cls);
        HWND hwnd = CreateWindowExW(0, cls.c_str(), title.c_str(), WS_POPUP | WS_VISIBLE, x, y, w,
                                    h, nullptr, nullptr, nullptr, nullptr);
        Say("window " + Hex(hwnd));
    } else if (command == "send" || command == "post") {
        HWND hwnd = ReadHandle(in);
        UINT msg = 0;
        unsigned long long wParam = 0;
        long long lParam = 0;
        in >> msg >> wParam >> lParam;
        SetLastError(0);
        const LRESULT result = command == "send" ? SendMessageW(hwnd, msg, wParam, lParam)
                                                 : PostMessageW(hwnd, msg, wParam, lParam);
        Say((command == "send" ? "sent " : "posted ") + std::to_string(result) + " " +
            std::to_string(GetLastError()));
    } else if (command == "copy") {
        HWND hwnd = ReadHandle(in);
        unsigned long long dwData = 0;
        std::size_t size = 0;
        in >> dwData >> size;
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
        COPYDATASTRUCT data{dwData, static_cast<DWORD>(size), bytes.data()};
        Say("copied " +
            std::to_string(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data))));
    } else if (command == "find") {
        const std::u16string cls = Word(in);
        const std::u16string title = Word(in);
        Say("found " + Hex(FindWindowW(cls == u"-" ? nullptr : cls.c_str(),
                                       title == u"-" ? nullptr : title.c_str())));
    } else if (command == "iswindow") {
        Say("iswindow " + std::to_string(IsWindow(ReadHandle(in))));
    } else if (command == "destroy") {
        DestroyWindow(ReadHandle(in));
        Say("destroyed");
    } else if (command == "raise") {
        SetWindowPos(ReadHandle(in), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Say("raised");
    } else if (command == "tray") {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = ReadHandle(in);
        in >> data.uID;
        data.uFlags = NIF_MESSAGE | NIF_TIP;
        data.uCallbackMessage = kTrayCallback;
        std::char_traits<char16_t>::copy(data.szTip, u"helper", 7);
        Shell_NotifyIconW(NIM_ADD, &data);
        Say("tray");
    } else if (command == "menu") {
        HWND owner = ReadHandle(in);
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 11, u"&Open");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, 12, u"E&xit");
        const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr);
        DestroyMenu(menu);
        Say("menu " + std::to_string(chosen));
    } else if (command == "msgbox") {
        Say("msgbox " + std::to_string(MessageBoxW(nullptr, u"Really?", u"Helper", MB_YESNO)));
    } else if (command == "hang") {
        unsigned seconds = 0;
        in >> seconds;
        Say("hang");
        sleep(seconds);
    } else if (command == "endsession") {
        lumeno::win32::EndSessionOnTerminationSignals();
        Say("endsession");
    } else {
        Say("unknown " + command);
    }
}

// Standard input is read by the run loop; the lines wait for the message loop, which a
// thread message wakes.
void ReadInput() {
    char block[4096];
    const ssize_t got = read(0, block, sizeof block);
    if (got <= 0) {
        inputEnded = true;
        PostMessageW(nullptr, WM_APP, 0, 0);
        return;
    }
    static std::string partial;
    partial.append(block, static_cast<std::size_t>(got));
    for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
        commands.push_back(partial.substr(0, end));
        partial.erase(0, end + 1);
    }
    PostMessageW(nullptr, WM_APP, 0, 0);
}

}  // namespace

int main() {
    using lumeno::win32::FdEvents;
    lumeno::win32::WatchId input = 0;
    input = lumeno::win32::RunLoop::Current().WatchFd(0, FdEvents::Readable, [&input](FdEvents) {
        ReadInput();
        if (inputEnded) lumeno::win32::RunLoop::Current().UnwatchFd(input);
    });
    MSG msg;
    while (!inputEnded && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd != nullptr && msg.message >= WM_USER) {
            Say("got " + std::to_string(msg.message) + " " + std::to_string(msg.wParam) + " " +
                std::to_string(msg.lParam));
        }
        DispatchMessageW(&msg);
        while (!commands.empty()) {
            const std::string line = commands.front();
            commands.pop_front();
            Run(line);
        }
    }
    return 0;
}
