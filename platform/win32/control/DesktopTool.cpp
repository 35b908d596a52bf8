/*
 * Turns one command line into a query or an action on the processes of a desktop session, and into
 * an exit status. Run picks the command and, for all but elevation, first finds the sockets folder
 * and keeps it in folder_. The commands that act read their arguments, gather a view of the
 * processes, pick a target in it and send that target's process one request through Ask. Results
 * go to out_ and the reasons for failure to err_.
 */
#include "win32/control/DesktopTool.h"

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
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
#include "win32/control/TerminalText.h"
#include "win32/gdi32/PngCodec.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/session/DesktopSlot.h"
#include "win32/session/DesktopSockets.h"
#include "win32/user32/MessageBox.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

// Given anew to each step, so a command that gathers the view and then asks a process can take
// longer than this in all.
constexpr std::chrono::milliseconds kAnswerTime{5000};

// A width of 0 adds no padding; a width of 8 prints 0x1a as 0000001a. The buffer holds the 8
// digits of a 32-bit value with room to spare.
std::string Hex(std::uint32_t value, int width = 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", width, value);
    return text;
}

// Prints the four edges, so the last two numbers are right and bottom, not width and height.
std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// A whole argument as a number within [low, high]; anything else (a sign where none may
// be, other characters, a value out of range) is no number, never a cut or wrapped one.
std::optional<long long> Number(const std::string& text, int base, long long low, long long high) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // from_chars stops at the first character it cannot use and still reports success, so "12a"
    // would pass as 12 without the test of stop. It reports overflow as an error and takes neither
    // a leading space nor a plus sign.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// Negative values are allowed, since a point may lie left of or above the origin.
std::optional<LONG> Coordinate(const std::string& text) {
    const std::optional<long long> value =
        Number(text, 10, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max());
    return value ? std::optional<LONG>(static_cast<LONG>(*value)) : std::nullopt;
}

// from_chars knows no 0x prefix, so it is cut off first: "0x1F" and "1F" both give 31. Zero, a
// lone "0x" and values beyond 32 bits are refused.
std::optional<HWND> Handle(const std::string& text) {
    const std::string digits =
        text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? text.substr(2) : text;
    const std::optional<long long> value = Number(digits, 16, 1, 0xFFFFFFFF);
    if (!value) return std::nullopt;
    return HandleFromValue(static_cast<std::uint32_t>(*value));
}

std::optional<int> BoxAnswer(const std::string& name) {
    // IDABORT, IDRETRY and IDIGNORE are 3, 4 and 5 on Windows; the system asks none of them.
    static const std::pair<const char*, int> kNames[] = {
        {"IDOK", IDOK},  {"IDCANCEL", IDCANCEL}, {"IDABORT", 3}, {"IDRETRY", 4},
        {"IDIGNORE", 5}, {"IDYES", IDYES},       {"IDNO", IDNO}};
    // Names must match exactly, capitals included. Any other text has to be a positive decimal
    // number, which is sent on as it is.
    for (const auto& [text, value] : kNames) {
        if (name == text) return value;
    }
    const std::optional<long long> number = Number(name, 10, 1, std::numeric_limits<int>::max());
    return number ? std::optional<int>(static_cast<int>(*number)) : std::nullopt;
}

// A menu item's text as the user reads it: without the '&' that marks its access key.
std::u16string Shown(const std::u16string& text) {
    // An '&' is dropped and the character after it copied unseen, so "&Open" gives "Open" and
    // "A&&B" gives "A&B". An '&' at the very end has nothing to mark and stays.
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Why a process could not do a request: its own words, shown as every text from another
// process is, so that they never reach the terminal as control sequences.
std::string Refusal(const DesktopReply& reply) {
    if (reply.payload.empty()) return "refused";
    return "refused: " + TerminalText::Quoted(Utf16FromUtf8(reply.payload));
}

// Sends one control request to a process and says what went wrong, if anything.
std::optional<std::string> Ask(const std::string& folder, unsigned slot,
                               DesktopRequestBody request) {
    std::unique_ptr<DesktopClient> client = DesktopClient::Connect(folder, slot);
    // A failed connection does not tell a process that is stuck from one that has ended; whether
    // its slot is still held decides which message is given.
    if (!client && DesktopSlot::IsHeld(folder, slot))
        return "no answer from the process in desktop slot " + std::to_string(slot);
    if (!client) return "the process in desktop slot " + std::to_string(slot) + " is gone";
    const std::optional<DesktopReply> reply = client->Request(std::move(request), kAnswerTime);
    if (!reply) return "no answer from the process in desktop slot " + std::to_string(slot);
    if (reply->status != ReplyStatus::Ok) return Refusal(*reply);
    return std::nullopt;
}

// The old content is cut off on opening, so a write that fails midway leaves a partial file. When
// the file cannot be opened, the write does nothing and the result is false.
bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may meet a full disk only when they are flushed, so the stream is tested
    // after that.
    return static_cast<bool>(out.flush());
}

}  // namespace

// Status 2 stands for a command line that cannot be read; Fail gives 1 for a command that was
// understood but did not succeed.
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
            "       lumeno-desktop sounds\n"
            "       lumeno-desktop elevation grant|refuse\n"
            "Texts are printed in double quotes: '\"' and '\\' after a backslash, control and\n"
            "format characters, line and paragraph separators (and unpaired surrogates) as\n"
            "\\u{XXXX}.\n";
    return 2;
}

int DesktopTool::Fail(const std::string& why) {
    err_ << "lumeno-desktop: " << why << "\n";
    return 1;
}

// Prints the reason itself when there is no folder, so the caller only has to return its status.
// The commands that use folder_ rely on this having succeeded.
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
    // Handled before LoadDesktop, so the policy can be set while no desktop session exists.
    if (command == "elevation") return Elevation(rest);
    // An unknown command gets the usage text even when there is no session. A new command that
    // needs the folder must be named here as well as in the chain below.
    if (command != "list" && command != "click" && command != "drag" && command != "tray-click" &&
        command != "menu-choose" && command != "msgbox-answer" && command != "snapshot" &&
        command != "view" && command != "sounds") {
        return Usage();
    }
    if (!LoadDesktop()) return 1;
    if (command == "list") return rest.empty() ? List() : Usage();
    if (command == "click") return Click(rest);
    if (command == "drag") return Drag(rest);
    if (command == "tray-click") return TrayClick(rest);
    if (command == "menu-choose") return ChooseMenu(rest);
    if (command == "snapshot") return Snapshot(rest);
    if (command == "sounds") return rest.empty() ? Sounds() : Usage();
    if (command == "view") return View(rest);
    // Only msgbox-answer is left here, because the list above let no other name through.
    return AnswerBox(rest);
}

// Prints what the answering processes reported even when others stay silent; each silent slot then
// gets a line on err_ and the status becomes 1.
int DesktopTool::List() {
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    const std::vector<PlacedWindow> windows = view.Windows();
    if (windows.empty()) out_ << "no windows\n";
    for (const PlacedWindow& placed : windows) {
        const WindowInfo& w = *placed.window;
        // Handles are printed in hexadecimal without a prefix, a form that Handle reads, so they
        // can be passed back to click or snapshot. Texts go through Quoted because they come from
        // other processes.
        out_ << Hex(HandleValue(w.handle)) << " pid=" << placed.process->pid << " z=" << placed.z
             << " parent=" << Hex(HandleValue(w.parent)) << " owner=" << Hex(HandleValue(w.owner))
             << " class=" << TerminalText::Quoted(w.className)
             << " text=" << TerminalText::Quoted(w.text) << " rect=" << Rect(w.rect)
             << " style=" << Hex(w.style, 8) << " exstyle=" << Hex(w.exStyle, 8)
             << " visible=" << w.visible << " state="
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

// Owner is printed in hexadecimal and id in decimal, as tray-click reads them.
void DesktopTool::ListTray(const DesktopView& view) {
    bool any = false;
    for (const ProcessView& process : view.processes()) {
        for (const TrayIcon& icon : process.tray) {
            out_ << "tray pid=" << process.pid << " owner=" << Hex(HandleValue(icon.owner))
                 << " id=" << icon.id << " tip=" << TerminalText::Quoted(icon.tip) << "\n";
            any = true;
        }
    }
    // An empty section still prints a line, so that nothing found is told apart from nothing
    // printed.
    if (!any) out_ << "no tray icons\n";
}

void DesktopTool::ListMenus(const DesktopView& view) {
    bool any = false;
    for (const ProcessView& process : view.processes()) {
        for (const PopupMenuRecord& menu : process.menus) {
            out_ << "menu pid=" << process.pid << " owner=" << Hex(HandleValue(menu.owner))
                 << " items=";
            // Separators are skipped, so the position in the list cannot tell whether a comma is
            // due. Items 1 "&Open", a separator and 2 "Exit" print as 1:"Open",2:"Exit".
            bool first = true;
            for (const MenuChoiceItem& item : menu.items) {
                if (item.text.empty()) continue;  // a separator
                out_ << (first ? "" : ",") << item.id << ":"
                     << TerminalText::Quoted(Shown(item.text));
                first = false;
            }
            out_ << "\n";
            any = true;
        }
    }
    if (!any) out_ << "no open menus\n";
}

// The lines carry no number for a box, since msgbox-answer does not let the user choose among
// several.
void DesktopTool::ListBoxes(const DesktopView& view) {
    bool any = false;
    for (const ProcessView& process : view.processes()) {
        for (const MessageBoxRecord& box : process.boxes) {
            out_ << "msgbox pid=" << process.pid << " owner=" << Hex(HandleValue(box.owner))
                 << " caption=" << TerminalText::Quoted(box.caption)
                 << " text=" << TerminalText::Quoted(box.text) << "\n";
            any = true;
        }
    }
    if (!any) out_ << "no open message boxes\n";
}

// Works in two rounds: every process gets its request first, then the replies are collected.
// Problems are stored on the way and printed after the sounds, and a single one makes the status
// 1.
int DesktopTool::Sounds() {
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    std::vector<std::string> problems;
    for (unsigned slot : view.Silent())
        problems.push_back("no answer from the process in desktop slot " + std::to_string(slot));
    // Every process is asked before any answer is awaited, as Gather does.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    // The pointers lead into the process list of view, so view has to outlive this list. Each
    // client stays open here between its Start and its Finish.
    std::vector<std::pair<const ProcessView*, std::unique_ptr<DesktopClient>>> asked;
    for (const ProcessView& process : view.processes()) {
        std::unique_ptr<DesktopClient> client = DesktopClient::Connect(folder_, process.slot);
        if (client && client->Start(SoundsRequest{}, deadline)) {
            // A process that can be neither reached nor found holding its slot has ended since the
            // view was gathered; it is left out without a message.
            asked.emplace_back(&process, std::move(client));
        } else if (DesktopSlot::IsHeld(folder_, process.slot)) {
            problems.push_back("no answer from the process in desktop slot " +
                               std::to_string(process.slot));
        }
    }
    bool any = false;
    for (const auto& [process, client] : asked) {
        // All replies share one deadline, so three slow processes cost at most about 5 seconds
        // together, not 15. A reply that arrived while an earlier process was awaited is still
        // taken after the deadline.
        const std::optional<DesktopReply> reply = client->Finish(deadline);
        // A process that reports failure has its own words shown. A missing reply, another status
        // or a payload that does not decode is reported below as no answer.
        if (reply && reply->status == ReplyStatus::Failed) {
            problems.push_back(Refusal(*reply));
            continue;
        }
        const std::optional<SoundHistory> history = reply && reply->status == ReplyStatus::Ok
                                                        ? DecodeSoundHistory(reply->payload)
                                                        : std::nullopt;
        if (!history) {
            problems.push_back("no answer from the process in desktop slot " +
                               std::to_string(process->slot));
            continue;
        }
        // Sounds no longer listed one by one appear only as this count, which is enough to
        // suppress the "no sounds" line.
        if (history->older > 0) {
            out_ << "older sounds pid=" << process->pid << " count=" << history->older << "\n";
            any = true;
        }
        for (const SoundRecord& sound : history->newest) {
            out_ << "sound pid=" << process->pid << " name=" << TerminalText::Quoted(sound.name)
                 << " flags=" << Hex(sound.flags, 8) << " resource=" << sound.fromResource
                 << " found=" << sound.found << "\n";
            any = true;
        }
    }
    if (!any) out_ << "no sounds\n";
    for (const std::string& problem : problems) Fail(problem);
    return problems.empty() ? 0 : 1;
}

// Three forms are told apart by their count once the button word is gone: two arguments are a
// point on the screen, one is a window to click in its centre, three are a window and an offset
// from its top left corner. The arguments are taken by value because the button word is removed
// from them.
int DesktopTool::Click(std::vector<std::string> arguments) {
    ClickRequest request;
    // Taken from the end first, so "10 20 right" is left with two arguments and reads as a point.
    if (!arguments.empty() && (arguments.back() == "left" || arguments.back() == "right")) {
        request.button = arguments.back() == "right" ? ClickButton::Right : ClickButton::Left;
        arguments.pop_back();
    }
    // Every argument is read before the desktop is asked anything.
    std::optional<HWND> hwnd;
    std::optional<LONG> x;
    std::optional<LONG> y;
    if (arguments.size() == 2) {
        x = Coordinate(arguments[0]);
        y = Coordinate(arguments[1]);
        if (!x || !y) return Usage();
    } else if (arguments.size() == 1 || arguments.size() == 3) {
        hwnd = Handle(arguments[0]);
        if (!hwnd) return Usage();
        if (arguments.size() == 3) {
            x = Coordinate(arguments[1]);
            y = Coordinate(arguments[2]);
            if (!x || !y) return Usage();
        }
    } else {
        return Usage();
    }
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    std::optional<PlacedWindow> target;
    if (!hwnd) {
        // Without a handle, the topmost answer of TopLevelAt decides which process gets the click.
        request.at = POINT{*x, *y};
        target = view.TopLevelAt(request.at);
        if (!target) return Fail("no window at " + arguments[0] + "," + arguments[1]);
    } else {
        target = view.Window(*hwnd);
        if (!target) return Fail("no window " + arguments[0]);
        const RECT& r = target->window->rect;
        // The sums are made in long long because they may not fit in LONG. For a window from 100
        // to 300 across, the centre is 200 and an offset of 5 gives 105.
        const long long left = r.left;
        const long long top = r.top;
        const long long atX = x ? left + *x : (left + r.right) / 2;
        const long long atY = y ? top + *y : (top + r.bottom) / 2;
        // A value that changes when cast to LONG does not fit; sending it would click at a wrapped
        // position.
        if (atX != static_cast<LONG>(atX) || atY != static_cast<LONG>(atY))
            return Fail("the point is off the screen");
        request.at = POINT{static_cast<LONG>(atX), static_cast<LONG>(atY)};
    }
    // Even when a handle was given, what is filled in is a screen point; the handle served to
    // compute it and to choose the process.
    const std::optional<std::string> error = Ask(folder_, target->process->slot, request);
    return error ? Fail(*error) : 0;
}

// The process whose window lies under the starting point gets the whole drag, wherever the end
// point is.
int DesktopTool::Drag(const std::vector<std::string>& arguments) {
    if (arguments.size() != 4) return Usage();
    LONG values[4];
    // All four numbers are checked before any process is asked, so a bad one costs no wait.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<LONG> value = Coordinate(arguments[i]);
        if (!value) return Usage();
        values[i] = *value;
    }
    DragRequest request;
    request.from = POINT{values[0], values[1]};
    request.to = POINT{values[2], values[3]};
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    const std::optional<PlacedWindow> target = view.TopLevelAt(request.from);
    if (!target) return Fail("no window at " + arguments[0] + "," + arguments[1]);
    const std::optional<std::string> error = Ask(folder_, target->process->slot, request);
    return error ? Fail(*error) : 0;
}

int DesktopTool::TrayClick(const std::vector<std::string>& arguments) {
    TrayClickRequest request;
    // Index of the first argument not yet used: 1 after a click kind, otherwise 0. In "right 1a 3"
    // it becomes 1, and the two arguments left are owner 0x1a and id 3.
    std::size_t next = 0;
    if (next < arguments.size() &&
        (arguments[next] == "left" || arguments[next] == "right" || arguments[next] == "double")) {
        request.how = arguments[next] == "left"    ? TrayClickKind::Left
                      : arguments[next] == "right" ? TrayClickKind::Right
                                                   : TrayClickKind::Double;
        ++next;
    }
    std::optional<HWND> owner;
    std::optional<long long> id;
    if (arguments.size() == next + 2) {
        owner = Handle(arguments[next]);
        id = Number(arguments[next + 1], 10, 0, std::numeric_limits<UINT>::max());
        // Owner and id are accepted only as a pair, which is why the search below may read id
        // whenever owner is set.
        if (!owner || !id) return Usage();
    } else if (arguments.size() != next) {
        return Usage();
    }
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    for (const ProcessView& process : view.processes()) {
        for (const TrayIcon& icon : process.tray) {
            // Without an owner nothing is skipped, so the first icon in the order printed by list
            // is clicked.
            if (owner && (icon.owner != *owner || icon.id != static_cast<UINT>(*id))) continue;
            request.owner = HandleValue(icon.owner);
            request.id = icon.id;
            const std::optional<std::string> error = Ask(folder_, process.slot, request);
            // The first match ends the search, even when its process refuses; no other icon is
            // tried.
            return error ? Fail(*error) : 0;
        }
    }
    return Fail(owner ? "no such tray icon" : "no tray icon");
}

int DesktopTool::ChooseMenu(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return Usage();
    // A number names an item by its id, anything else by its text.
    const std::optional<long long> id =
        Number(arguments[0], 10, 0, std::numeric_limits<UINT>::max());
    // Converted even when the argument is a number, though it is compared only when it is not. An
    // item whose text is itself a number can therefore be chosen only by its id.
    const std::u16string text = Utf16FromUtf8(arguments[0]);
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    for (const ProcessView& process : view.processes()) {
        for (const PopupMenuRecord& menu : process.menus) {
            for (const MenuChoiceItem& item : menu.items) {
                // Separators have no text; passing over them keeps an id or an empty argument from
                // matching one.
                if (item.text.empty()) continue;
                // The text is compared as list shows it, so "Open" finds "&Open". The match is on
                // the whole text and respects capitals.
                if (id ? item.id != static_cast<UINT_PTR>(*id) : Shown(item.text) != text) continue;
                const std::optional<std::string> error = Ask(
                    folder_, process.slot, ChooseMenuRequest{static_cast<std::uint32_t>(item.id)});
                return error ? Fail(*error) : 0;
            }
        }
    }
    return Fail("no open menu has the item " + arguments[0]);
}

// The answer goes to the first process that has a box open, and the request holds only the answer,
// not which box is meant. Whether that answer suits the box is not checked here.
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

// With a file alone the whole desktop is pictured; with a handle, that one window.
int DesktopTool::Snapshot(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.size() > 2) return Usage();
    const std::string& file = arguments[0];
    if (arguments.size() == 1) return SnapshotOfDesktop(file);
    const std::optional<HWND> handle = Handle(arguments[1]);
    if (!handle) return Usage();
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    const std::optional<PlacedWindow> placed = view.Window(*handle);
    // Child windows are turned away with the same message as unknown handles, since only a window
    // without a parent counts as top-level.
    if (!placed || placed->window->parent != nullptr) return Fail("no such top-level window");
    auto picture = FetchPicture(folder_, placed->process->slot, HandleValue(*handle),
                                SnapshotKind::Window, kAnswerTime);
    // The result holds either the picture, at index 0, or the reason there is none, at index 1.
    if (picture.index() == 1) return Fail(std::get<1>(picture));
    // The file is opened only once the picture is there, so an earlier failure leaves an existing
    // file as it was.
    return WriteFile(file, EncodePng(std::get<0>(picture))) ? 0 : Fail("cannot write " + file);
}

int DesktopTool::SnapshotOfDesktop(const std::string& file) {
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    // Composed from the view just gathered; as in Snapshot, index 1 carries the reason for failure
    // and the file is then not touched.
    auto picture = ComposeSessionPicture(folder_, view, kAnswerTime);
    if (picture.index() == 1) return Fail(std::get<1>(picture));
    return WriteFile(file, EncodePng(std::get<0>(picture))) ? 0 : Fail("cannot write " + file);
}

// Exactly one of the two words is accepted, so a misspelt "grant" does not end up as a refusal.
int DesktopTool::Elevation(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1 || (arguments[0] != "grant" && arguments[0] != "refuse"))
        return Usage();
    std::string error;
    return ElevationPolicy::Set(arguments[0] == "grant", error) ? 0 : Fail(error);
}

// Serves until a signal ends it: the signals are blocked, the server listens, its address is
// printed, a second thread serves and this one waits. The way out runs backwards: stop, join, then
// restore the signal mask.
int DesktopTool::View(const std::vector<std::string>& arguments) {
    // Stays 0 without --port, the socket convention for a port chosen by the system; the address
    // printed below comes from the server.
    std::uint16_t port = 0;
    if (arguments.size() == 2 && arguments[0] == "--port") {
        const std::optional<long long> number = Number(arguments[1], 10, 0, 65535);
        if (!number) return Usage();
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
    // Blocked before the serving thread is started, because a new thread inherits the mask.
    // Otherwise a signal could reach that thread and end the process by its default action,
    // without Stop or join.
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
            // On a 1920 by 1080 screen whose work area ends at 1040, this gives 0,1040,1920,1080:
            // a bar 40 high across the full width.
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
        // This return needs its own restore, or the caller would go on with the three signals
        // blocked.
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return Fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    // endl flushes, so a program reading the output through a pipe gets the address before this
    // thread goes to sleep.
    out_ << server.Address() << std::endl;
    std::thread serving([&server] { server.Run(); });
    int signal = 0;
    // Takes one blocked signal off the pending set, including one that came before this call,
    // without running a handler.
    sigwait(&ending, &signal);
    server.Stop();
    // The thread uses server and source, which are locals, so it must have ended before they are
    // destroyed. Destroying a thread that was not joined would also terminate the process.
    serving.join();
    // A further ending signal stays pending until this point, so it cannot cut the shutdown short.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return 0;
}

}  // namespace lumeno::win32
