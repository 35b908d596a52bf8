// Window handles across processes, against real helper processes on the same desktop.
// The host's socket headers stand beside the Windows declarations here.
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/win32/session/DesktopFixture.h"
#include "win32/control/DesktopClient.h"
#include "win32/session/DesktopLink.h"
#include "win32/session/DesktopProtocol.h"
#include "win32/session/DesktopSockets.h"
#include "win32/session/FrameWriter.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32::testing {
namespace {

// Runs the cross-process window calls (send, post, find, IsWindow, timed sends) from this process
// against helper processes on one shared desktop. The tests start helpers, steer them with text
// commands through Ask and AwaitLine, and compare what both sides saw. Windows made here answer
// through the answers map, keyed by message, and what they get is recorded in received; both need
// this process to be pumping or waiting in a send. The later tests go beneath the window calls,
// with a DesktopClient or a raw socket, to show what the receiving side refuses on its own.
constexpr UINT kEcho = WM_USER + 1;      // helper: wParam + lParam
constexpr UINT kCallBack = WM_USER + 2;  // helper: sends kDouble to window lParam, + 1
constexpr UINT kDouble = WM_USER + 3;    // wParam * 2 (helper, and this process's windows)
constexpr UINT kDie = WM_USER + 4;       // helper: ends at once

// A handle carries its owner's slot in the bits from WindowTable::kSlotShift up, so the handle
// alone tells a test which process made the window.
unsigned SlotOf(HWND h) { return WindowTable::SlotOf(h); }

// Adds to the base fixture a standing kDouble answer and shortcuts for a helper that already has a
// window. What a test's own answers capture by reference must live as long as messages may still
// arrive.
class DesktopLinkTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // The helper's kCallBack relies on this answer: it sends kDouble here and adds 1 to what
        // comes back. A test may replace the entry, as the time limit test does to count the
        // calls.
        answers[kDouble] = [](HWND, UINT, WPARAM w, LPARAM) { return static_cast<LRESULT>(w) * 2; };
    }

    // The handle comes back through window and the helper by reference. A null window is reported
    // but does not stop the test, since the fatal ASSERT macros need a function that returns void.
    ChildProcess& HelperWithWindow(HWND& window, const std::string& cls = "HelperWindow",
                                   const std::string& title = "helper") {
        ChildProcess& helper = StartHelper();
        window = HelperWindow(helper, cls, title);
        EXPECT_NE(window, nullptr);
        return helper;
    }

    // Waits for the end of the connection (true) or for anything the peer sends (false).
    static bool EndsWithoutAnswer(int fd) {
        pollfd ready{fd, POLLIN, 0};
        // A time-out counts as false too, so a peer that neither closes nor answers fails its test
        // after ten seconds instead of blocking it.
        if (poll(&ready, 1, 10'000) != 1) return false;
        // Ended, or reset when bytes the peer never read were left behind it.
        char byte;
        // poll has reported the socket ready, so this does not block. 0 is an orderly end; 1 means
        // a byte of some answer came, which makes the result false.
        const ssize_t got = recv(fd, &byte, 1, 0);
        return got == 0 || (got < 0 && errno == ECONNRESET);
    }
};

TEST_F(DesktopLinkTest, ProcessesTakeDistinctSlotsAndADeadProcessesSlotIsTakenAgain) {
    const unsigned mine = DesktopLink::Instance().slot();
    ChildProcess& first = StartHelper();
    ChildProcess& second = StartHelper();
    // The answer reads "slot N" and the first five characters are dropped, so "slot 2" gives 2.
    const unsigned a = std::stoul(Ask(first, "slot").substr(5));
    const unsigned b = std::stoul(Ask(second, "slot").substr(5));
    // Comparing sets leaves open who got which slot, yet still catches a duplicate: two equal
    // numbers would shrink the left set to two members.
    EXPECT_EQ((std::set<unsigned>{mine, a, b}), (std::set<unsigned>{1, 2, 3}));
    const HWND old = HelperWindow(first, "HelperWindow", "old");
    EXPECT_EQ(SlotOf(old), a);
    EXPECT_EQ(SlotOf(MakeWindow(u"mine")), mine);

    first.Kill();
    // The process must be gone before the third one starts; while it lives its slot is still taken
    // and the third would have to settle for another.
    ASSERT_TRUE(first.Wait());
    ChildProcess& third = StartHelper();
    EXPECT_EQ(std::stoul(Ask(third, "slot").substr(5)), a)
        << "the dead process's slot is free again";
    const HWND reused = HelperWindow(third, "HelperWindow", "new");
    EXPECT_EQ(SlotOf(reused), a);
    // Both handles carry slot a, so they can differ only in the rest of the value. Were they
    // equal, whoever still held the old handle would reach the new, unrelated window.
    EXPECT_NE(reused, old) << "a later holder of the slot starts past the handles of the earlier";
    EXPECT_FALSE(IsWindow(old));
    EXPECT_TRUE(IsWindow(reused));
}

TEST_F(DesktopLinkTest, AProcessThatEndsTakesItsPlaceOnTheDesktopWithItAndKeepsItsSerials) {
    ChildProcess& helper = StartHelper();
    const std::string slot = Ask(helper, "slot").substr(5);
    HelperWindow(helper, "HelperWindow", "leaving");
    const std::filesystem::path folder = SocketsFolder();
    // The files are named by slot number, as in 2.sock for slot 2. Seeing them here first is what
    // makes their absence later mean that they were removed.
    for (const char* kind : {".sock", ".lock", ".windows"}) {
        ASSERT_TRUE(std::filesystem::exists(folder / (slot + kind))) << kind;
    }
    helper.CloseInput();  // it returns from main, on the desktop to the last
    ASSERT_TRUE(helper.Wait());
    for (const char* kind : {".sock", ".lock", ".windows"}) {
        EXPECT_FALSE(std::filesystem::exists(folder / (slot + kind))) << kind;
    }
    // The serials file outlives the process. That fits the rule that a later holder of a slot
    // starts past the handles handed out before it.
    EXPECT_TRUE(std::filesystem::exists(folder / (slot + ".serials")));
    EXPECT_TRUE(std::filesystem::exists(
        DesktopSockets::SocketPath(SocketsFolder(), DesktopLink::Instance().slot())))
        << "this process still serves";
}

TEST_F(DesktopLinkTest, SendMessageBothWaysInsideEachOthersHandlers) {
    HWND theirs = nullptr;
    ChildProcess& helper = HelperWithWindow(theirs);
    const HWND mine = MakeWindow(u"mine");
    // Ours sends back into the helper while the helper waits for us.
    answers[WM_USER + 5] = [&](HWND self, UINT, WPARAM w, LPARAM) {
        return SendMessageW(theirs, kCallBack, w, reinterpret_cast<LPARAM>(self)) + 100;
    };

    EXPECT_EQ(SendMessageW(theirs, kEcho, 20, 22), 42);
    // The helper sends kDouble with 21 back here, gets 42 and adds 1. This process has to answer
    // that inner send while it waits for the outer one, or each would wait for the other.
    EXPECT_EQ(SendMessageW(theirs, kCallBack, 21, reinterpret_cast<LPARAM>(mine)), 43)
        << "the helper's handler sent to us inside our call";
    // From the inside out: kDouble turns 7 into 14, the helper's kCallBack makes it 15, and the
    // handler above adds 100, giving 115.
    EXPECT_EQ(Ask(helper, "send " + Hex(mine) + " " + std::to_string(WM_USER + 5) + " 7 0"),
              "sent 115 0")
        << "helper -> us -> helper -> us, each inside the other's call";
    EXPECT_EQ(Ask(helper, "send " + Hex(mine) + " " + std::to_string(kDouble) + " 4 0"),
              "sent 8 0");
}

TEST_F(DesktopLinkTest, CopyDataArrivesIntactBothWays) {
    HWND theirs = nullptr;
    ChildProcess& helper = HelperWithWindow(theirs);
    const HWND mine = MakeWindow(u"mine");
    std::string arrived;
    ULONG_PTR arrivedKind = 0;
    // Copies the bytes out during the call, because WM_COPYDATA data may be used only until the
    // handler returns. Returning the size plus 1 keeps an empty delivery, which gives 1, apart
    // from the 0 of a failed send.
    answers[WM_COPYDATA] = [&](HWND, UINT, WPARAM, LPARAM l) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
        arrivedKind = data->dwData;
        arrived.assign(static_cast<const char*>(data->lpData), data->cbData);
        return static_cast<LRESULT>(data->cbData) + 1;
    };
    // The sizes run from no data to exactly kMaxCopyData, the largest that must pass; the next
    // test takes one byte more.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4096}, kMaxCopyData}) {
        SCOPED_TRACE(size);
        std::string bytes = Pattern(size);
        // With no bytes the pointer is null, which is allowed as long as the size is 0 as well.
        COPYDATASTRUCT data{0x8196, static_cast<DWORD>(size), size ? bytes.data() : nullptr};
        EXPECT_EQ(SendMessageW(theirs, WM_COPYDATA, reinterpret_cast<WPARAM>(mine),
                               reinterpret_cast<LPARAM>(&data)),
                  static_cast<LRESULT>(size) + 1);
        // The helper prints the kind in decimal, 0x8196 being 33174, and a hash in place of the
        // content, so even the largest size is checked by one short line.
        EXPECT_EQ(AwaitLine(helper, "copydata"),
                  "copydata 33174 " + std::to_string(size) + " " + std::to_string(Fnv1a(bytes)));

        // Now the other way: the helper sends as many bytes under kind 77, and they must equal the
        // same pattern made here.
        EXPECT_EQ(Ask(helper, "copy " + Hex(mine) + " 77 " + std::to_string(size)),
                  "copied " + std::to_string(size + 1));
        EXPECT_EQ(arrivedKind, 77u);
        // Compared as a bool, so a mismatch does not print both buffers in full.
        EXPECT_TRUE(arrived == bytes) << "the data that arrived differs";
    }
}

TEST_F(DesktopLinkTest, CopyDataThatCannotBeCopiedIsRefused) {
    HWND theirs = nullptr;
    HelperWithWindow(theirs);
    std::string big(kMaxCopyData + 1, 'x');
    COPYDATASTRUCT tooBig{1, static_cast<DWORD>(big.size()), big.data()};
    // Claims ten bytes but points at none. Together with the oversized block and the null
    // structure these are the cases refused with an error, not cut short.
    COPYDATASTRUCT noData{1, 10, nullptr};
    for (const COPYDATASTRUCT* data : {&tooBig, &noData, static_cast<COPYDATASTRUCT*>(nullptr)}) {
        // Cleared on each round, so the error read below comes from this send and not from the
        // round before.
        SetLastError(0);
        EXPECT_EQ(SendMessageW(theirs, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(data)), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(SendMessageW(theirs, kEcho, 1, 1), 2) << "the peer is unharmed";
}

TEST_F(DesktopLinkTest, PostedMessagesJoinTheOwnersQueue) {
    HWND theirs = nullptr;
    ChildProcess& helper = HelperWithWindow(theirs);
    const HWND mine = MakeWindow(u"mine");
    EXPECT_TRUE(PostMessageW(theirs, WM_USER + 7, 1, 2));
    EXPECT_EQ(AwaitLine(helper, "got"), "got " + std::to_string(WM_USER + 7) + " 1 2");

    EXPECT_EQ(Ask(helper, "post " + Hex(mine) + " " + std::to_string(WM_USER + 8) + " 3 4"),
              "posted 1 0");
    // A posted message reaches the window only once this process takes it from its queue, so the
    // test has to pump. Other messages may be recorded too, hence a search and not a look at the
    // first.
    EXPECT_TRUE(PumpUntil([&] {
        return std::any_of(received.begin(), received.end(), [&](const Received& r) {
            return r.hwnd == mine && r.message == WM_USER + 8 && r.wParam == 3 && r.lParam == 4;
        });
    }));
}

TEST_F(DesktopLinkTest, MessagesCarryingPointersAreRefusedBothAtTheSenderAndAtTheReceiver) {
    HWND theirs = nullptr;
    ChildProcess& helper = HelperWithWindow(theirs, "HelperWindow", "unchanged");
    // post chooses PostMessageW over SendMessageW. WM_COPYDATA appears only as a post, because
    // sent it may cross, with its data copied along.
    struct Case {
        UINT message;
        bool post;
    };
    // WM_TIMER's lParam here names code of this process: a timer procedure never crosses.
    for (const Case c :
         {Case{WM_SETTEXT, false}, Case{WM_GETTEXT, false}, Case{WM_WINDOWPOSCHANGED, false},
          Case{WM_SETTEXT, true}, Case{WM_COPYDATA, true}, Case{WM_TIMER, false},
          Case{WM_TIMER, true}}) {
        SCOPED_TRACE(c.message);
        SetLastError(0);
        // The local buffer stands for what must not cross: its address means nothing in the
        // helper's memory. For WM_GETTEXT the wParam of 16 is also its true size in characters.
        char16_t text[16] = u"changed";
        const LRESULT result =
            c.post ? PostMessageW(theirs, c.message, 16, reinterpret_cast<LPARAM>(text))
                   : SendMessageW(theirs, c.message, 16, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    // A peer that does not check: the receiver refuses on its own.
    std::unique_ptr<DesktopClient> client = DesktopClient::Connect(SocketsFolder(), SlotOf(theirs));
    ASSERT_TRUE(client);
    for (const UINT message : {WM_SETTEXT, WM_TIMER}) {
        SCOPED_TRACE(message);
        SendMessageRequest send;
        send.hwnd = HandleValue(theirs);
        send.message = message;
        // A made-up address. A receiver that passed it to its window procedure as text or as a
        // timer procedure would be following a stray pointer.
        send.lParam = 0x414141414141;
        const std::optional<DesktopReply> reply = client->Request(send, 10s);
        ASSERT_TRUE(reply);
        // The refusal is a proper reply, not a dropped connection, and the same client goes on to
        // the post and to the next message.
        EXPECT_EQ(reply->status, ReplyStatus::Refused);
        PostMessageRequest post;
        post.hwnd = send.hwnd;
        post.message = message;
        post.lParam = send.lParam;
        ASSERT_TRUE(client->Start(post, std::chrono::steady_clock::now() + 10s));
    }
    // The dash stands for no class name. Finding the window by its old title shows both that the
    // helper still runs and that neither the sends nor the posts changed the text.
    EXPECT_EQ(Ask(helper, "find - unchanged"), "found " + Hex(theirs)) << "it runs unharmed";
}

TEST_F(DesktopLinkTest, FindWindowLooksHereFirstThenInTheOtherProcessesInSlotOrder) {
    ChildProcess& first = StartHelper();
    ChildProcess& second = StartHelper();
    const HWND a = HelperWindow(first, "LumenoNetClass", "First");
    const HWND b = HelperWindow(second, "LumenoNetClass", "Second");
    // The searches below name the lower slot's window as the first match, so they hold only if the
    // first helper really has the lower slot.
    ASSERT_LT(SlotOf(a), SlotOf(b));
    // Both helpers have a window of this class and no title narrows the search, so the slot order
    // decides.
    EXPECT_EQ(FindWindowW(u"LumenoNetClass", nullptr), a);
    EXPECT_EQ(FindWindowW(u"lumenonetclass", u"Second"), b)
        << "class names match without regard to case";
    EXPECT_EQ(FindWindowW(nullptr, u"Second"), b);
    EXPECT_EQ(FindWindowW(u"LumenoNetClass", u"SECOND"), b) << "so do titles";
    EXPECT_EQ(FindWindowW(u"LumenoNetClass", u"Secon"), nullptr);
    EXPECT_EQ(FindWindowW(u"NoSuchClass", nullptr), nullptr);
    EXPECT_EQ(Ask(second, "find - First"), "found " + Hex(a));

    const HWND local = MakeWindow(u"Local", {0, 0, 10, 10}, kClass);
    EXPECT_EQ(FindWindowW(kClass, nullptr), local);
    EXPECT_EQ(Ask(first, "find DesktopTestWindow -"), "found " + Hex(local));
}

TEST_F(DesktopLinkTest, IsWindowFollowsTheForeignWindowAndItsProcess) {
    HWND theirs = nullptr;
    ChildProcess& helper = HelperWithWindow(theirs);
    EXPECT_TRUE(IsWindow(theirs));
    // Adding 0x10 changes the window part and leaves the slot alone, so the question concerns a
    // live process that has no such window.
    EXPECT_FALSE(IsWindow(HandleFromValue(HandleValue(theirs) + 0x10))) << "no such window there";
    EXPECT_EQ(Ask(helper, "destroy " + Hex(theirs)), "destroyed");
    EXPECT_FALSE(IsWindow(theirs));
    SetLastError(0);
    // Here the process lives and only its window is gone; further down the whole process is gone.
    // Callers get the same 0 and the same error in both cases.
    EXPECT_EQ(SendMessageW(theirs, kEcho, 1, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

    const HWND second = HelperWindow(helper, "HelperWindow", "second");
    EXPECT_TRUE(IsWindow(second));
    helper.Kill();
    ASSERT_TRUE(helper.Wait());
    EXPECT_FALSE(IsWindow(second));
    SetLastError(0);
    EXPECT_EQ(SendMessageW(second, kEcho, 1, 1), 0) << "a gone peer answers 0";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageW(second, kEcho, 1, 1));
    EXPECT_EQ(FindWindowW(u"HelperWindow", nullptr), nullptr);
}

TEST_F(DesktopLinkTest, APeerThatEndsDuringACallAnswersZero) {
    HWND theirs = nullptr;
    ChildProcess& helper = HelperWithWindow(theirs);
    SetLastError(0);
    EXPECT_EQ(SendMessageW(theirs, kDie, 0, 0), 0);
    // A handler may rightly return 0, so the last error is what tells a lost peer from such an
    // answer.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    const std::optional<int> status = helper.Wait();
    ASSERT_TRUE(status);
    // Exit status 3 is the mark of the kDie handler, so the message did arrive and the end came in
    // the middle of the call.
    EXPECT_EQ(WEXITSTATUS(*status), 3) << "it ended inside the handler";
}

TEST_F(DesktopLinkTest, ASendWithATimeLimitGivesUpOnAHungOwnerWhichStillGetsTheMessage) {
    HWND theirs = nullptr;
    ChildProcess& helper = HelperWithWindow(theirs);
    const HWND mine = MakeWindow(u"mine");
    int doubled = 0;
    // Replaces the fixture's answer with one that also counts. The count shows from this side when
    // the helper got round to kCallBack.
    answers[kDouble] = [&](HWND, UINT, WPARAM w, LPARAM) {
        ++doubled;
        return static_cast<LRESULT>(w) * 2;
    };
    DWORD_PTR result = 0;
    // The return value says only whether an answer came; the answer itself, 20 + 22, goes to
    // result.
    EXPECT_NE(SendMessageTimeoutW(theirs, kEcho, 20, 22, SMTO_NORMAL, 5000, &result), 0);
    EXPECT_EQ(result, 42u);
    EXPECT_NE(SendMessageTimeoutW(mine, kDouble, 4, 0, SMTO_NORMAL, 0, &result), 0)
        << "a window of this process is a direct call, whatever the limit";
    EXPECT_EQ(result, 8u);
    doubled = 0;

    ASSERT_EQ(Ask(helper, "hang 3"), "hang");
    // A value no call here would produce, so a write to result on time-out would show.
    result = 7;
    SetLastError(0);
    // kCallBack is used because its handling can be seen from here. Handled late, it yields 5 * 2
    // + 1 = 11, which must not turn up as the answer to the next send, where 3 is expected.
    EXPECT_EQ(SendMessageTimeoutW(theirs, kCallBack, 5, reinterpret_cast<LPARAM>(mine),
                                  SMTO_NORMAL, 200, &result),
              0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(result, 7u) << "no answer, so the result is left alone";
    EXPECT_EQ(doubled, 0) << "it returned before the owner took the message";
    // Once the owner runs again it handles the message (sending back to us); its answer to
    // the abandoned send is dropped, and the next send gets its own.
    EXPECT_EQ(SendMessageW(theirs, kEcho, 1, 2), 3);
    EXPECT_TRUE(PumpUntil([&] { return doubled == 1; }))
        << "the owner handled the message it was sent first";

    // Failures are not time-outs.
    const struct {
        const char* what;
        HWND window;
        UINT flags;
        DWORD error;
    } failures[] = {
        {"a flag not built", theirs, 0x0002, ERROR_INVALID_PARAMETER},
        {"no window", reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7ff0)), SMTO_NORMAL,
         ERROR_INVALID_WINDOW_HANDLE},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        SetLastError(0);
        // With a limit of 1000 ms these must fail for their own reason; reporting ERROR_TIMEOUT
        // would send the caller looking for a hung window.
        EXPECT_EQ(SendMessageTimeoutW(failure.window, kEcho, 1, 1, failure.flags, 1000, &result),
                  0);
        EXPECT_EQ(GetLastError(), failure.error);
    }
}

TEST_F(DesktopLinkTest, MalformedFramesEndOnlyTheirConnection) {
    HWND theirs = nullptr;
    HelperWithWindow(theirs);
    auto frame = [](const std::string& body) {
        std::string out(4, '\0');
        // The length goes lowest byte first and does not count itself: a body of 260 bytes is
        // preceded by 04 01 00 00.
        for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((body.size() >> (8 * i)) & 0xFF);
        return out + body;
    };
    const std::string valid = EncodeRequest({1, DescribeRequest{}});
    SendMessageRequest send;
    send.hwnd = HandleValue(theirs);
    send.message = kEcho;
    FrameWriter longData;
    // Written field by field because EncodeRequest would put in a matching count. The order is
    // kind, id, window, message, wParam, lParam, a byte saying that data follows, the data's kind,
    // its count and its bytes.
    longData.U8(static_cast<std::uint8_t>(FrameKind::SendMessage));
    longData.U32(1);
    longData.U32(HandleValue(theirs));
    longData.U32(WM_COPYDATA);
    longData.U64(0);
    longData.U64(0);
    longData.U8(1);
    longData.U64(0);
    longData.U32(1000);  // 1000 bytes announced, two follow
    longData.U8(0x41);
    longData.U8(0);
    DesktopReply reply;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The truncated message keeps 12 bytes: 1 of kind, 4 of id, 4 of window and 3 of the 4 of
    // message. Its frame length says 12 as well, so the framing is in order and the decoder has to
    // notice.
    const Case cases[] = {
        {"zero length", std::string(4, '\0')},
        {"length over the bound", std::string("\xff\xff\xff\xff", 4) + "xxxx"},
        {"unknown kind", frame(std::string("\x7f\x01\x00\x00\x00", 5))},
        {"truncated message", frame(EncodeRequest({1, send}).substr(0, 12))},
        {"trailing bytes", frame(valid + "x")},
        {"data longer than the frame", frame(longData.body())},
        {"a reply as a request", frame(EncodeReply(reply))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a connection of its own, because the one before has been ended by its
        // bytes.
        const int fd = DesktopSockets::Connect(SocketsFolder(), SlotOf(theirs));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        EXPECT_TRUE(EndsWithoutAnswer(fd));
        close(fd);
        EXPECT_EQ(SendMessageW(theirs, kEcho, 2, 3), 5) << "the process goes on";
    }
}

TEST_F(DesktopLinkTest, APeerOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "running a peer as another user needs root";
    const HWND mine = MakeWindow(u"mine");
    const std::string path =
        DesktopSockets::SocketPath(SocketsFolder(), DesktopLink::Instance().slot());
    // Open the folders and the socket to the other user, as a mistake would: the peer
    // check alone must keep it out.
    for (const std::string& folder : {temp().string(), session().string(), SocketsFolder()}) {
        // 0711 lets other users pass through the folders without listing them, enough to reach a
        // socket whose path is known.
        ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    SendMessageRequest request;
    request.hwnd = HandleValue(mine);
    request.message = kDouble;
    request.wParam = 5;
    // Frame and address are ready before the fork, so the child has nothing left to do but plain
    // system calls.
    const std::string body = EncodeRequest({1, request});
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((body.size() >> (8 * i)) & 0xFF);
    bytes += body;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and the last byte is left out of the copy, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. _exit keeps the child out of the test framework's and the fixture's teardown.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            _exit(11);
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            _exit(0);  // closed already
        pollfd ready{fd, POLLIN, 0};
        char byte;
        // An end or a reset gives 0. A byte received, or ten seconds of silence, gives 12.
        _exit(poll(&ready, 1, 10'000) == 1 && recv(fd, &byte, 1, 0) <= 0 ? 0 : 12);
    }
    int status = -1;
    // WNOHANG keeps this process pumping while the child runs. A blocking wait would hold up the
    // very thread on which a message let through would show.
    EXPECT_TRUE(PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user; 11: no connection; 12: an answer came";
    EXPECT_TRUE(received.empty()) << "the other user's message reached the window";
    for (const std::string& folder : {temp().string(), session().string(), SocketsFolder()}) {
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    }
}

TEST_F(DesktopLinkTest, ASocketFileOfAnotherUserIsNeverUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
    const unsigned slot = 200;
    const std::string path = DesktopSockets::SocketPath(SocketsFolder(), slot);
    // Non-blocking, so the accept at the end returns at once with an error when no connection is
    // waiting.
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    // The socket is bound and listening, so connecting would work; the file's owner is the one
    // thing that speaks against it.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);

    // A handle built by hand with slot 200 in its upper bits, which directs the calls below to the
    // socket path just bound.
    const HWND there = HandleFromValue((slot << WindowTable::kSlotShift) | 0x10010);
    EXPECT_EQ(SendMessageW(there, kEcho, 1, 1), 0);
    EXPECT_FALSE(IsWindow(there));
    EXPECT_EQ(FindWindowW(u"Anything", nullptr), nullptr);
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "nobody connected to it";
    close(listener);
}

}  // namespace
}  // namespace lumeno::win32::testing
