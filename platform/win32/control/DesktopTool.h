// lumeno-desktop: the desktop control tool. It speaks to every process of a desktop session
// (the folder of DesktopFolders::Session(): LUMENO_SESSION_DIR, …) as xwininfo and xdotool
// do for X, through the processes' window sockets and their DesktopControl:
//
//   list                          every window of every process, front first (DesktopView),
//                                 then the tray icons, open menus and open message boxes
//   click X Y [left|right]        a click at a screen point, in the process whose window is
//                                 in front there
//   click HWND [X Y] [left|right] a click in a window (X Y from its top-left corner; its
//                                 centre when left out), in the window's process
//   drag X1 Y1 X2 Y2              a left-button drag, in the process in front at X1 Y1
//   tray-click [left|right|double] [HWND ID]
//                                 a click on a tray icon (the first one when not named)
//   menu-choose ID|TEXT           chooses an item of the open popup menu
//   msgbox-answer IDOK|IDCANCEL|IDABORT|IDRETRY|IDIGNORE|IDYES|IDNO|NUMBER
//                                 answers the open message box
//   snapshot FILE [HWND]          writes a PNG picture to FILE: the whole desktop, or a
//                                 top-level window's own picture at its size (its surface
//                                 with its children, whatever covers it). With one process
//                                 on the desktop that process draws the whole picture; with
//                                 several, every process's visible windows are laid in the
//                                 merged order over the backdrop (background, taskbar, tray,
//                                 balloon) of the process that has tray icons (else the
//                                 first), then every open menu and message box.
//   view [--port N]               serves the live desktop to a web browser on 127.0.0.1
//                                 (ViewerServer: port N, else any free one) and prints
//                                 its address with the random token,
//                                 "http://127.0.0.1:PORT/?token=TOKEN"; it runs until
//                                 SIGINT, SIGTERM or SIGHUP and then exits with 0
//   sounds                        the sounds each process played (PlaySoundW), oldest
//                                 first, a line each: "sound pid=P name=TEXT flags=%08x
//                                 resource=0|1 found=0|1" (asked for from the resources;
//                                 named a sound). A process answers with its newest
//                                 kMaxSoundsInReply (64); "older sounds pid=P count=N"
//                                 before them says how many it played before those.
//   elevation grant|refuse        the session's answer to requests for administrator
//                                 rights ("runas"; ElevationPolicy.h)
//
// `list` says so in one line each when there are no windows ("no windows"), tray icons ("no
// tray icons"), open menus ("no open menus") or open message boxes ("no open message
// boxes"), and `sounds` when no process played any ("no sounds"). Texts are printed as
// TerminalText quotes them, control and format characters as \u{XXXX} — also a process's
// reason for refusing a request ("refused: TEXT", on standard error). Handles are printed
// and read in hexadecimal ("%x", "0x" optional); every number is read whole and within its
// range (coordinates as 32-bit signed, ids as 32-bit unsigned), anything else is a usage
// error.
//
// Exit status, for every command:
//   0  done;
//   1  the desktop could not do it: no desktop session in that folder, no such window,
//      icon, menu item or message box, or a process that does not answer (said on
//      standard error);
//   2  a usage error (the usage on standard error).
// No command makes a session folder: only programs on the desktop do.
//
// Thread: a command-line program's one thread.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lumeno::win32 {

class DesktopView;

class DesktopTool {
public:
    DesktopTool(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    int Run(const std::vector<std::string>& arguments);

private:
    int List();
    void ListTray(const DesktopView& view);
    void ListMenus(const DesktopView& view);
    void ListBoxes(const DesktopView& view);
    int Click(std::vector<std::string> arguments);
    int Drag(const std::vector<std::string>& arguments);
    int TrayClick(const std::vector<std::string>& arguments);
    int ChooseMenu(const std::vector<std::string>& arguments);
    int AnswerBox(const std::vector<std::string>& arguments);
    int Snapshot(const std::vector<std::string>& arguments);
    int Sounds();
    int SnapshotOfDesktop(const std::string& file);
    int Elevation(const std::vector<std::string>& arguments);
    int View(const std::vector<std::string>& arguments);
    int Usage();
    int Fail(const std::string& why);
    bool LoadDesktop();

    std::ostream& out_;
    std::ostream& err_;
    std::string folder_;
};

}  // namespace lumeno::win32
