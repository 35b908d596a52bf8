/*
 * Runs one trading window for one account, on behalf of a controller window in another process.
 * Parse reads the account from the command line, and Run claims a named mutex, creates the
 * windows, tells the controller its handle and then pumps messages until the window is destroyed.
 * Commands arrive as window messages and are listed in a child window. A timer ends the process
 * once the controller's window is gone.
 */
#include "TraderInstance.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "win32/kernel32/Utf8Convert.h"

namespace {

constexpr UINT_PTR kControllerCheck = 1;
constexpr UINT kControllerCheckMs = 500;
constexpr std::size_t kCommandsKept = 32;

TraderInstance* theInstance = nullptr;  // the process has one; window procedures reach it here

std::optional<long> Number(const std::string& text, int base, bool signedNumber = false) {
    // strtol would skip leading spaces and accept a sign, so these are refused first. The end test
    // then refuses trailing text: "12a" is no decimal number but is a hexadecimal one.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
        (text[0] == '-' && !signedNumber))
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, base);
    if (*end != '\0') return std::nullopt;
    return value;
}

std::u16string Decimal(long number) { return lumeno::win32::Utf16FromUtf8(std::to_string(number)); }

// A key of the installation's configuration file, read as Lumeno reads it.
std::u16string Setting(const std::u16string& file, const char16_t* key, const char16_t* fallback) {
    WCHAR buffer[512];
    const DWORD length =
        GetPrivateProfileStringW(u"ZINTRA", key, fallback, buffer, 512, file.c_str());
    // The returned length leaves out the terminator. A value too long for the buffer is cut to 511
    // characters.
    return std::u16string(buffer, length);
}

// The folder above the one holding this executable: the installation's.
std::u16string InstallationFolder() {
    WCHAR module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string path = module;
    // The first round removes the file name and the second its folder: C:\App\bin\trader.exe
    // becomes C:\App\bin, then C:\App. A path with too few backslashes ends up empty.
    for (int level = 0; level < 2; ++level) {
        const std::size_t slash = path.rfind(u'\\');
        path = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    }
    return path;
}

}  // namespace

TraderNames TraderNames::FromInstallation() {
    const std::u16string file = InstallationFolder() + u"\\zintra.ini";
    return {Setting(file, u"MTX", u"Q5VFORLUMENO"), Setting(file, u"WINNAME", u"Q5V TRADER")};
}

std::optional<TraderAccount> TraderInstance::Parse(const std::vector<std::string>& arguments) {
    if (arguments.size() != 4) return std::nullopt;
    const std::optional<long> controller = Number(arguments[0], 16);
    // Only the member number may be negative. Number refuses a minus sign in the others, so the
    // test below needs just their upper bounds.
    const std::optional<long> member = Number(arguments[1], 10, true);
    const std::optional<long> broker = Number(arguments[2], 10);
    const std::optional<long> number = Number(arguments[3], 10);
    if (!controller || !member || !broker || !number || *controller == 0 ||
        *controller > 0xFFFFFFFFL || *broker > 0x7FFFFFFFL || *number > 0x7FFFFFFFL)
        return std::nullopt;
    TraderAccount account;
    // The controller passes its window handle as hexadecimal text; zero was refused above because
    // it is no window.
    account.controller = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*controller));
    account.member = *member;
    account.broker = static_cast<int>(*broker);
    account.number = static_cast<int>(*number);
    return account;
}

TraderInstance::TraderInstance(TraderAccount account, TraderNames names)
    : account_(account), names_(std::move(names)) {}

// Returns 0 when the work is over or the controller is already gone, 1 when this account has an
// instance running, and 3 when the mutex or a window cannot be created.
int TraderInstance::Run() {
    // Broker and account number are both in the name, so different accounts run side by side:
    // broker 3 and number 2 give a name ending in "-3-2".
    const std::u16string mutexName =
        names_.mutexPrefix + u"-" + Decimal(account_.broker) + u"-" + Decimal(account_.number);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName.c_str());
    if (mutex == nullptr) return 3;
    // The last error has to be read right after the creation, before another call changes it. A
    // handle comes back even when the mutex existed, so it is closed here.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return 1;
    }
    theInstance = this;
    // Without its controller there is nobody to work for.
    const int early = !IsWindow(account_.controller) ? 0 : !CreateWindows() ? 3 : -1;
    // Only -1 means go on; the other values are exit codes, and the mutex is given back before
    // leaving.
    if (early >= 0) {
        CloseHandle(mutex);
        return early;
    }
    // Comes after the windows exist, because the message carries the new window's handle.
    Report();
    SetTimer(window_, kControllerCheck, kControllerCheckMs, nullptr);
    MSG msg;
    // GetMessageW gives 0 for the quit message and -1 on an error, and both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CloseHandle(mutex);
    theInstance = nullptr;
    return 0;
}

bool TraderInstance::CreateWindows() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &TraderInstance::WindowProc;
    windowClass.lpszClassName = kWindowClass;
    WNDCLASSW logClass{};
    logClass.lpfnWndProc = DefWindowProcW;
    logClass.lpszClassName = kLogClass;
    // Both classes have to be registered before a window of either can be created.
    if (RegisterClassW(&windowClass) == 0 || RegisterClassW(&logClass) == 0) return false;
    const std::u16string title = names_.windowPrefix + u"(" + Decimal(account_.broker) + u"." +
                                 Decimal(account_.number) + u")";
    window_ = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200,
                              200, 360, 140, nullptr, nullptr, nullptr, nullptr);
    if (window_ == nullptr) return false;
    log_ = CreateWindowExW(0, kLogClass, u"", WS_CHILD | WS_VISIBLE, 8, 8, 320, 40, window_,
                           nullptr, nullptr, nullptr);
    return log_ != nullptr;
}

void TraderInstance::Report() {
    // The account is packed into one number: broker 3 and number 2 send 32. SendMessageW waits
    // until the controller has handled it.
    SendMessageW(account_.controller, kTraderHandle,
                 static_cast<WPARAM>(account_.broker) * 10 + static_cast<WPARAM>(account_.number),
                 reinterpret_cast<LPARAM>(window_));
}

void TraderInstance::Record(WPARAM command) {
    commands_.push_back(command);
    // Keeps the newest 32 commands: the 33rd pushes out the first. The whole list is then written
    // again as the log window's text, such as "5 7 5".
    if (commands_.size() > kCommandsKept) commands_.pop_front();
    std::string text;
    for (WPARAM kept : commands_) text += (text.empty() ? "" : " ") + std::to_string(kept);
    SetWindowTextW(log_, lumeno::win32::Utf16FromUtf8(text).c_str());
}

LRESULT TraderInstance::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come while no instance is set get the default handling.
    if (theInstance == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return theInstance->Handle(hwnd, message, wParam, lParam);
}

LRESULT TraderInstance::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kTraderHandle: {
            const HWND asking = reinterpret_cast<HWND>(lParam);
            // A controller that asks names the broker in wParam and its own window in lParam.
            // Another broker or a dead window gets 0 and changes nothing; otherwise the asking
            // window becomes the controller and is sent the handle before 1 is returned.
            if (wParam != static_cast<WPARAM>(account_.broker) || !IsWindow(asking)) return 0;
            account_.controller = asking;
            Report();
            return 1;
        }
        case kTraderCommand:
            Record(wParam);
            return 1;
        case WM_TIMER:
            // Destroying the window brings WM_DESTROY, whose quit message ends the loop in Run, so
            // the exit takes the same path as when the user closes the window.
            if (wParam == kControllerCheck && !IsWindow(account_.controller)) DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
