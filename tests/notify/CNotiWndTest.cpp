// The notification popup on the virtual clock: its place and look from the record, the
// entry step by step for every kind of animation (also ANIM values it does not know and
// step counts of 0 or less), the close timer, the sound, the click that opens the room,
// the cursor, and its picture on the desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/Afx.h"
#include "app/PointerLoan.h"
#include "app/UserMessages.h"
#include "notify/CNotiWnd.h"
#include "packet/PacketText.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ResourceTable.h"
#include "win32/win32u/ScopedVirtualClock.h"

// Has to be in the global namespace, where RECT lives: the test library's templates find the
// operator through its argument's type and would miss it in the unnamed namespace below.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

using lumeno::win32::Bitmap;
using lumeno::win32::DesktopControl;
using lumeno::win32::MouseButton;

// The work area of a 1920 × 1080 screen with a 40-pixel taskbar at the bottom; a popup of
// the default size sits in its bottom-right corner.
constexpr RECT kCorner{1700, 880, 1920, 1040};

// The controller: records the packets sent to it, valid only during the call, and only
// those the sender lends, as the controller itself takes them.
class RecordingMain : public CWnd {
public:
    // Takes a packet only while its pointer is on loan and copies the text at once, as the packet
    // is gone after the call. A UWM_PACKET without a loan goes to the base class and is not
    // recorded, so a test sees it as missing.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UWM_PACKET && PointerLoan::Covers(wParam)) {
            packets.push_back({reinterpret_cast<PacketText*>(wParam)->GetText(), lParam});
            return 0;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    struct Sent {
        std::u16string text;
        LPARAM route;
    };
    std::vector<Sent> packets;
};

class CNotiWndTest : public ::testing::Test {
protected:
    // The screen is set before any popup exists because the popup's default place comes from the
    // work area. 1080 less the 40-pixel taskbar leaves a bottom edge of 1040, and a popup of 220 ×
    // 160 then starts at 1700, 880.
    void SetUp() override {
        desktop.SetScreen(1920, 1080);
        desktop.SetTaskbar(lumeno::win32::TaskbarEdge::Bottom, 40);
        ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), u"LumenoNet", WS_POPUP, 0, 0, 10, 10,
                                  nullptr, nullptr));
        app.m_pMainWnd = &main;
    }
    // The application lets go of the main window before that window is destroyed. The desktop is
    // then reset and run until idle before the temporary window and device context wrappers are
    // dropped.
    void TearDown() override {
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
        desktop.Reset();
        desktop.RunUntilIdle();
        CWnd::DeleteTempMap();
        CDC::DeleteTempMap();
    }

    // A popup of "<PKT><GBN>2005</GBN>" + fields + "</PKT>", shown as the controller shows
    // a service alert. The popup owns itself; its window is what the test keeps.
    HWND Open(const std::u16string& fields) {
        auto* popup = new CNotiWnd;
        if (!popup->Create(PacketText(u"<PKT><GBN>2005</GBN>" + fields + u"</PKT>"),
                           CWnd::GetDesktopWindow())) {
            return nullptr;
        }
        // Shows the popup above the other windows without moving, sizing or activating it. Any
        // later activation is therefore the popup's own doing.
        popup->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0,
                            SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return popup->GetSafeHwnd();
    }
    RECT Rect(HWND window) const { return desktop.Info(window)->rect; }
    BYTE Alpha(HWND window) const { return desktop.Info(window)->alpha; }
    // Whether any pixel of the popup's own picture inside `r` (window coordinates) differs
    // from `color`.
    bool Ink(HWND window, RECT r, COLORREF color) const {
        // Works on a copy of the window's picture. The right and bottom edges of the rectangle are
        // left out, as usual for a RECT, so {190, 0, 191, 29} is a single column.
        const Bitmap picture = *desktop.WindowPicture(window);
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (lumeno::win32::ColorOf(picture.At(x, y)) != color) return true;
            }
        }
        return false;
    }
    // The popup after its entry, painted.
    HWND Shown(const std::u16string& fields) {
        // CLOSESEC 0 keeps the popup open however long a test takes. A default entry ends 1010 ms
        // after the creation, so 1100 ms is past its last step.
        HWND popup = Open(u"<CLOSESEC>0</CLOSESEC>" + fields);
        desktop.AdvanceBy(1100);
        desktop.RunUntilIdle();
        return popup;
    }

    // Declared before the desktop and the windows, so it is built first and destroyed last, and
    // they live on virtual time throughout.
    lumeno::win32::ScopedVirtualClock clock;
    DesktopControl desktop;
    CWinApp app;
    RecordingMain main;
};

TEST_F(CNotiWndTest, ARecordWithOnlyAMessageGivesTheDefaultPopupInTheCorner) {
    HWND popup = Open(u"<NMSG>삼성전자 +5%</NMSG>");
    ASSERT_NE(popup, nullptr);
    const auto info = desktop.Info(popup);
    EXPECT_EQ(info->className, u"VAMOROBROWSER");
    EXPECT_EQ(info->text, u"Vamoro");
    // Visibility and sibling clipping are masked out, so the comparison covers only the remaining
    // style bits.
    EXPECT_EQ(info->style & ~(WS_VISIBLE | WS_CLIPSIBLINGS), WS_POPUP | WS_SYSMENU);
    EXPECT_TRUE(info->exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(info->topmost);
    EXPECT_EQ(info->rect, kCorner);
    EXPECT_FALSE(info->onScreen) << "layered, no opacity yet";
    EXPECT_NE(desktop.ActiveWindow(), popup) << "shown without activation";
    EXPECT_TRUE(desktop.Sounds().empty());

    desktop.AdvanceBy(10);
    // The popup starts its entry 10 ms after the creation. Only then does it get its first
    // opacity, come forward and play its sound, which is why the same things were checked as
    // absent before.
    EXPECT_TRUE(desktop.Info(popup)->onScreen);
    EXPECT_EQ(Alpha(popup), 51);
    EXPECT_EQ(desktop.ActiveWindow(), popup) << "the popup brings itself forward";
    ASSERT_EQ(desktop.Sounds().size(), 1u);
    EXPECT_EQ(desktop.Sounds()[0].name, u"#313");
    EXPECT_EQ(desktop.Sounds()[0].flags, SND_RESOURCE | SND_ASYNC);
    EXPECT_TRUE(desktop.Sounds()[0].found);
}

TEST_F(CNotiWndTest, TheRecordGivesTitleSizeAndPlace) {
    HWND popup = Open(u"<DLGTIT>알림</DLGTIT><XX>10</XX><YY>20</YY><WW>300</WW><HH>100</HH>");
    EXPECT_EQ(desktop.Info(popup)->text, u"알림");
    // Place and size become edges: 10 + 300 = 310 and 20 + 100 = 120.
    EXPECT_EQ(Rect(popup), (RECT{10, 20, 310, 120}));
    // Only the size given: still in the work area's corner.
    HWND sized = Open(u"<WW>300</WW><HH>100</HH>");
    // Without XX and YY the size is taken off the work area's corner: 1920 - 300 = 1620 and 1040 -
    // 100 = 940.
    EXPECT_EQ(Rect(sized), (RECT{1620, 940, 1920, 1040}));
}

// The entry: where the popup is and how opaque after its start (10 ms) and after each
// step of 100 ms.
struct EntryCase {
    // Places and alphas run in parallel, one entry for each moment checked. The rectangle in
    // created is the one before the first timer, which can differ from the first place: the slide
    // from the right is created below its final place and jumps to 1920, 880 at the start.
    const char* name;
    std::u16string fields;
    RECT created;
    std::vector<POINT> places;  // the start, then each step
    std::vector<BYTE> alphas;
};

// Adds only the parameter interface, because TestWithParam would bring in a second Test base
// beside the fixture's.
class EntryTest : public CNotiWndTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, StepByStep) {
    const EntryCase& c = GetParam();
    HWND popup = Open(u"<CLOSESEC>0</CLOSESEC>" + c.fields);
    EXPECT_EQ(Rect(popup), c.created);
    ASSERT_EQ(c.places.size(), c.alphas.size());
    for (std::size_t i = 0; i < c.places.size(); ++i) {
        // The first advance reaches the start of the entry, and each later one exactly one step.
        desktop.AdvanceBy(i == 0 ? 10 : 100);
        const RECT r = Rect(popup);
        EXPECT_EQ(r.left, c.places[i].x) << "step " << i;
        EXPECT_EQ(r.top, c.places[i].y) << "step " << i;
        EXPECT_EQ(r.right - r.left, 220) << "step " << i;
        EXPECT_EQ(Alpha(popup), c.alphas[i]) << "step " << i;
    }
    // The entry is over: nothing moves or changes any more.
    const RECT last = Rect(popup);
    desktop.AdvanceBy(1000);
    EXPECT_EQ(Rect(popup), last);
    EXPECT_EQ(Alpha(popup), 255);
    // For every case but the unknown animation the popup ends at its proper top edge of 880; that
    // one stays at 1040.
    EXPECT_EQ(last.top, (c.fields.find(u"<ANIM>7") != std::u16string::npos ? 1040 : 880));
}

// The start shows 51, and the first two steps would give less or the same, 25 and 51, so the value
// stays at 51. From the third step on it is the step's share of 255 with the fraction cut: 30
// percent is 76, 50 percent 127, and the tenth step gives 255.
const std::vector<BYTE> kFade{51, 51, 51, 76, 102, 127, 153, 178, 204, 229, 255};
// One popup height, 160, below the corner place, so its top edge lies on the work area's bottom
// edge.
const RECT kBelow{1700, 1040, 1920, 1200};

std::vector<POINT> Column(int x, std::vector<int> ys) {
    std::vector<POINT> points;
    for (int y : ys) points.push_back({x, y});
    return points;
}
std::vector<POINT> Row(std::vector<int> xs, int y) {
    std::vector<POINT> points;
    for (int x : xs) points.push_back({x, y});
    return points;
}

// Ten steps move 160 / 10 = 16 pixels up or 220 / 10 = 22 to the left each time. With three steps
// the division leaves a rest: 53 pixels up each time gives 987 and 934, and the last step goes
// straight to 880. The alphas 84 and 168 are likewise 33 and 66 percent of 255, cut to whole
// numbers. Zero or negative step counts behave as a single step.
INSTANTIATE_TEST_SUITE_P(
    Animations, EntryTest,
    ::testing::Values(
        EntryCase{"FadeInPlace", u"", kCorner, Column(1700, std::vector<int>(11, 880)), kFade},
        EntryCase{"SlideUp", u"<ANIM>2</ANIM>", kBelow,
                  Column(1700, {1040, 1024, 1008, 992, 976, 960, 944, 928, 912, 896, 880}), kFade},
        EntryCase{"SlideInFromTheRight", u"<ANIM>3</ANIM>", kBelow,
                  Row({1920, 1898, 1876, 1854, 1832, 1810, 1788, 1766, 1744, 1722, 1700}, 880),
                  kFade},
        // An animation it does not know fades in one height below its place, unmoved.
        EntryCase{"UnknownAnimationStaysBelow", u"<ANIM>7</ANIM>", kBelow,
                  Column(1700, std::vector<int>(11, 1040)), kFade},
        EntryCase{"ThreeStepsUp",
                  u"<ANIM>2</ANIM><ANIM_TIME>3</ANIM_TIME>",
                  kBelow,
                  Column(1700, {1040, 987, 934, 880}),
                  {51, 84, 168, 255}},
        EntryCase{"ThreeStepsFromTheRight",
                  u"<ANIM>3</ANIM><ANIM_TIME>3</ANIM_TIME>",
                  kBelow,
                  Row({1920, 1847, 1774, 1700}, 880),
                  {51, 84, 168, 255}},
        EntryCase{"OneStep",
                  u"<ANIM>2</ANIM><ANIM_TIME>1</ANIM_TIME>",
                  kBelow,
                  Column(1700, {1040, 880}),
                  {51, 255}},
        // No steps: full opacity and the final place at the first step.
        EntryCase{"NoStepsFromTheRight",
                  u"<ANIM>3</ANIM><ANIM_TIME>0</ANIM_TIME>",
                  kBelow,
                  Row({1920, 1700}, 880),
                  {51, 255}},
        EntryCase{"NegativeStepsUp",
                  u"<ANIM>2</ANIM><ANIM_TIME>-2</ANIM_TIME>",
                  kBelow,
                  Column(1700, {1040, 880}),
                  {51, 255}},
        EntryCase{"NoStepsInPlace",
                  u"<ANIM_TIME>0</ANIM_TIME>",
                  kCorner,
                  Column(1700, {880, 880}),
                  {51, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CNotiWndTest, WithoutLayeredWindowsThePopupShowsOpaqueAndStillSlides) {
    // Set before the popup is created, so that it finds no layered window support from the
    // beginning.
    desktop.SetLayeredWindowsExported(false);
    HWND popup = Open(u"<ANIM>2</ANIM><CLOSESEC>0</CLOSESEC>");
    desktop.AdvanceBy(10);
    const auto info = desktop.Info(popup);
    EXPECT_FALSE(info->exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(info->onScreen);
    EXPECT_EQ(info->rect.top, 1040);
    desktop.AdvanceBy(500);
    // Five steps of 16 pixels have passed: 1040 - 80 = 960. The other five end at 880.
    EXPECT_EQ(Rect(popup).top, 960);
    desktop.AdvanceBy(500);
    EXPECT_EQ(Rect(popup).top, 880);
}

struct CloseCase {
    const char* name;
    std::u16string fields;
    int openUntilMs;  // still there at this time after the creation; 0: for good
};

class CloseTest : public CNotiWndTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, ClosesCloseSecSecondsAfterTheEntry) {
    const CloseCase& c = GetParam();
    HWND popup = Open(c.fields);
    if (c.openUntilMs == 0) {
        // An hour stands for good here. It also covers the largest CLOSESEC, since the longest
        // wait of a Windows timer is 2147483647 ms, more than 24 days.
        desktop.AdvanceBy(3600 * 1000);
        EXPECT_TRUE(IsWindow(popup));
        return;
    }
    // Pins the closing to the millisecond: with the default of three seconds the popup is still
    // there at 4009 ms and gone once the timer of 4010 ms has run.
    desktop.AdvanceBy(c.openUntilMs - 1);
    EXPECT_TRUE(IsWindow(popup));
    desktop.AdvanceBy(1);
    desktop.RunUntilIdle();
    EXPECT_FALSE(IsWindow(popup)) << "closed, and the object gone with it";
}

// An entry without steps still needs its start and one step, 10 + 100 ms, before the closing time
// begins to count, so two seconds end at 2110 ms.
INSTANTIATE_TEST_SUITE_P(
    CloseSeconds, CloseTest,
    ::testing::Values(
        // The entry ends 10 + 10 × 100 ms after the creation.
        CloseCase{"DefaultThreeSeconds", u"", 1010 + 3000},
        CloseCase{"TwoSeconds", u"<CLOSESEC>2</CLOSESEC>", 1010 + 2000},
        CloseCase{"AfterAnEntryWithoutSteps", u"<CLOSESEC>2</CLOSESEC><ANIM_TIME>0</ANIM_TIME>",
                  110 + 2000},
        CloseCase{"ZeroKeepsIt", u"<CLOSESEC>0</CLOSESEC>", 0},
        CloseCase{"NegativeKeepsIt", u"<CLOSESEC>-5</CLOSESEC>", 0},
        // More seconds than a timer holds: it waits the longest a timer waits.
        CloseCase{"BeyondTheLongestTimer", u"<CLOSESEC>2147483647</CLOSESEC>", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CNotiWndTest, TheCloseButtonClosesIt) {
    HWND popup = Shown(u"");
    // The middle of the close button, which fills the top right 29 × 29 pixels of the popup.
    desktop.Click(MouseButton::Left, {kCorner.right - 14, kCorner.top + 14});
    desktop.RunUntilIdle();
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(CNotiWndTest, TwoAlertsLieAtTheSamePlaceTheNewerOnTop) {
    HWND first = Open(u"<NMSG>하나</NMSG>");
    desktop.AdvanceBy(50);
    HWND second = Open(u"<NMSG>둘</NMSG>");
    desktop.AdvanceBy(50);
    // A new alert neither moves nor replaces the one before it. At 100 ms both are far from their
    // closing time, so both must be in the window order.
    EXPECT_EQ(Rect(first), Rect(second));
    const std::vector<HWND> order = desktop.ZOrder();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], second);
    EXPECT_EQ(order[1], first);
}

TEST_F(CNotiWndTest, AClickOnTheMessageAsksTheControllerForTheRoomAndLeavesThePopup) {
    HWND popup = Shown(u"<ROOMNO>1234</ROOMNO><ROOMNM>급등주 방</ROOMNM><NMSG>매수</NMSG>");
    // In window coordinates this is 100, 80, inside the message area that runs from 10 to 210
    // across and from 40 to 150 down.
    desktop.Click(MouseButton::Left, {kCorner.left + 100, kCorner.top + 80});
    desktop.RunUntilIdle();
    ASSERT_EQ(main.packets.size(), 1u);
    // The room's name serves as both TIT and DLGTIT, and its number goes into the address as seq.
    // The message text itself is not passed on.
    EXPECT_EQ(main.packets[0].text,
              u"<PKT><GBN>9000</GBN><CMD>20</CMD><TIT>급등주 방</TIT><DLGTIT>급등주 방</DLGTIT>"
              u"<TP>2</TP><URL>chat?seq=1234</URL></PKT>");
    EXPECT_EQ(main.packets[0].route, 0);
    EXPECT_TRUE(IsWindow(popup));

    // The header and the margins are not the message.
    for (const POINT p :
         {POINT{kCorner.left + 100, kCorner.top + 10}, POINT{kCorner.left + 5, kCorner.top + 80},
          POINT{kCorner.left + 100, kCorner.bottom - 5}}) {
        // The three points are in the header at 100, 10, in the left margin at 5, 80 and in the
        // bottom margin at 100, 155. The packet count must still be 1 after them.
        desktop.Click(MouseButton::Left, p);
    }
    desktop.RunUntilIdle();
    EXPECT_EQ(main.packets.size(), 1u);
}

TEST_F(CNotiWndTest, AnAlertWithoutRoomAsksForRoomZero) {
    Shown(u"");
    desktop.Click(MouseButton::Left, {kCorner.left + 100, kCorner.top + 80});
    desktop.RunUntilIdle();
    ASSERT_EQ(main.packets.size(), 1u);
    // A missing room number is read as 0 and a missing name as empty text; the request is sent all
    // the same.
    EXPECT_EQ(main.packets[0].text,
              u"<PKT><GBN>9000</GBN><CMD>20</CMD><TIT></TIT><DLGTIT></DLGTIT><TP>2</TP>"
              u"<URL>chat?seq=0</URL></PKT>");
}

TEST_F(CNotiWndTest, TheCursorOverThePopupIsTheArrow) {
    Shown(u"");
    // Counted before the move, so that a cursor set while the popup was opening cannot satisfy the
    // check.
    const std::size_t before = desktop.CursorChanges().size();
    desktop.MoveMouse({kCorner.left + 100, kCorner.top + 80});
    desktop.RunUntilIdle();
    const std::vector<HCURSOR> changes = desktop.CursorChanges();
    ASSERT_GT(changes.size(), before);
    EXPECT_EQ(changes.back(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(CNotiWndTest, TheSoundPlaysOnlyWhenSoundIsOnExactly) {
    for (const auto& [fields, plays] :
         std::vector<std::pair<std::u16string, bool>>{{u"", true},
                                                      {u"<SOUND>ON</SOUND>", true},
                                                      {u"<SOUND>OFF</SOUND>", false},
                                                      {u"<SOUND>on</SOUND>", false},
                                                      {u"<SOUND></SOUND>", false},
                                                      {u"<SOUND> ON</SOUND>", false}}) {
        // Clears the popup and the sounds of the round before, so the count below belongs to this
        // record alone.
        desktop.Reset();
        Open(fields);
        // The sound belongs to the start of the entry at 10 ms, so 20 ms is enough to hear it or
        // to know that it stays out. A missing SOUND element counts as on, whereas an empty one,
        // lower case or a leading space does not.
        desktop.AdvanceBy(20);
        EXPECT_EQ(desktop.Sounds().size(), plays ? 1u : 0u)
            << std::string(fields.begin(), fields.end());
    }
}

// The picture: header strip in the kind's colour with its icon at the left and its close
// button at the right, white elsewhere.
struct KindCase {
    const char* kind;
    COLORREF header;
    WORD icon;
    WORD closeButton;
};

class KindTest : public CNotiWndTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTest, HeaderColourIconAndCloseButton) {
    const KindCase& c = GetParam();
    const std::string kind = c.kind;
    HWND popup = Shown(u"<KIND>" + std::u16string(kind.begin(), kind.end()) + u"</KIND>");
    const Bitmap picture = *desktop.WindowPicture(popup);
    // The strip between the icon, columns 0 to 28, and the close button, which starts at 220 - 29
    // = 191. The record has no room name and no message, so any other colour here or below the
    // header would be a drawing error.
    EXPECT_FALSE(Ink(popup, {29, 0, 191, 29}, c.header)) << "the header strip";
    EXPECT_FALSE(Ink(popup, {0, 29, 220, 160}, RGB(255, 255, 255))) << "white below it";

    const Bitmap& icon =
        lumeno::win32::ResourceTable::Instance().Find(RT_BITMAP, MAKEINTRESOURCEW(c.icon))->picture;
    // The button is loaded with LR_LOADMAP3DCOLORS, which replaces certain greys with the system's
    // 3D colours. The expected picture therefore comes from the loaded bitmap, while the icon is
    // compared with the plain resource.
    HBITMAP button = static_cast<HBITMAP>(LoadImageW(nullptr, MAKEINTRESOURCEW(c.closeButton),
                                                     IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    // Held while buttonPicture is in use, since it points into the shared table of GDI objects.
    lumeno::win32::GdiLock lock;
    const Bitmap* buttonPicture = lumeno::win32::GdiObjects::Instance().FindBitmap(button);
    ASSERT_NE(buttonPicture, nullptr);
    // Differences are counted over the 29 × 29 pixels and checked once, so a wrong picture gives
    // one failure with a number instead of hundreds.
    int iconDiffers = 0;
    int buttonDiffers = 0;
    for (int y = 0; y < 29; ++y) {
        for (int x = 0; x < 29; ++x) {
            iconDiffers +=
                lumeno::win32::ColorOf(picture.At(x, y)) != lumeno::win32::ColorOf(icon.At(x, y));
            buttonDiffers += lumeno::win32::ColorOf(picture.At(191 + x, y)) !=
                             lumeno::win32::ColorOf(buttonPicture->At(x, y));
        }
    }
    EXPECT_EQ(iconDiffers, 0) << "the kind's icon at 0,0";
    EXPECT_EQ(buttonDiffers, 0) << "the kind's close button at the right";
    DeleteObject(button);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTest,
                         ::testing::Values(KindCase{"buy", RGB(250, 225, 237), 316, 315},
                                           KindCase{"sell", RGB(212, 223, 242), 322, 321},
                                           KindCase{"evt", RGB(255, 237, 212), 319, 318},
                                           // Compared exactly: any other text is "other".
                                           KindCase{"Buy", RGB(212, 233, 242), 320, 317},
                                           KindCase{"", RGB(212, 233, 242), 320, 317}),
                         [](const auto& info) {
                             const std::string k = info.param.kind;
                             // A test name must not be empty, so the case with the empty kind
                             // needs a substitute.
                             return k.empty() ? std::string("none") : k;
                         });

TEST_F(CNotiWndTest, ALongRoomNameEndsBeforeTheCloseButton) {
    constexpr COLORREF kOther = RGB(212, 233, 242);
    HWND popup = Shown(u"<ROOMNM>" + std::u16string(60, u'가') + u"</ROOMNM>");
    // The name starts right of the icon. Ink in the last 30 columns before 190 shows that it uses
    // the width it has, and the single column at 190 must stay in the header colour to separate it
    // from the button.
    EXPECT_TRUE(Ink(popup, {30, 3, 60, 29}, kOther)) << "the name from the left";
    EXPECT_TRUE(Ink(popup, {160, 3, 190, 29}, kOther)) << "up to its end";
    EXPECT_FALSE(Ink(popup, {190, 0, 191, 29}, kOther)) << "cut before the button";
    // The name, cut, differs from the same name cut elsewhere only by where it ends: the
    // last cell holds the ellipsis, not the 60th character.
    HWND shorter = Shown(u"<ROOMNM>" + std::u16string(9, u'가') + u"</ROOMNM>");
    // Nine characters end before column 160, which proves that the ink found there for the long
    // name is text and not part of the header's own drawing.
    EXPECT_FALSE(Ink(shorter, {160, 3, 190, 29}, kOther)) << "a short name leaves it empty";
}

TEST_F(CNotiWndTest, ALongMessageIsWrappedAndCutAboveTheBottomMargin) {
    std::u16string words;
    // The spaces give the text places to wrap, and 360 characters are far more than the message
    // area can show.
    for (int i = 0; i < 60; ++i) words += u"매수 신호 ";
    HWND popup = Shown(u"<NMSG>" + words + u"</NMSG>");
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    int linesWithInk = 0;
    bool inLine = false;
    for (int y = 40; y < 150; ++y) {
        // Looks at one pixel row at a time. A text line is counted where an inked row follows a
        // blank one, so the blank rows between lines are what separates them.
        const bool ink = Ink(popup, {10, y, 210, y + 1}, kWhite);
        if (ink && !inLine) ++linesWithInk;
        inLine = ink;
    }
    EXPECT_GE(linesWithInk, 3) << "wrapped over several lines";
    // The four strips checked from here on surround the message area, 10 to 210 across and 40 to
    // 150 down. Ink in one of them means that text was not clipped to its rectangle.
    EXPECT_FALSE(Ink(popup, {0, 150, 220, 160}, kWhite)) << "the bottom margin";
    EXPECT_FALSE(Ink(popup, {0, 29, 10, 160}, kWhite)) << "the left margin";
    EXPECT_FALSE(Ink(popup, {210, 29, 220, 160}, kWhite)) << "the right margin";
    EXPECT_FALSE(Ink(popup, {0, 29, 220, 40}, kWhite)) << "between header and message";
}

}  // namespace
