#include "win32/control/DesktopTool.h"

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>
#include <variant>

#include "win32/base/ElevationPolicy.h"
#include "win32/control/DesktopClient.h"
#include "win32/control/DesktopView.h"
#include "win32/control/PictureParts.h"
#include "win32/control/SessionPicture.h"
#include "win32/control/ViewerDesktop.h"
#include "win32/control/ViewerServer.h"
#include "win32/gdi32/PngCodec.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/session/DesktopSockets.h"
#include "win32/user32/MessageBox.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

constexpr std::chrono::milliseconds kAnswerTime{5000};

std::string Hex(std::uint32_t value, int width = 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", width, value);
    return text;
}

// Text in double quotes, with quotes, backslashes and control characters escaped.
std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (char c : Utf8FromUtf16(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::optional<long> Number(const std::string& text, int base) {
    if (text.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const long value = std::stol(text, &used, base);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<HWND> Handle(const std::string& text) {
    const std::string digits =
        text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? text.substr(2) : text;
    std::optional<long> value =
        digits.empty() || digits[0] == '-' ? std::nullopt : Number(digits, 16);
    if (!value || *value <= 0 || *value > 0xFFFFFFFFL) return std::nullopt;
    return HandleFromValue(static_cast<std::uint32_t>(*value));
}

std::optional<int> BoxAnswer(const std::string& name) {
    // IDABORT, IDRETRY and IDIGNORE are 3, 4 and 5 on Windows; the system asks none of them.
    static const std::pair<const char*, int> kNames[] = {
        {"IDOK", IDOK},  {"IDCANCEL", IDCANCEL}, {"IDABORT", 3}, {"IDRETRY", 4},
        {"IDIGNORE", 5}, {"IDYES", IDYES},       {"IDNO", IDNO}};
    for (const auto& [text, value] : kNames) {
        if (name == text) return value;
    }
    std::optional<long> number = Number(name, 10);
    return number && *number > 0 ? std::optional<int>(static_cast<int>(*number)) : std::nullopt;
}

// A menu item's text as the user reads it: without the '&' that marks its access key.
std::u16string Shown(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Sends one control request to a process and says what went wrong, if anything.
std::optional<std::string> Ask(const std::string& folder, unsigned slot,
                               DesktopRequestBody request) {
    std::unique_ptr<DesktopClient> client = DesktopClient::Connect(folder, slot);
    if (!client) return "the process in desktop slot " + std::to_string(slot) + " is gone";
    const std::optional<DesktopReply> reply = client->Request(std::move(request), kAnswerTime);
    if (!reply) return "no answer from the process in desktop slot " + std::to_string(slot);
    if (reply->status != ReplyStatus::Ok)
        return reply->payload.empty() ? "refused" : reply->payload;
    return std::nullopt;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int DesktopTool::Usage() {
    err_ << "usage: lumeno-desktop list\n"
            "       lumeno-desktop click X Y [left|right]\n"
            "       lumeno-desktop click HWND [X Y] [left|right]\n"
            "       lumeno-desktop drag X1 Y1 X2 Y2\n"
            "       lumeno-desktop tray-click [left|right|double] [HWND ID]\n"
            "       lumeno-desktop menu-choose ID|TEXT\n"
            "       lumeno-desktop msgbox-answer "
            "IDOK|IDCANCEL|IDABORT|IDRETRY|IDIGNORE|IDYES|IDNO|NUMBER\n"
            "       lumeno-desktop snapshot FILE [HWND]\n"
            "       lumeno-desktop view [--port N]\n"
            "       lumeno-desktop elevation grant|refuse\n";
    return 2;
}

int DesktopTool::Fail(const std::string& why) {
    err_ << "lumeno-desktop: " << why << "\n";
    return 1;
}

bool DesktopTool::LoadDesktop() {
    // Only a program on the desktop makes its session; the tool just looks.
    const FolderLookup folder = DesktopSockets::ExistingFolder();
    if (!folder.ok()) {
        Fail(folder.error);
        return false;
    }
    folder_ = folder.path;
    return true;
}

int DesktopTool::Run(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return Usage();
    const std::string& command = arguments[0];
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (command == "elevation") return Elevation(rest);
    if (command != "list" && command != "click" && command != "drag" && command != "tray-click" &&
        command != "menu-choose" && command != "msgbox-answer" && command != "snapshot" &&
        command != "view") {
        return Usage();
    }
    if (!LoadDesktop()) return 1;
    if (command == "list") return rest.empty() ? List() : Usage();
    if (command == "click") return Click(rest);
    if (command == "drag") return Drag(rest);
    if (command == "tray-click") return TrayClick(rest);
    if (command == "menu-choose") return ChooseMenu(rest);
    if (command == "snapshot") return Snapshot(rest);
    if (command == "view") return View(rest);
    return AnswerBox(rest);
}

int DesktopTool::List() {
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    const std::vector<PlacedWindow> windows = view.Windows();
    if (windows.empty()) out_ << "no windows\n";
    for (const PlacedWindow& placed : windows) {
        const WindowInfo& w = *placed.window;
        out_ << Hex(HandleValue(w.handle)) << " pid=" << placed.process->pid << " z=" << placed.z
             << " parent=" << Hex(HandleValue(w.parent)) << " owner=" << Hex(HandleValue(w.owner))
             << " class=" << Quoted(w.className) << " text=" << Quoted(w.text)
             << " rect=" << Rect(w.rect) << " style=" << Hex(w.style, 8)
             << " exstyle=" << Hex(w.exStyle, 8) << " visible=" << w.visible << " state="
             << (w.minimized   ? "minimized"
                 : w.maximized ? "maximized"
                               : "normal")
             << " topmost=" << w.topmost << " layered=" << w.layered << " alpha=" << int{w.alpha}
             << "\n";
    }
    ListTray(view);
    ListMenus(view);
    ListBoxes(view);
    for (unsigned slot : view.Silent()) {
        Fail("no answer from the process in desktop slot " + std::to_string(slot));
    }
    return view.Silent().empty() ? 0 : 1;
}

void DesktopTool::ListTray(const DesktopView& view) {
    bool any = false;
    for (const ProcessView& process : view.processes()) {
        for (const TrayIcon& icon : process.tray) {
            out_ << "tray pid=" << process.pid << " owner=" << Hex(HandleValue(icon.owner))
                 << " id=" << icon.id << " tip=" << Quoted(icon.tip) << "\n";
            any = true;
        }
    }
    if (!any) out_ << "no tray icons\n";
}

void DesktopTool::ListMenus(const DesktopView& view) {
    bool any = false;
    for (const ProcessView& process : view.processes()) {
        for (const PopupMenuRecord& menu : process.menus) {
            out_ << "menu pid=" << process.pid << " owner=" << Hex(HandleValue(menu.owner))
                 << " items=";
            bool first = true;
            for (const MenuChoiceItem& item : menu.items) {
                if (item.text.empty()) continue;  // a separator
                out_ << (first ? "" : ",") << item.id << ":" << Quoted(Shown(item.text));
                first = false;
            }
            out_ << "\n";
            any = true;
        }
    }
    if (!any) out_ << "no open menus\n";
}

void DesktopTool::ListBoxes(const DesktopView& view) {
    bool any = false;
    for (const ProcessView& process : view.processes()) {
        for (const MessageBoxRecord& box : process.boxes) {
            out_ << "msgbox pid=" << process.pid << " owner=" << Hex(HandleValue(box.owner))
                 << " caption=" << Quoted(box.caption) << " text=" << Quoted(box.text) << "\n";
            any = true;
        }
    }
    if (!any) out_ << "no open message boxes\n";
}

int DesktopTool::Click(std::vector<std::string> arguments) {
    ClickRequest request;
    if (!arguments.empty() && (arguments.back() == "left" || arguments.back() == "right")) {
        request.button = arguments.back() == "right" ? ClickButton::Right : ClickButton::Left;
        arguments.pop_back();
    }
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    std::optional<PlacedWindow> target;
    if (arguments.size() == 2) {
        const std::optional<long> x = Number(arguments[0], 10);
        const std::optional<long> y = Number(arguments[1], 10);
        if (!x || !y) return Usage();
        request.at = POINT{static_cast<LONG>(*x), static_cast<LONG>(*y)};
        target = view.TopLevelAt(request.at);
        if (!target) return Fail("no window at " + arguments[0] + "," + arguments[1]);
    } else if (arguments.size() == 1 || arguments.size() == 3) {
        const std::optional<HWND> hwnd = Handle(arguments[0]);
        if (!hwnd) return Usage();
        target = view.Window(*hwnd);
        if (!target) return Fail("no window " + arguments[0]);
        const RECT& r = target->window->rect;
        request.at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (arguments.size() == 3) {
            const std::optional<long> x = Number(arguments[1], 10);
            const std::optional<long> y = Number(arguments[2], 10);
            if (!x || !y) return Usage();
            request.at = POINT{r.left + static_cast<LONG>(*x), r.top + static_cast<LONG>(*y)};
        }
    } else {
        return Usage();
    }
    const std::optional<std::string> error = Ask(folder_, target->process->slot, request);
    return error ? Fail(*error) : 0;
}

int DesktopTool::Drag(const std::vector<std::string>& arguments) {
    if (arguments.size() != 4) return Usage();
    long values[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<long> value = Number(arguments[i], 10);
        if (!value) return Usage();
        values[i] = *value;
    }
    DragRequest request;
    request.from = POINT{static_cast<LONG>(values[0]), static_cast<LONG>(values[1])};
    request.to = POINT{static_cast<LONG>(values[2]), static_cast<LONG>(values[3])};
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    const std::optional<PlacedWindow> target = view.TopLevelAt(request.from);
    if (!target) return Fail("no window at " + arguments[0] + "," + arguments[1]);
    const std::optional<std::string> error = Ask(folder_, target->process->slot, request);
    return error ? Fail(*error) : 0;
}

int DesktopTool::TrayClick(const std::vector<std::string>& arguments) {
    TrayClickRequest request;
    std::size_t next = 0;
    if (next < arguments.size() &&
        (arguments[next] == "left" || arguments[next] == "right" || arguments[next] == "double")) {
        request.how = arguments[next] == "left"    ? TrayClickKind::Left
                      : arguments[next] == "right" ? TrayClickKind::Right
                                                   : TrayClickKind::Double;
        ++next;
    }
    std::optional<HWND> owner;
    std::optional<long> id;
    if (arguments.size() == next + 2) {
        owner = Handle(arguments[next]);
        id = Number(arguments[next + 1], 10);
        if (!owner || !id || *id < 0) return Usage();
    } else if (arguments.size() != next) {
        return Usage();
    }
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    for (const ProcessView& process : view.processes()) {
        for (const TrayIcon& icon : process.tray) {
            if (owner && (icon.owner != *owner || icon.id != static_cast<UINT>(*id))) continue;
            request.owner = HandleValue(icon.owner);
            request.id = icon.id;
            const std::optional<std::string> error = Ask(folder_, process.slot, request);
            return error ? Fail(*error) : 0;
        }
    }
    return Fail(owner ? "no such tray icon" : "no tray icon");
}

int DesktopTool::ChooseMenu(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return Usage();
    const std::optional<long> id = Number(arguments[0], 10);
    const std::u16string text = Utf16FromUtf8(arguments[0]);
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    for (const ProcessView& process : view.processes()) {
        for (const PopupMenuRecord& menu : process.menus) {
            for (const MenuChoiceItem& item : menu.items) {
                if (item.text.empty()) continue;
                if (id ? item.id != static_cast<UINT_PTR>(*id) : Shown(item.text) != text) continue;
                const std::optional<std::string> error = Ask(
                    folder_, process.slot, ChooseMenuRequest{static_cast<std::uint32_t>(item.id)});
                return error ? Fail(*error) : 0;
            }
        }
    }
    return Fail("no open menu has the item " + arguments[0]);
}

int DesktopTool::AnswerBox(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return Usage();
    const std::optional<int> answer = BoxAnswer(arguments[0]);
    if (!answer) return Usage();
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    for (const ProcessView& process : view.processes()) {
        if (process.boxes.empty()) continue;
        const std::optional<std::string> error =
            Ask(folder_, process.slot, AnswerBoxRequest{*answer});
        return error ? Fail(*error) : 0;
    }
    return Fail("no message box is open");
}

int DesktopTool::Snapshot(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.size() > 2) return Usage();
    const std::string& file = arguments[0];
    if (arguments.size() == 1) return SnapshotOfDesktop(file);
    const std::optional<HWND> handle = Handle(arguments[1]);
    if (!handle) return Usage();
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    const std::optional<PlacedWindow> placed = view.Window(*handle);
    if (!placed || placed->window->parent != nullptr) return Fail("no such top-level window");
    auto picture = FetchPicture(folder_, placed->process->slot, HandleValue(*handle),
                                SnapshotKind::Window, kAnswerTime);
    if (picture.index() == 1) return Fail(std::get<1>(picture));
    return WriteFile(file, EncodePng(std::get<0>(picture))) ? 0 : Fail("cannot write " + file);
}

int DesktopTool::SnapshotOfDesktop(const std::string& file) {
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    auto picture = ComposeSessionPicture(folder_, view, kAnswerTime);
    if (picture.index() == 1) return Fail(std::get<1>(picture));
    return WriteFile(file, EncodePng(std::get<0>(picture))) ? 0 : Fail("cannot write " + file);
}

int DesktopTool::Elevation(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1 || (arguments[0] != "grant" && arguments[0] != "refuse"))
        return Usage();
    std::string error;
    return ElevationPolicy::Set(arguments[0] == "grant", error) ? 0 : Fail(error);
}

int DesktopTool::View(const std::vector<std::string>& arguments) {
    std::uint16_t port = 0;
    if (arguments.size() == 2 && arguments[0] == "--port") {
        const std::optional<long> number = Number(arguments[1], 10);
        if (!number || *number < 0 || *number > 65535) return Usage();
        port = static_cast<std::uint16_t>(*number);
    } else if (!arguments.empty()) {
        return Usage();
    }
    std::optional<ViewerToken> token = ViewerToken::Random();
    if (!token) return Fail("the kernel gives no random bytes for the token");
    // The signals that end the viewer are taken by this thread alone, in sigwait below.
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    const Desktop& desktop = Desktop::Instance();
    const RECT work = desktop.WorkArea();
    ViewerScreen screen;
    screen.width = desktop.ScreenWidth();
    screen.height = desktop.ScreenHeight();
    screen.edge = desktop.Edge();
    // The taskbar lies between the screen's edge and the work area.
    switch (screen.edge) {
        case TaskbarEdge::Bottom:
            screen.taskbar = RECT{0, work.bottom, screen.width, screen.height};
            break;
        case TaskbarEdge::Top:
            screen.taskbar = RECT{0, 0, screen.width, work.top};
            break;
        case TaskbarEdge::Left:
            screen.taskbar = RECT{0, 0, work.left, screen.height};
            break;
        case TaskbarEdge::Right:
            screen.taskbar = RECT{work.right, 0, screen.width, screen.height};
            break;
    }
    ViewerDesktop source(folder_, screen);
    ViewerServer server(std::move(*token), source);
    if (!server.Listen(port)) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return Fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    out_ << server.Address() << std::endl;
    std::thread serving([&server] { server.Run(); });
    int signal = 0;
    sigwait(&ending, &signal);
    server.Stop();
    serving.join();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return 0;
}

}  // namespace lumeno::win32
