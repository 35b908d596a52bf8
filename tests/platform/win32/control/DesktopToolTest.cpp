// The desktop control tool against real helper processes on one desktop.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <variant>

#include "platform/win32/session/DesktopFixture.h"
#include "win32/base/RunLoop.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/gdi32/PngCodec.h"
#include "win32/kernel32/SessionLockFile.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/session/DesktopProtocol.h"
#include "win32/session/DesktopRequests.h"
#include "win32/session/DesktopSockets.h"
#include "win32/session/FramedSocket.h"
#include "win32/win32u/DesktopScene.h"
#include "win32/win32u/Recorder.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/WindowSurfaces.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32::testing {
namespace {

// Slot 200 of the case's session, served by the test itself as a peer that answers as it
// likes: `accepted` gets every connection the tool makes.
class PeerSlot {
public:
    // Takes the slot's lock before it listens and keeps it as long as the object lives. If either
    // step fails the constructor returns early and ok() stays false, so a test has to check that
    // before it runs the tool.
    PeerSlot(const std::string& folder, std::function<void(int fd)> accepted)
        : path_(DesktopSockets::SocketPath(folder, 200)) {
        bool created = false;
        DWORD error = 0;
        held_ = SessionLockFile::Open(folder + "/200.lock", false, created, error);
        std::string why;
        listener_ = DesktopSockets::Listen(path_, why);
        if (!held_ || listener_ < 0) return;
        // The callback runs on the test's own loop, so the peer answers only while that loop is
        // turning. It holds `this`, which is why the destructor has to remove the watch.
        watch_ = RunLoop::Current().WatchFd(
            listener_, FdEvents::Readable, [this, accepted = std::move(accepted)](FdEvents) {
                bool exhausted = false;
                // One event can stand for several waiting connections, so they are accepted until
                // none is left. Each descriptor passes to `accepted`, and nothing here closes it.
                for (int fd; (fd = DesktopSockets::Accept(listener_, exhausted)) >= 0;)
                    accepted(fd);
            });
    }
    ~PeerSlot() {
        // The watch goes before the listener is closed, so the loop is not left watching a dead
        // descriptor. The lock is released last, when the members are destroyed.
        if (watch_ != 0) RunLoop::Current().UnwatchFd(watch_);
        if (listener_ >= 0) DesktopSockets::StopListening(listener_, path_);
    }
    // The watch is set up last, so it stands for the lock and the listener too.
    bool ok() const { return watch_ != 0; }

private:
    std::string path_;
    std::unique_ptr<SessionLockFile> held_;
    int listener_ = -1;
    WatchId watch_ = 0;
};

class DesktopToolTest : public DesktopFixture {
protected:
    // The tool's `list` line of a window.
    std::string LineOf(const ToolRun& run, HWND hwnd) {
        // The space after the handle keeps a handle from matching a longer one that begins with
        // the same digits. A window that is not listed gives an empty line, in which Has finds
        // nothing.
        for (const std::string& line : run.lines) {
            if (line.rfind(Hex(hwnd) + " ", 0) == 0) return line;
        }
        return "";
    }
    static std::string Pid(const ChildProcess& p) { return "pid=" + std::to_string(p.pid()); }
    static bool Has(const std::string& line, const std::string& part) {
        return line.find(part) != std::string::npos;
    }
    static bool Listed(const ToolRun& run, const std::string& part) {
        return std::any_of(run.lines.begin(), run.lines.end(),
                           [&](const std::string& line) { return Has(line, part); });
    }
};

TEST_F(DesktopToolTest, ListsTheWindowsOfEveryProcessFrontFirst) {
    ChildProcess& first = StartHelper();
    ChildProcess& second = StartHelper();
    // Rectangles are left, top, right, bottom: this window is 300 wide and 200 high.
    const HWND a = HelperWindow(first, "LumenoNetClass", "First", {100, 100, 400, 300});
    const HWND b = HelperWindow(second, "Q5VClass", "Q5V", {200, 150, 500, 350});
    const HWND mine = MakeWindow(u"Mine", {10, 20, 60, 80});

    const ToolRun run = RunTool({"list"});
    ASSERT_EQ(run.status, 0);
    const std::string lineA = LineOf(run, a);
    const std::string lineB = LineOf(run, b);
    const std::string lineMine = LineOf(run, mine);
    EXPECT_TRUE(Has(lineA, Pid(first)) && Has(lineA, "class=\"LumenoNetClass\"") &&
                Has(lineA, "text=\"First\"") && Has(lineA, "rect=100,100,400,300") &&
                Has(lineA, "visible=1") && Has(lineA, "alpha=255"))
        << lineA;
    // 94000000 is WS_POPUP (80000000), WS_VISIBLE (10000000) and WS_CLIPSIBLINGS (04000000)
    // together.
    EXPECT_TRUE(Has(lineB, Pid(second)) && Has(lineB, "class=\"Q5VClass\"") &&
                Has(lineB, "style=94000000"))
        << lineB;
    EXPECT_TRUE(Has(lineMine, "pid=" + std::to_string(getpid())) &&
                Has(lineMine, "rect=10,20,60,80"))
        << lineMine;
    // Made last, raised last: in front.
    EXPECT_TRUE(Has(lineMine, " z=0 ") && Has(lineB, " z=1 ") && Has(lineA, " z=2 "));

    // The window at the back, z=2, has to come before windows of two other processes, so the order
    // is one for the whole desktop and not kept per process.
    EXPECT_EQ(Ask(first, "raise " + Hex(a)), "raised");
    const ToolRun after = RunTool({"list"});
    EXPECT_TRUE(Has(LineOf(after, a), " z=0 ")) << LineOf(after, a);
}

TEST_F(DesktopToolTest, ClickGoesToTheProcessInFrontAtThePoint) {
    ChildProcess& first = StartHelper();
    ChildProcess& second = StartHelper();
    // Both windows cover the same rectangle, so only their order decides which process gets the
    // click. The second one is made later and lies in front.
    const HWND a = HelperWindow(first, "Helper", "A", {100, 100, 400, 300});
    HelperWindow(second, "Helper", "B", {100, 100, 400, 300});

    EXPECT_EQ(RunTool({"click", "150", "120"}).status, 0);
    // The position arrives relative to the window: 150 - 100 = 50 and 120 - 100 = 20.
    EXPECT_EQ(AwaitLine(second, "mouse"), "mouse " + std::to_string(WM_LBUTTONDOWN) + " 50 20");
    EXPECT_EQ(AwaitLine(second, "mouse"), "mouse " + std::to_string(WM_LBUTTONUP) + " 50 20");

    EXPECT_EQ(Ask(first, "raise " + Hex(a)), "raised");
    EXPECT_EQ(RunTool({"click", "160", "130", "right"}).status, 0);
    EXPECT_EQ(AwaitLine(first, "mouse"), "mouse " + std::to_string(WM_RBUTTONDOWN) + " 60 30");

    // By handle: its own process, wherever it lies; a point from its corner, or its centre.
    EXPECT_EQ(RunTool({"click", Hex(a), "5", "6"}).status, 0);
    // The right click's button-up line has not been awaited, so the prefix names the message, to
    // wait for the button-down itself.
    EXPECT_EQ(AwaitLine(first, "mouse " + std::to_string(WM_LBUTTONDOWN)),
              "mouse " + std::to_string(WM_LBUTTONDOWN) + " 5 6");
    // With no point given the click lands in the middle of the 300 by 200 window, at 150, 100. The
    // handle may also carry 0x in front.
    EXPECT_EQ(RunTool({"click", "0x" + Hex(a)}).status, 0);
    EXPECT_EQ(AwaitLine(first, "mouse " + std::to_string(WM_LBUTTONDOWN)),
              "mouse " + std::to_string(WM_LBUTTONDOWN) + " 150 100");
}

TEST_F(DesktopToolTest, DragPressesAtTheStartAndReleasesAtTheEnd) {
    ChildProcess& helper = StartHelper();
    HelperWindow(helper, "Helper", "A", {100, 100, 400, 300});
    // From the window's corner at 100, 100 the drag runs from 10, 10 to 200, 150.
    EXPECT_EQ(RunTool({"drag", "110", "110", "300", "250"}).status, 0);
    EXPECT_EQ(AwaitLine(helper, "mouse"), "mouse " + std::to_string(WM_LBUTTONDOWN) + " 10 10");
    EXPECT_EQ(AwaitLine(helper, "mouse"), "mouse " + std::to_string(WM_LBUTTONUP) + " 200 150");
}

TEST_F(DesktopToolTest, TrayMenuAndMessageBoxAnswers) {
    ChildProcess& helper = StartHelper();
    const HWND owner = HelperWindow(helper, "Helper", "Tray");
    EXPECT_EQ(Ask(helper, "tray " + Hex(owner) + " 5"), "tray");
    EXPECT_TRUE(
        Listed(RunTool({"list"}), "tray " + Pid(helper) + " owner=" + Hex(owner) + " id=5"));

    // Without arguments this is a left click, and the desktop's only icon is taken. The owner and
    // id below name an icon outright.
    EXPECT_EQ(RunTool({"tray-click"}).status, 0);
    EXPECT_EQ(AwaitLine(helper, "trayicon"), "trayicon " + std::to_string(WM_LBUTTONDOWN));
    EXPECT_EQ(AwaitLine(helper, "trayicon"), "trayicon " + std::to_string(WM_LBUTTONUP));
    EXPECT_EQ(RunTool({"tray-click", "right", Hex(owner), "5"}).status, 0);
    EXPECT_EQ(AwaitLine(helper, "trayicon"), "trayicon " + std::to_string(WM_RBUTTONDOWN));
    EXPECT_EQ(RunTool({"tray-click", "double"}).status, 0);
    // Lines of the earlier right click and of the double click's first press may come before this
    // one, so the prefix names the double-click message.
    EXPECT_EQ(AwaitLine(helper, "trayicon " + std::to_string(WM_LBUTTONDBLCLK)),
              "trayicon " + std::to_string(WM_LBUTTONDBLCLK));
    // The owner exists but has no icon with id 6, and the tool must not fall back to icon 5.
    EXPECT_EQ(RunTool({"tray-click", "left", Hex(owner), "6"}).status, 1);

    // The helper's "menu" line is expected only after an item is chosen, so there is no reply to
    // wait for here. The list is polled until the menu shows up in it.
    helper.Write("menu " + Hex(owner) + "\n");
    ToolRun listed;
    EXPECT_TRUE(PumpUntil([&] {
        listed = RunTool({"list"});
        return Listed(listed, "menu " + Pid(helper));
    }));
    EXPECT_TRUE(Listed(
        listed, "menu " + Pid(helper) + " owner=" + Hex(owner) + " items=11:\"Open\",12:\"Exit\""));
    // An item can be named by its text. "Exit" has the id 12, which is what the helper reports.
    EXPECT_EQ(RunTool({"menu-choose", "Exit"}).status, 0);
    EXPECT_EQ(AwaitLine(helper, "menu"), "menu 12");
    // 11 was an item of the menu a moment ago, so this fails only because the choice above closed
    // the menu.
    EXPECT_EQ(RunTool({"menu-choose", "11"}).status, 1) << "no menu is open";

    helper.Write("msgbox\n");
    EXPECT_TRUE(PumpUntil([&] { return Listed(RunTool({"list"}), "msgbox " + Pid(helper)); }));
    EXPECT_EQ(RunTool({"msgbox-answer", "IDYES"}).status, 0);
    // 6 is the value of IDYES.
    EXPECT_EQ(AwaitLine(helper, "msgbox"), "msgbox 6");
    EXPECT_EQ(RunTool({"msgbox-answer", "IDNO"}).status, 1) << "no message box is open";
}

TEST_F(DesktopToolTest, ListSaysWhatThereIsNoneOf) {
    // Each kind has its own line when there is none of it, in the order windows, tray icons,
    // menus, message boxes.
    const ToolRun empty = RunTool({"list"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.lines, (std::vector<std::string>{"no windows", "no tray icons", "no open menus",
                                                     "no open message boxes"}));

    ChildProcess& helper = StartHelper();
    const HWND owner = HelperWindow(helper, "Helper", "Tray");
    EXPECT_EQ(Ask(helper, "tray " + Hex(owner) + " 5"), "tray");
    const ToolRun some = RunTool({"list"});
    EXPECT_EQ(some.status, 0);
    // The window and the icon take the places of their "no ..." lines, so the count stays at four
    // and the other two lines do not move.
    ASSERT_EQ(some.lines.size(), 4u);
    EXPECT_TRUE(Has(some.lines[0], "text=\"Tray\"")) << some.lines[0];
    EXPECT_TRUE(Has(some.lines[1], "tray " + Pid(helper))) << some.lines[1];
    EXPECT_EQ(some.lines[2], "no open menus");
    EXPECT_EQ(some.lines[3], "no open message boxes");
}

TEST_F(DesktopToolTest, AProcessThatDoesNotAnswerFailsTheListAfterWhatTheOthersShow) {
    ChildProcess& answering = StartHelper();
    ChildProcess& hung = StartHelper();
    HelperWindow(answering, "Helper", "Answers");
    HelperWindow(hung, "Helper", "Hangs");
    // The helper confirms the order before it stops answering, so it is known to be on its way
    // into the hang when the tool starts.
    EXPECT_EQ(Ask(hung, "hang 8"), "hang");
    const ToolRun run = RunTool({"list"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Listed(run, "text=\"Answers\""));
    EXPECT_FALSE(Listed(run, "text=\"Hangs\""));
}

TEST_F(DesktopToolTest, ControlAndFormatCharactersInTextsArePrintedAsEscapes) {
    // An escape sequence, a C1 control (CSI), a right-to-left override, a zero-width space.
    const HWND mine = MakeWindow(u"a\x1b[31mb\u009Bc\u202Ed\u200Be\n");
    const ToolRun run = RunTool({"list"});
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(
        Has(LineOf(run, mine), R"(text="a\u{001B}[31mb\u{009B}c\u{202E}d\u{200B}e\u{000A}")"))
        << LineOf(run, mine);
    // No line may carry the raw characters, not just the window's own; the second search is for
    // U+202E in UTF-8.
    for (const std::string& line : run.lines) {
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        EXPECT_EQ(line.find("\xe2\x80\xae"), std::string::npos) << line;
    }
}

TEST_F(DesktopToolTest, AProcessThatAnswersWhatDoesNotDecodeFailsTheList) {
    const HWND mine = MakeWindow(u"Mine");
    std::vector<int> peers;
    {
        // A peer whose every answer is a cut reply.
        const PeerSlot cutting(SocketsFolder(), [&](int fd) {
            // The length is given because the text holds zero bytes, at the first of which a plain
            // conversion would stop.
            const std::string cut("\x05\0\0\0\x40\x01\0\0\0", 9);
            EXPECT_EQ(write(fd, cut.data(), cut.size()), static_cast<ssize_t>(cut.size()));
            // The connection stays open until the tool is done, so what the tool meets is the cut
            // reply and not a peer that hung up.
            peers.push_back(fd);
        });
        ASSERT_TRUE(cutting.ok());
        const ToolRun run = RunTool({"list"});
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(LineOf(run, mine).empty()) << "what the others show is listed all the same";
    }
    for (int fd : peers) close(fd);
}

TEST_F(DesktopToolTest, SoundsShowsWhatEachProcessPlayedOldestFirstAndItsNewestOnly) {
    {
        // The recorder is one for the whole process, so sounds played earlier would show up in the
        // exact lists below. The lock ends with the block, before the tool asks for the sounds.
        UserLock lock;
        Recorder::Instance().Clear();
    }
    MakeWindow(u"Plays");
    EXPECT_EQ(RunTool({"sounds"}).lines, std::vector<std::string>{"no sounds"});

    const std::string mine = "sound pid=" + std::to_string(getpid());
    // A name from another process reaches the terminal only as visible characters.
    PlaySoundW(u"a\x1b[31mb\u202E", nullptr, SND_ALIAS | SND_ASYNC);
    // The resource number travels in the pointer itself, with no text behind it, and is listed as
    // "#4321".
    PlaySoundW(MAKEINTRESOURCEW(4321), nullptr, SND_RESOURCE | SND_NODEFAULT);
    const ToolRun two = RunTool({"sounds"});
    EXPECT_EQ(two.status, 0);
    // The flags are the values or-ed together: SND_ALIAS 00010000 with SND_ASYNC 1, and
    // SND_RESOURCE 00040004 with SND_NODEFAULT 2.
    EXPECT_EQ(two.lines,
              (std::vector<std::string>{
                  mine + R"( name="a\u{001B}[31mb\u{202E}" flags=00010001 resource=0 found=1)",
                  mine + R"( name="#4321" flags=00040006 resource=1 found=0)"}));

    // Beyond the bound the newest are shown, after how many older ones there were.
    const std::size_t total = 2 + kMaxSoundsInReply + 6;
    // Two sounds were played above, so counting from 2 makes the number in a name its place from
    // 0. The total is 8 over the bound: the eight oldest are only counted, and the first one shown
    // is n8.
    for (std::size_t n = 2; n < total; ++n) {
        PlaySoundW(Utf16FromUtf8("n" + std::to_string(n)).c_str(), nullptr, SND_FILENAME);
    }
    const ToolRun many = RunTool({"sounds"});
    EXPECT_EQ(many.status, 0);
    // The extra line is the one that counts the older sounds.
    ASSERT_EQ(many.lines.size(), kMaxSoundsInReply + 1);
    EXPECT_EQ(many.lines.front(), "older sounds pid=" + std::to_string(getpid()) +
                                      " count=" + std::to_string(total - kMaxSoundsInReply));
    EXPECT_TRUE(Has(many.lines[1], "name=\"n" + std::to_string(total - kMaxSoundsInReply) + "\""))
        << many.lines[1];
    EXPECT_TRUE(Has(many.lines.back(), "name=\"n" + std::to_string(total - 1) + "\""))
        << many.lines.back();

    // A process that does not answer fails the command after what the others show.
    ChildProcess& hung = StartHelper();
    HelperWindow(hung, "Helper", "Hangs");
    EXPECT_EQ(Ask(hung, "hang 8"), "hang");
    const ToolRun withHung = RunTool({"sounds"});
    EXPECT_EQ(withHung.status, 1);
    // The same number of lines as before: the hung process adds none, and what this process
    // answered is not lost.
    EXPECT_EQ(withHung.lines.size(), kMaxSoundsInReply + 1);
}

TEST_F(DesktopToolTest, WhyAProcessRefusedReachesTheTerminalAsVisibleCharactersOnly) {
    // Both maps are keyed by descriptor and used by the watch callbacks through references, so the
    // watches must be gone before the test returns.
    std::map<int, std::unique_ptr<FramedSocket>> peers;
    std::map<int, WatchId> watches;
    // A peer that describes itself and refuses the sound record in words that would recolour
    // the terminal and turn its text around.
    const auto answer = [&](int fd) {
        FramedSocket& peer = *peers.at(fd);
        // When the connection has ended the watch goes, but frames that had already arrived are
        // still answered below.
        if (!peer.ReadAvailable()) RunLoop::Current().UnwatchFd(watches.at(fd));
        // One read can bring several requests or only part of one, so whole frames are taken until
        // none is left.
        while (const std::optional<std::string> body = peer.TakeFrame()) {
            const std::optional<DesktopRequest> request = DecodeRequest(*body);
            if (!request) continue;
            DesktopReply reply;
            reply.id = request->id;
            // The description has to succeed, so that the refusal is the answer to the sound
            // request and not to the first question.
            if (std::holds_alternative<DescribeRequest>(request->body)) {
                reply.payload = EncodeProcessView(ProcessView{4242, 200, {}, {}, {}, {}});
            } else {
                reply.status = ReplyStatus::Failed;
                reply.payload = "\x1b[31mgone\xe2\x80\xae";
            }
            peer.Send(EncodeReply(reply));
            peer.Flush();
        }
    };
    ToolRun run{};
    {
        const PeerSlot refusing(SocketsFolder(), [&](int fd) {
            // The socket has to be stored before the watch is, as `answer` looks it up by
            // descriptor. The callback copies fd because the parameter is gone once this function
            // returns.
            peers[fd] = std::make_unique<FramedSocket>(fd);
            watches[fd] = RunLoop::Current().WatchFd(fd, FdEvents::Readable,
                                                     [&, fd](FdEvents) { answer(fd); });
        });
        ASSERT_TRUE(refusing.ok());
        run = RunTool({"sounds"}, true);
    }
    for (const auto& [fd, watch] : watches) {
        // Watches of ended connections were removed in `answer`; these are the ones still in
        // place.
        if (peers.at(fd)->open()) RunLoop::Current().UnwatchFd(watch);
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Listed(run, R"(lumeno-desktop: refused: "\u{001B}[31mgone\u{202E}")"))
        << ::testing::PrintToString(run.lines);
    for (const std::string& line : run.lines) {
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        EXPECT_EQ(line.find("\xe2\x80\xae"), std::string::npos) << line;
    }
}

TEST_F(DesktopToolTest, WithoutASessionEveryCommandSaysSoAndMakesNoFolder) {
    const std::filesystem::path none = temp() / "none";
    // The path is not created, so each command meets a session folder that does not exist, and
    // looking for it must not make it.
    setenv("LUMENO_SESSION_DIR", none.c_str(), 1);
    const std::vector<std::vector<std::string>> commands = {
        {"list"},
        {"click", "1", "1"},
        {"click", "1010010"},
        {"drag", "1", "1", "2", "2"},
        {"tray-click"},
        {"menu-choose", "Exit"},
        {"msgbox-answer", "IDOK"},
        {"sounds"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        const ToolRun run = RunTool(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.lines.empty());
        EXPECT_FALSE(std::filesystem::exists(none));
    }
    // Puts the fixture's own session back. Only EXPECT checks come before, so this line is reached
    // even when one of them fails.
    setenv("LUMENO_SESSION_DIR", session().c_str(), 1);
}

TEST_F(DesktopToolTest, RefusesWhatItCannotDo) {
    ChildProcess& helper = StartHelper();
    HelperWindow(helper, "Helper", "A", {100, 100, 200, 200});
    // Status 1 is for a well-formed command whose target is not there, 2 for arguments that make
    // no valid command.
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // The large numbers lie just outside a range: 2147483648 and -2147483649 are one past either
    // end of a signed 32-bit integer, and 9223372036854775808 is one past the signed 64-bit
    // maximum. 4294967296 is 2 to the 32nd and would wrap to 0, as would 100000000, since a lone
    // argument to click is a hexadecimal handle.
    const Case cases[] = {
        {{"click", "900", "900"}, 1},  // nothing there
        {{"click", "ffffff0"}, 1},     // no such window
        {{"tray-click"}, 1},           // no icon
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"click", "1", "x"}, 2},
        {{"drag", "1", "2", "3"}, 2},
        {{"msgbox-answer", "IDMAYBE"}, 2},
        {{"list", "extra"}, 2},
        {{"sounds", "extra"}, 2},
        // Numbers out of their range are refused, never cut or wrapped.
        {{"click", "2147483648", "0"}, 2},
        {{"click", "0", "-2147483649"}, 2},
        {{"click", "ffffff0", "0", "4294967296"}, 2},
        {{"click", "100000000"}, 2},
        {{"drag", "0", "0", "0", "9223372036854775808"}, 2},
        {{"tray-click", "left", "1010010", "4294967296"}, 2},
        {{"msgbox-answer", "99999999999"}, 2},
        {{"msgbox-answer", "+1"}, 2},
        // A button that is neither left nor right is no coordinate.
        {{"click", "100", "100", "middle"}, 2},
    };
    for (const Case& c : cases) {
        // The case without arguments has no first element to name it by.
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        EXPECT_EQ(RunTool(c.arguments).status, c.status);
    }
}

}  // namespace
}  // namespace lumeno::win32::testing

namespace lumeno::win32::testing {
namespace {

class DesktopSnapshotTest : public DesktopFixture {
protected:
    // Runs a snapshot command and decodes the file it wrote; arguments[1] has to be that file's
    // path. It returns a value, so a failed run is noted with EXPECT and gives nullopt, which
    // callers have to check before they use the picture.
    std::optional<Bitmap> Picture(const std::vector<std::string>& arguments) {
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 0);
        if (run.status != 0) return std::nullopt;
        std::ifstream in(arguments[1], std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        // Removed after reading, so that a later command that writes nothing cannot pass with this
        // picture.
        std::remove(arguments[1].c_str());
        return DecodePng(bytes);
    }
    // A name of this process's own: the cases run side by side as separate processes.
    const std::string file =
        ::testing::TempDir() + "/lumeno-snapshot-test-" + std::to_string(getpid()) + ".png";
};

TEST_F(DesktopSnapshotTest, TheWholeDesktopAndOneWindowOfEveryProcess) {
    // Set before the window is made, so its first paint is already red. BeginPaint also clears the
    // update region, which the wait further down depends on.
    answers[WM_PAINT] = [](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH red = CreateSolidBrush(RGB(220, 20, 30));
        FillRect(dc, &ps.rcPaint, red);
        DeleteObject(red);
        EndPaint(h, &ps);
        return 0;
    };
    const HWND mine = MakeWindow(u"Mine", {500, 400, 600, 450});
    ChildProcess& helper = StartHelper();
    const HWND theirs = HelperWindow(helper, "Helper", "Theirs", {100, 100, 400, 300});
    // A snapshot taken before the paint would not show the red yet, so the loop runs until nothing
    // is left to paint.
    ASSERT_TRUE(PumpUntil([&] { return !GetUpdateRect(mine, nullptr, FALSE); }));

    const auto desktop = Picture({"snapshot", file});
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->width, 1920);
    // 550, 420 lies inside this process's window and 150, 150 inside the helper's, while 50, 50 is
    // in neither, so one picture has to hold the surfaces of both processes and the background.
    EXPECT_EQ(ColorOf(desktop->At(550, 420)), RGB(220, 20, 30));    // this process's window
    EXPECT_EQ(ColorOf(desktop->At(150, 150)), RGB(255, 255, 255));  // the helper's
    EXPECT_EQ(ColorOf(desktop->At(50, 50)), kDesktopBackground);
    EXPECT_EQ(ColorOf(desktop->At(900, 1060)), RGB(32, 32, 32));  // the taskbar

    // With a handle the picture is the window alone: 400 - 100 = 300 wide and 300 - 100 = 200
    // high.
    const auto window = Picture({"snapshot", file, Hex(theirs)});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->width, 300);
    EXPECT_EQ(window->height, 200);
    const auto own = Picture({"snapshot", file, Hex(mine)});
    ASSERT_TRUE(own);
    // The window's own corner is at 0, 0 here, not at its desktop position of 500, 400.
    EXPECT_EQ(ColorOf(own->At(0, 0)), RGB(220, 20, 30));

    // A window that does not exist and a folder that cannot be written to give 1; a missing file
    // name and a handle that is not hexadecimal give 2.
    EXPECT_EQ(RunTool({"snapshot", file, "7fffff"}).status, 1);  // no such window
    EXPECT_EQ(RunTool({"snapshot"}).status, 2);
    EXPECT_EQ(RunTool({"snapshot", file, "zz"}).status, 2);
    EXPECT_EQ(RunTool({"snapshot", "/nonexistent-folder/x.png"}).status, 1);
}

TEST_F(DesktopSnapshotTest, PicturesTooLargeForOneFrameComeInParts) {
    // Noise does not compress: the window's PNG alone is over a frame's bound.
    const HWND noisy = MakeWindow(u"Noise", {100, 50, 1300, 850});
    // The window's own painting has to be over, or it would later cover the noise written into the
    // surface.
    ASSERT_TRUE(PumpUntil([&] { return !GetUpdateRect(noisy, nullptr, FALSE); }));
    std::uint32_t seed = 12345;
    // A fixed generator, so the same seed gives the same pixels again. The unsigned product wraps
    // at 32 bits, and the shift drops the lowest eight, which repeat soonest in such a generator.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF; };
    {
        // Both locks are held while the surface is looked up and filled, and are released with the
        // block, before the tool asks this process for its picture.
        UserLock lock;
        GdiLock gdi;
        Bitmap* surface =
            GdiObjects::Instance().FindBitmap(SurfaceOf(WindowTable::Instance().Find(noisy)));
        ASSERT_NE(surface, nullptr);
        for (std::uint32_t& pixel : surface->pixels) pixel = next();
        // Makes sure that the picture really is over the bound; a smaller one would pass without
        // being split.
        ASSERT_GT(EncodePng(*surface).size(), kMaxCopyData);
    }
    const auto window = Picture({"snapshot", file, Hex(noisy)});
    ASSERT_TRUE(window);
    ASSERT_EQ(window->width, 1200);
    ASSERT_EQ(window->height, 800);
    // Starting the generator again replays the noise in the same pixel order, so no copy of the
    // surface is needed. One tile out of place would break the sequence.
    seed = 12345;
    bool same = true;
    for (std::uint32_t pixel : window->pixels) same = same && pixel == next();
    EXPECT_TRUE(same);  // every tile at its place
    const auto desktop = Picture({"snapshot", file});
    ASSERT_TRUE(desktop);
    // The window's corner is at 100, 50, so desktop pixel 107, 350 is window pixel 7, 300, and
    // 1299, 849 is its last one, 1199, 799.
    EXPECT_EQ(desktop->At(100 + 7, 50 + 300), window->At(7, 300));
    EXPECT_EQ(desktop->At(1299, 849), window->At(1199, 799));
    // Right of the window's edge at 1300, where the noise must not spill over.
    EXPECT_EQ(ColorOf(desktop->At(1400, 100)), kDesktopBackground);
}

}  // namespace
}  // namespace lumeno::win32::testing
