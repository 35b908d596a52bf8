// The desktop protocol's frames and their codec: what goes out comes back, and any other
// bytes are refused without harm.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "win32/session/DesktopProtocol.h"
#include "win32/session/FrameReader.h"
#include "win32/session/FrameWriter.h"
#include "win32/session/FramedSocket.h"
#include "win32/user32/WindowMessages.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

// Checks the desktop protocol in two layers. The codec tests encode requests, replies, process
// views and sound histories, decode them again, and then feed the decoders bodies that are cut,
// extended or out of range, which must come back empty. The FramedSocket tests run one end of a
// socket pair against raw bytes written to the other, and cover how a stream is cut into frames,
// when it counts as broken and what is buffered. Frame, the helper here, builds such raw input by
// putting a four-byte length before a body.
std::string Frame(const std::string& body) {
    std::string out;
    // Lowest byte first: a body of 100000 bytes is 0x186A0 and gets the prefix A0 86 01 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((body.size() >> (8 * i)) & 0xFF));
    return out + body;
}

TEST(DesktopProtocolTest, RequestsComeBackAsTheyWent) {
    SendMessageRequest send;
    send.hwnd = 0x02010010;
    send.message = WM_COPYDATA;
    // Every bit set here and a negative lParam below: a field narrowed to 32 bits or read with the
    // wrong sign would not come back the same.
    send.wParam = ~std::uint64_t{0};
    send.lParam = -5;
    // The explicit length keeps the zero byte inside the data; without it the string would end
    // after the a.
    send.copyData = CopyData{0x8196, std::string("a\0b", 3)};
    SendMessageRequest plainSend = send;
    plainSend.copyData.reset();
    const DesktopRequest requests[] = {
        {7, send},
        {8, plainSend},
        {9, PostMessageRequest{0x01010010, WM_USER + 1, 2, -3}},
        {13, DescribeRequest{}},
        {14, ClickRequest{ClickButton::Right, {-1, 2}}},
        {15, DragRequest{{-10, 20}, {30, -40}}},
        {16, TrayClickRequest{0x01010010, 5, TrayClickKind::Double}},
        {17, ChooseMenuRequest{32773}},
        {18, AnswerBoxRequest{-6}},
        {19, SnapshotRequest{0x01010010, SnapshotKind::Backdrop}},
        {20, SnapshotRequest{0, SnapshotKind::Desktop, {-1, 256, 512, 768}}},
        {21, PointerRequest{PointerAction::Wheel, ClickButton::Left, {3, -4}, -240}},
        {22, PointerRequest{PointerAction::Release, ClickButton::Right, {1919, 1079}, 0}},
        {23, KeyRequest{KeyAction::Type, 0, u"안녕 😀"}},
        {24, KeyRequest{KeyAction::Up, 0x0D, u""}},
        {25, PictureStampRequest{}},
        {26, SoundsRequest{}},
    };
    for (const DesktopRequest& q : requests) {
        SCOPED_TRACE(q.id);
        const std::string body = EncodeRequest(q);
        const std::optional<DesktopRequest> back = DecodeRequest(body);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->id, q.id);
        EXPECT_EQ(back->body.index(), q.body.index());
        // Encoding the decoded request again compares the fields without needing equality on every
        // request type.
        EXPECT_EQ(EncodeRequest(*back), body) << "every field came back";
    }
    // Index 1 is plainSend, so an entry put in front of it in the list would move this check to
    // another request.
    const std::optional<DesktopRequest> plainBack = DecodeRequest(EncodeRequest(requests[1]));
    ASSERT_TRUE(plainBack && std::holds_alternative<SendMessageRequest>(plainBack->body));
    EXPECT_FALSE(std::get<SendMessageRequest>(plainBack->body).copyData)
        << "no data stays no data, unlike empty data";
}

TEST(DesktopProtocolTest, FieldsTravelInTheirDeclaredOrderAndWidths) {
    const std::string click =
        EncodeRequest({0x04030201, ClickRequest{ClickButton::Right, {-2, 3}}});
    // 14 bytes: kind 0x11, the id 0x04030201 lowest byte first, button 1, then x = -2 as FE FF FF
    // FF and y = 3 as 03 00 00 00.
    EXPECT_EQ(click, std::string("\x11\x01\x02\x03\x04\x01\xfe\xff\xff\xff\x03\0\0\0", 14));
    SendMessageRequest send;
    send.hwnd = 0x11;
    send.message = 0x4A;
    send.wParam = 2;
    send.lParam = 0;
    send.copyData = CopyData{9, "hi"};
    FrameWriter expected;
    // The same layout spelled out with the writer: kind 1, id 5, window, message, wParam, signed
    // lParam, a byte saying that data follows, then the data's kind and its bytes. Peers must
    // agree on it, so a change here is a change of the protocol.
    expected.U8(1);
    expected.U32(5);
    expected.U32(0x11);
    expected.U32(0x4A);
    expected.U64(2);
    expected.I64(0);
    expected.U8(1);
    expected.U64(9);
    expected.Bytes("hi");
    EXPECT_EQ(EncodeRequest({5, send}), expected.body());
}

TEST(DesktopProtocolTest, ProcessViewComesBackAsItWent) {
    ProcessView view;
    view.pid = 4242;
    view.slot = 3;
    WindowInfo top;
    top.handle = HandleFromValue(0x03010010);
    top.className = u"LumenoNetClass";
    top.text = u"루메노넷";
    // Negative coordinates are ordinary here: Windows parks minimized windows at -32000.
    top.rect = {-32000, -32000, -31840, -31970};
    top.style = 0x94000000;
    top.exStyle = 0x00080008;
    // Maximized and updatePending stay false, so a flag that came back in another's place would
    // show in the checks below.
    top.visible = top.minimized = top.topmost = top.layered = top.hasRegion = true;
    top.alpha = 128;
    // Larger than 32 bits can hold, so a shortened field would lose its upper part.
    top.raisedAt = 123456789012345;
    top.region = {{0, 0, 10, 10}, {2, 10, 8, 12}};
    WindowInfo child;
    child.handle = HandleFromValue(0x03010020);
    child.parent = top.handle;
    view.windows = {top, child};
    view.tray = {TrayIcon{top.handle, 1, WM_USER + 20, nullptr, u"tip"}};
    PopupMenuRecord menu;
    menu.owner = top.handle;
    menu.at = {5, 6};
    // An ordinary item and one with no text and the flag 0x800, the separator flag of Windows
    // menus; an empty string must not upset what follows it.
    menu.items = {{11, u"&Open", 0}, {0, u"", 0x800}};
    view.menus = {menu};
    view.boxes = {MessageBoxRecord{top.handle, u"Really?", u"Caption", 4, 0}};

    const std::optional<ProcessView> back = DecodeProcessView(EncodeProcessView(view));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pid, 4242u);
    EXPECT_EQ(back->slot, 3u);
    // Fatal, since the lines after it index the list.
    ASSERT_EQ(back->windows.size(), 2u);
    const WindowInfo& w = back->windows[0];
    EXPECT_EQ(w.handle, top.handle);
    EXPECT_EQ(w.text, top.text);
    EXPECT_EQ(w.rect.left, -32000);
    EXPECT_EQ(w.exStyle, top.exStyle);
    EXPECT_TRUE(w.visible && w.minimized && w.topmost && w.layered && w.hasRegion);
    EXPECT_FALSE(w.maximized || w.updatePending);
    EXPECT_EQ(w.alpha, 128);
    EXPECT_EQ(w.raisedAt, top.raisedAt);
    ASSERT_EQ(w.region.size(), 2u);
    // The last number of the last rectangle, {2, 10, 8, 12}; it is right only if all the
    // coordinates before it were read at their proper width.
    EXPECT_EQ(w.region[1].bottom, 12);
    EXPECT_EQ(back->windows[1].parent, top.handle);
    ASSERT_EQ(back->tray.size(), 1u);
    EXPECT_EQ(back->tray[0].tip, u"tip");
    ASSERT_EQ(back->menus.size(), 1u);
    EXPECT_EQ(back->menus[0].items[0].text, u"&Open");
    EXPECT_EQ(back->menus[0].items[1].flags, 0x800u);
    ASSERT_EQ(back->boxes.size(), 1u);
    EXPECT_EQ(back->boxes[0].caption, u"Caption");
}

TEST(DesktopProtocolTest, SoundHistoryComesBackAsItWent) {
    struct Case {
        const char* what;
        SoundHistory history;
    };
    // A history is the number of older sounds no longer listed, followed by the newest ones. Names
    // must pass unchanged, be they paths, empty, resource numbers or control characters; the last
    // count, 0x100000001, would turn into 1 if cut to 32 bits.
    const Case cases[] = {
        {"nothing played", {}},
        {"the alert sound, after older ones", {3, {SoundRecord{u"#313", 0x00040005, true, true}}}},
        {"names of every kind",
         {0,
          {SoundRecord{u"C:\\소리\\알림.wav", 0x00020000, false, false},
           SoundRecord{u"", 0, false, true},
           SoundRecord{u"\x1b[31m\u202E", 0x00010001, false, true},
           SoundRecord{u"#1", 0x00040004, true, false}}}},
        {"older beyond 32 bits", {0x1'0000'0001, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SoundHistory> back = DecodeSoundHistory(EncodeSoundHistory(c.history));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->older, c.history.older);
        ASSERT_EQ(back->newest.size(), c.history.newest.size());
        for (std::size_t i = 0; i < back->newest.size(); ++i) {
            const SoundRecord& want = c.history.newest[i];
            const SoundRecord& got = back->newest[i];
            EXPECT_EQ(got.name, want.name) << i;
            EXPECT_EQ(got.flags, want.flags) << i;
            EXPECT_EQ(got.fromResource, want.fromResource) << i;
            EXPECT_EQ(got.found, want.found) << i;
        }
    }
}

TEST(DesktopProtocolTest, SoundHistoriesThatDoNotDecodeCompletelyAreRefused) {
    const std::string one = EncodeSoundHistory({0, {SoundRecord{u"#313", 0x00040005, true, true}}});
    std::string unknownBits = one;
    // The encoding ends in the record's flag bits. Two of them have a meaning, and 4 sets a third.
    unknownBits.back() = 4;
    FrameWriter manySounds;
    manySounds.U64(0);
    manySounds.U32(0xFFFFFFFF);  // sounds announced, none there
    FrameWriter longName;
    longName.U64(0);
    longName.U32(1);
    // At two bytes a unit this claims 0xFFFFFFFE bytes, so the count has to be held against what
    // is left of the payload before anything is reserved or read.
    longName.U32(0x7FFFFFFF);  // a name's units announced, none there
    struct Case {
        const char* what;
        std::string payload;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut in the last field", one.substr(0, one.size() - 1)},
        {"trailing bytes", one + "x"},
        {"bits that mean nothing", unknownBits},
        {"more sounds than bytes", manySounds.body()},
        {"a name longer than the payload", longName.body()},
    };
    for (const Case& c : cases) {
        // Decoding is all or nothing: an empty optional, not a history filled up to the point of
        // failure.
        EXPECT_FALSE(DecodeSoundHistory(c.payload)) << c.what;
    }
}

TEST(DesktopProtocolTest, BodiesThatDoNotDecodeCompletelyAreRefused) {
    const std::string valid = EncodeRequest({0, ChooseMenuRequest{}});
    std::string badButton = EncodeRequest({0, ClickRequest{}});
    // Byte 5 is the first after the kind (1 byte) and the id (4 bytes), here the button. Right is
    // encoded as 1, so 2 is one past it.
    badButton[5] = 2;
    std::string badTrayClick = EncodeRequest({0, TrayClickRequest{}});
    // Kind 1, id 4, window 4 and icon number 4 make 13 bytes, so this is the kind of click.
    badTrayClick[13] = 3;
    std::string badSnapshot = EncodeRequest({0, SnapshotRequest{}});
    // Kind 1, id 4 and window 4 put the kind of snapshot at byte 9.
    badSnapshot[9] = 3;
    std::string badPointer = EncodeRequest({0, PointerRequest{}});
    badPointer[5] = 4;
    // The encoder writes values that are out of range without complaint; the limits are enforced
    // on decoding, where the bytes of another process arrive. 40000 does not fit the signed 16
    // bits of a Windows wheel delta.
    const std::string bigWheel =
        EncodeRequest({0, PointerRequest{PointerAction::Wheel, ClickButton::Left, {}, 40000}});
    const std::string longText =
        EncodeRequest({0, KeyRequest{KeyAction::Type, 0, std::u16string(kMaxTypedText + 1, u'x')}});
    // Virtual key codes fit in one byte, and 0x100 is the first value that does not.
    const std::string badKey = EncodeRequest({0, KeyRequest{KeyAction::Down, 0x100, u""}});
    FrameWriter hugeCount;
    hugeCount.U8(static_cast<std::uint8_t>(FrameKind::SendMessage));
    hugeCount.U32(1);
    for (int i = 0; i < 2; ++i) hugeCount.U32(0);
    hugeCount.U64(0);
    hugeCount.U64(0);
    hugeCount.U8(1);
    hugeCount.U64(0);
    hugeCount.U32(0x7FFFFFFF);  // bytes announced, none there
    FrameWriter bigCopy;
    bigCopy.U8(static_cast<std::uint8_t>(FrameKind::SendMessage));
    bigCopy.U32(1);
    for (int i = 0; i < 2; ++i) bigCopy.U32(0);
    bigCopy.U64(0);
    bigCopy.U64(0);
    bigCopy.U8(1);
    bigCopy.U64(0);
    // Unlike the frame above, these bytes are really there, so nothing but the limit on copied
    // data can refuse them.
    bigCopy.Bytes(std::string(kMaxCopyData + 1, 'x'));
    DesktopReply reply;
    const std::string replyBody = EncodeReply(reply);
    std::string badStatus = replyBody;
    // The status follows the reply's kind and id, again at byte 5.
    badStatus[5] = 9;

    // An intact reply stands last in the list: its kind is known but does not belong to a request,
    // so DecodeRequest has to refuse it.
    for (const std::string& body :
         {std::string(), valid.substr(0, valid.size() - 1), valid + "x",
          std::string("\x63\0\0\0\0", 5), badButton, badTrayClick, badSnapshot, badPointer,
          bigWheel, longText, badKey, hugeCount.body(), bigCopy.body(), replyBody}) {
        EXPECT_FALSE(DecodeRequest(body)) << body.size();
    }
    EXPECT_TRUE(DecodeReply(replyBody));
    reply.status = ReplyStatus::TooLarge;
    // With TooLarge the result field carries the picture's width and height packed in one number,
    // so a caller learns the size even though no picture comes.
    reply.result = PictureSizeResult(1920, 1080);
    const std::optional<DesktopReply> tooLarge = DecodeReply(EncodeReply(reply));
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(PictureSizeOf(tooLarge->result).cx, 1920);
    EXPECT_EQ(PictureSizeOf(tooLarge->result).cy, 1080);
    // Nine bytes end three bytes past the status, in the middle of the reply.
    for (const std::string& body : {valid, badStatus, replyBody + "x", replyBody.substr(0, 9)}) {
        EXPECT_FALSE(DecodeReply(body)) << body.size();
    }
    // A window count larger than the payload could hold fails before anything is made.
    FrameWriter manyWindows;
    // A process id, a slot and then a window count of 0xFFFFFFFF with not one window behind it.
    manyWindows.U32(1);
    manyWindows.U8(1);
    manyWindows.U32(0xFFFFFFFF);
    EXPECT_FALSE(DecodeProcessView(manyWindows.body()));
}

TEST(DesktopProtocolTest, PointerMessagesCannotCross) {
    for (UINT message :
         {WM_SETTEXT, WM_GETTEXT, WM_CREATE, WM_NCCREATE, WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO}) {
        EXPECT_TRUE(CarriesPointer(message)) << message;
    }
    // WM_COPYDATA is not counted as a pointer message, because its data travels inside the frame.
    // Numbers from WM_USER up belong to the applications, and their parameters are taken as plain
    // values.
    for (UINT message : {WM_NULL, WM_CLOSE, WM_COPYDATA, WM_USER, WM_USER + 3745, WM_APP + 403}) {
        EXPECT_FALSE(CarriesPointer(message)) << message;
    }
    // A timer procedure is code of the sender's: WM_TIMER crosses only without one.
    EXPECT_TRUE(MayCross(WM_TIMER, 0));
    EXPECT_FALSE(MayCross(WM_TIMER, 0x414141414141));
    // For WM_SETTEXT the message alone decides, even with an lParam of 0; for WM_TIMER the lParam
    // does.
    EXPECT_FALSE(MayCross(WM_SETTEXT, 0));
    // The same value that stops a timer passes here: in a private message it is a number, whatever
    // it looks like.
    EXPECT_TRUE(MayCross(WM_USER, 0x414141414141));
}

// Puts the FramedSocket under test on one end of a connected pair and leaves the other as the bare
// descriptor peer. A test that closes peer or hands it on must set it to -1, or TearDown closes it
// a second time.
class FramedSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        socket = std::make_unique<FramedSocket>(fds[0]);
        peer = fds[1];
    }
    void TearDown() override {
        if (peer >= 0) close(peer);
    }
    void Write(const std::string& bytes) {
        // peer is a blocking descriptor and the reader runs on this same thread, so a single Write
        // must fit in the socket's buffer or the test hangs.
        ASSERT_EQ(write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::unique_ptr<FramedSocket> socket;
    int peer = -1;
};

TEST_F(FramedSocketTest, FramesArriveWholeWhateverPiecesTheyComeIn) {
    const std::string stream = Frame("one") + Frame(std::string(100000, 'b')) + Frame("three");
    std::vector<std::string> got;
    for (std::size_t at = 0; at < stream.size();) {
        // The first ten bytes come singly, which splits the first frame (7 bytes) and the second
        // one's length. The other 100010 come in 13 pieces, the last holding the end of the big
        // frame and all of the third.
        const std::size_t piece = std::min<std::size_t>(at < 10 ? 1 : 7919, stream.size() - at);
        Write(stream.substr(at, piece));
        at += piece;
        ASSERT_TRUE(socket->ReadAvailable());
        while (std::optional<std::string> body = socket->TakeFrame()) got.push_back(*body);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "one");
    EXPECT_EQ(got[1].size(), 100000u);
    EXPECT_EQ(got[2], "three");
}

TEST_F(FramedSocketTest, AZeroLengthBreaksTheStream) {
    Write(Frame("fine") + std::string(4, '\0') + "rest");
    socket->ReadAvailable();
    // The breaking length lies behind a whole frame, and that frame is still handed out; only what
    // follows is lost.
    EXPECT_EQ(socket->TakeFrame(), "fine") << "what came before is kept";
    EXPECT_FALSE(socket->TakeFrame());
    EXPECT_FALSE(socket->open());
    EXPECT_FALSE(socket->Send("late"));
}

TEST_F(FramedSocketTest, ALengthOverTheBoundBreaksTheStreamBeforeItsBodyComes) {
    // The length reads 0x101005, or 1052677, and four bytes of body follow. It must be refused on
    // sight, since waiting for the rest would mean buffering it.
    Write(std::string("\x05\x10\x10\x00", 4) + "rest");
    EXPECT_FALSE(socket->ReadAvailable());
    EXPECT_FALSE(socket->open());
    EXPECT_EQ(socket->TakeFrame(), std::nullopt) << "nothing of a broken stream is handed out";
}

TEST_F(FramedSocketTest, AFramesBodyIsReadOnlyOnceItsSizeIsAdmitted) {
    std::vector<std::size_t> asked;
    // Both callbacks note the size they are asked about; their answer decides whether the body may
    // be read into memory.
    auto refuse = [&](std::size_t size) {
        asked.push_back(size);
        return false;
    };
    auto admit = [&](std::size_t size) {
        asked.push_back(size);
        return true;
    };
    Write(Frame(std::string(100000, 'b')) + Frame("two"));
    // An empty result may mean refused, incomplete or broken, so a caller has to look at open() to
    // tell a frame that can be asked for again from a dead stream.
    EXPECT_EQ(socket->ReadFrame(refuse), std::nullopt);
    EXPECT_TRUE(socket->open());
    EXPECT_LT(socket->Held(), 100u) << "the refused body stays in the socket";
    EXPECT_EQ(socket->ReadFrame(admit)->size(), 100000u) << "asked again, admitted";
    EXPECT_LT(socket->Held(), 100u) << "a frame handed out is held no more";
    EXPECT_EQ(socket->ReadFrame(admit), "two");
    // The sizes include the four bytes of length: 100004 for the big frame, refused and then
    // admitted, and 7 for "two".
    EXPECT_EQ(asked, (std::vector<std::size_t>{100004, 100004, 7}));

    // A frame that comes in pieces is asked for once and counts in full from then on.
    asked.clear();
    const std::string third = Frame(std::string(5000, 'c'));
    // Ten bytes are the length and the first six of the body, enough to ask for admission but not
    // to hand out a frame.
    Write(third.substr(0, 10));
    EXPECT_EQ(socket->ReadFrame(admit), std::nullopt);
    // Held already counts all 5004 bytes although ten have come, so the sum over several sockets
    // cannot be overrun by frames admitted earlier and still arriving.
    EXPECT_GE(socket->Held(), third.size());
    Write(third.substr(10));
    EXPECT_EQ(socket->ReadFrame(admit), third.substr(4));
    EXPECT_EQ(asked, (std::vector<std::size_t>{5004}));

    Write(std::string("\x05\x10\x10\x00", 4) + "rest");
    EXPECT_EQ(socket->ReadFrame(admit), std::nullopt);
    EXPECT_FALSE(socket->open()) << "a length over the bound is never offered";
    // Still the one entry from the frame before: the bound is checked ahead of the callback, which
    // therefore cannot admit an oversized frame.
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(FramedSocketTest, ClosingEndsTheSocketAfterWhatWasSent) {
    Write(Frame("last"));
    close(peer);
    peer = -1;
    // False reports the end of the stream, not that nothing was read: the frame sent before the
    // close is waiting in the buffer.
    EXPECT_FALSE(socket->ReadAvailable());
    EXPECT_EQ(socket->TakeFrame(), "last");
    EXPECT_FALSE(socket->Send("x")) << "a closed socket takes nothing (and raises no SIGPIPE)";
}

TEST_F(FramedSocketTest, OutputTheSocketCannotTakeYetWaitsForFlush) {
    const std::string big(FramedSocket::kMaxFrameBody, 'z');
    // True means accepted, not sent; what the kernel did not take stays queued in the FramedSocket
    // until Flush.
    EXPECT_TRUE(socket->Send(big));
    EXPECT_TRUE(socket->HasPendingOutput()) << "a socket buffer holds less than a megabyte";
    EXPECT_FALSE(socket->Send(big + "z")) << "over the bound";
    // The reader takes over the descriptor, so peer is cleared to keep TearDown from closing it
    // too.
    FramedSocket reader(peer);
    peer = -1;
    std::optional<std::string> body;
    // One thread plays both ends by turns: each read makes room in the socket buffer for the next
    // flush. Flushing alone would stop once the buffer was full.
    while (!body) {
        socket->Flush();
        reader.ReadAvailable();
        body = reader.TakeFrame();
    }
    EXPECT_EQ(body->size(), big.size());
    EXPECT_FALSE(socket->HasPendingOutput());
    EXPECT_LT(socket->Held(), 100u) << "sent output is held no more";
}

}  // namespace
}  // namespace lumeno::win32
