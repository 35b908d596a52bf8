/*
 * Checks the pixels the simulated desktop shows, the stamp that moves when they change and the
 * files they are saved to. A test makes windows through the Win32 calls, lets the desktop run
 * until idle so that WM_PAINT is answered and drawn, then takes a picture and compares colours at
 * chosen points. Pictures are snapshots, so a later change needs a new one. Tests that need other
 * drawing replace or remove the WM_PAINT answer. Modal boxes and menus are looked at from a timer,
 * as their calls do not return until answered.
 */
#include <functional>

#include "WindowTestSupport.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/win32u/DesktopComposer.h"
#include "win32/win32u/DesktopScene.h"
#include "win32/win32u/TrayArea.h"

namespace lumeno::win32::testing {
namespace {

constexpr COLORREF kRed = RGB(220, 20, 30);

class DesktopPictureTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        desktop.SetScreen(800, 600);
        // Each window paints a red square at client (10, 10)–(30, 30) over its background.
        answers[WM_PAINT] = [](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            HBRUSH red = CreateSolidBrush(kRed);
            // FillRect leaves out the right and bottom edges: pixels 10 to 29 turn red. In a
            // window at (100, 100) that is 110 to 129 on the screen, and 130 is background again.
            const RECT square{10, 10, 30, 30};
            FillRect(dc, &square, red);
            DeleteObject(red);
            EndPaint(h, &ps);
            return 0;
        };
    }
    COLORREF Pixel(const Bitmap& picture, int x, int y) const { return ColorOf(picture.At(x, y)); }
};

TEST_F(DesktopPictureTest, AWindowShowsItsBackgroundAndWhatItPaintedAtItsPlace) {
    Make(WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 200});
    desktop.RunUntilIdle();
    const Bitmap screen = desktop.Picture();
    ASSERT_EQ(screen.width, 800);
    ASSERT_EQ(screen.height, 600);
    EXPECT_EQ(Pixel(screen, 100, 100), RGB(255, 255, 255));  // COLOR_WINDOW background
    EXPECT_EQ(Pixel(screen, 110, 110), kRed);
    EXPECT_EQ(Pixel(screen, 129, 129), kRed);
    EXPECT_EQ(Pixel(screen, 130, 130), RGB(255, 255, 255));
    // The window covers x 100 to 299 and y 100 to 199, so this is its last pixel; the next two
    // points lie just outside.
    EXPECT_EQ(Pixel(screen, 299, 199), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(screen, 300, 150), kDesktopBackground);
    EXPECT_EQ(Pixel(screen, 99, 150), kDesktopBackground);
    EXPECT_EQ(desktop.Pixel(110, 110), kRed);
    // The taskbar lies along the bottom edge, in front.
    EXPECT_EQ(Pixel(screen, 400, 590), RGB(32, 32, 32));
}

TEST_F(DesktopPictureTest, ALayeredWindowIsBlendedWithWhatLiesBehindIt) {
    Make(WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 200});
    // Lies over the first window from x = 150 to 299 and over the bare desktop from 300 to 349;
    // its red square is at x 160 to 179 on the screen.
    HWND layered = Make(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, {150, 100, 350, 200});
    desktop.RunUntilIdle();
    // Not yet given its attributes, a layered window is not on the screen: where its
    // square would be, the window behind shows.
    EXPECT_EQ(desktop.Pixel(165, 115), RGB(255, 255, 255));
    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0, 51, LWA_ALPHA));
    const Bitmap screen = desktop.Picture();
    // Alpha 51 of 255 is one fifth; the colour under it gets the other 204. Adding 127 rounds to
    // the nearest: blend(220, 255) = (11220 + 52020 + 127) / 255 = 248.
    auto blend = [](int over, int under) { return (over * 51 + under * 204 + 127) / 255; };
    // Its red square over the other window's white; its white over the other's red; its
    // white over the desktop.
    EXPECT_EQ(Pixel(screen, 165, 115), RGB(blend(220, 255), blend(20, 255), blend(30, 255)));
    // Right of the first window, so the white mixes with the desktop's (0, 99, 177) and gives (51,
    // 130, 193).
    EXPECT_EQ(Pixel(screen, 310, 150), RGB(blend(255, 0), blend(255, 99), blend(255, 177)));
    EXPECT_EQ(Pixel(screen, 120, 120), kRed);  // left of it, unchanged
    // Its own picture is opaque and whole.
    const auto own = desktop.WindowPicture(layered);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->width, 200);
    EXPECT_EQ(ColorOf(own->At(15, 15)), kRed);
}

TEST_F(DesktopPictureTest, ARegionCutsTheWindowsEdgeAndAColourKeyLeavesItsColourOut) {
    HWND h = Make(WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 200});
    // The region is in window coordinates and hides columns 0 to 14, screen x 100 to 114. The
    // system owns the region from here on, so the test does not delete it.
    SetWindowRgn(h, CreateRectRgn(15, 0, 200, 100), TRUE);
    desktop.RunUntilIdle();
    Bitmap screen = desktop.Picture();
    EXPECT_EQ(Pixel(screen, 112, 112), kDesktopBackground);  // cut off at the left
    EXPECT_EQ(Pixel(screen, 116, 112), kRed);
    HWND keyed = Make(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, {400, 100, 500, 200});
    // White, the window's background, is the key. With LWA_ALPHA not among the flags the 255 has
    // no effect.
    SetLayeredWindowAttributes(keyed, RGB(255, 255, 255), 255, LWA_COLORKEY);
    desktop.RunUntilIdle();
    screen = desktop.Picture();
    EXPECT_EQ(Pixel(screen, 405, 105), kDesktopBackground);
    EXPECT_EQ(Pixel(screen, 415, 115), kRed);
}

TEST_F(DesktopPictureTest, ChildrenDrawIntoTheirTopLevelWindowsPicture) {
    HWND parent = Make(WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 200});
    // A child's position counts from the parent's client area: (50, 50) becomes (150, 150) on the
    // screen, and its square starts 10 further in.
    Make(WS_CHILD | WS_VISIBLE, 0, {50, 50, 150, 90}, parent);
    desktop.RunUntilIdle();
    // The parent's square at (110, 110), the child's at (160, 160).
    const Bitmap screen = desktop.Picture();
    EXPECT_EQ(Pixel(screen, 115, 115), kRed);
    EXPECT_EQ(Pixel(screen, 165, 165), kRed);
    EXPECT_EQ(Pixel(screen, 155, 155), RGB(255, 255, 255));
    // Covered by another window, its own picture still shows both.
    Make(WS_POPUP | WS_VISIBLE, 0, {0, 0, 400, 400});
    desktop.RunUntilIdle();
    const auto own = desktop.WindowPicture(parent);
    ASSERT_TRUE(own);
    EXPECT_EQ(ColorOf(own->At(65, 65)), kRed);
    EXPECT_FALSE(desktop.WindowPicture(nullptr));
}

TEST_F(DesktopPictureTest, PaintingStaysInsideTheUpdateArea) {
    HWND h = Make(WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 200});
    desktop.RunUntilIdle();
    // Replaced after the first paint, so the red square is already on the screen when the black
    // fill comes.
    answers[WM_PAINT] = [](HWND w, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT box{};
        EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
        EXPECT_EQ(box, ps.rcPaint);
        // The fill covers the whole client area; the clip from BeginPaint must cut it down to rows
        // 50 to 99.
        const RECT all{0, 0, 200, 100};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(w, &ps);
        return 0;
    };
    const RECT part{0, 50, 200, 100};
    InvalidateRect(h, &part, FALSE);
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.Pixel(115, 115), kRed);  // above the update area: kept
    EXPECT_EQ(desktop.Pixel(150, 170), RGB(0, 0, 0));
}

TEST_F(DesktopPictureTest, TheWindowContextReachesTheFrameAndTheClientContextDoesNot) {
    answers.erase(WM_PAINT);
    HWND h = Make(WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 0, {100, 100, 300, 200});
    desktop.RunUntilIdle();
    RECT client{};
    GetClientRect(h, &client);
    ASSERT_EQ(client.right, 200 - 2 * 4);
    HDC whole = GetWindowDC(h);
    // Only the frame band gets the colour.
    ExcludeClipRect(whole, 4, 4, 196, 96);
    HBRUSH band = CreateSolidBrush(RGB(64, 64, 64));
    // One rectangle serves both fills. It starts at the window's corner in the first and at the
    // client area's corner, 4 further in, in the second, where clipping keeps it off the frame.
    const RECT all{0, 0, 200, 100};
    FillRect(whole, &all, band);
    EXPECT_EQ(ReleaseDC(h, whole), 1);
    HDC inside = GetDC(h);
    FillRect(inside, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A refused release leaves the context in use, so it still has to be given back with its own
    // window.
    EXPECT_EQ(ReleaseDC(nullptr, inside), 0);  // not the screen's
    EXPECT_EQ(ReleaseDC(h, inside), 1);
    DeleteObject(band);
    const Bitmap screen = desktop.Picture();
    // Columns 1, 5 and 198 of the window: left band, client area, and right band, which starts at
    // 196.
    EXPECT_EQ(Pixel(screen, 101, 150), RGB(64, 64, 64));
    EXPECT_EQ(Pixel(screen, 105, 150), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(screen, 298, 150), RGB(64, 64, 64));
}

TEST_F(DesktopPictureTest, TheTrayShowsIconsAndTheBalloonForAWhile) {
    HWND h = Make(WS_POPUP, 0, {0, 0, 10, 10});
    const Bitmap before = desktop.Picture();
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = h;
    data.uFlags = NIF_ICON;
    data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    const Bitmap withIcon = desktop.Picture();
    auto differsIn = [](const Bitmap& a, const Bitmap& b, RECT area) {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (a.At(x, y) != b.At(x, y)) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(differsIn(before, withIcon, {600, 560, 720, 600}));  // left of the clock
    // Names the balloon as the one thing to change, so the icon added above stays.
    data.uFlags = NIF_INFO;
    std::u16string text = u"새 메시지가 도착했습니다";
    // The copy brings no terminator; the zeros from data{} after the text end it.
    std::copy(text.begin(), text.end(), data.szInfo);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    const Bitmap withBalloon = desktop.Picture();
    EXPECT_TRUE(differsIn(withIcon, withBalloon, {420, 440, 790, 560}));
    desktop.AdvanceBy(11000);
    EXPECT_FALSE(differsIn(withIcon, desktop.Picture(), {420, 440, 790, 550}));
    Shell_NotifyIconW(NIM_DELETE, &data);
}

TEST_F(DesktopPictureTest, OpenMenusAndMessageBoxesAreDrawnWhileTheyWait) {
    HWND h = Make(WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 200});
    desktop.RunUntilIdle();
    std::vector<Bitmap> seen;
    // Look at the desktop from a timer while the modal piece waits for its answer.
    SetTimer(h, 7, 10, nullptr);
    answers[WM_TIMER] = [&](HWND w, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // One tick is enough: were the timer left running, more pictures could follow and the
        // counts checked below would be off.
        KillTimer(w, 7);
        seen.push_back(desktop.Picture());
        return 0;
    };
    // Arranged beforehand because MessageBoxW blocks. The timer ticks at 10 ms and takes its
    // picture before the answer comes at 50 ms.
    desktop.AnswerMessageBox(IDNO, 50);
    EXPECT_EQ(MessageBoxW(h, u"루메노넷 을 종료하시겠습니까?", u"루메노넷", MB_YESNO), IDNO);
    ASSERT_EQ(seen.size(), 1u);
    // A white box with its button band, centred on the screen.
    EXPECT_EQ(ColorOf(seen[0].At(400, 270)), RGB(255, 255, 255));
    EXPECT_NE(seen[0].At(400, 300), desktop.Picture().At(400, 300));

    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 32776, u"숨기기");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 32773, u"종료");
    SetTimer(h, 7, 10, nullptr);
    desktop.ChooseMenuItem(32773, 50);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, 500, 300, 0, h, nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(ColorOf(seen[1].At(505, 305)), RGB(242, 242, 242));
    // The places a viewer hit-tests are where the parts are drawn: the box's buttons in
    // their face colour, the menu's two items (the separator left out) one under the other.
    const BoxPlaces box = MessageBoxPlacesOf(
        MessageBoxRecord{h, u"루메노넷 을 종료하시겠습니까?", u"루메노넷", MB_YESNO, 0}, 800, 600);
    ASSERT_EQ(box.buttons.size(), 2u);
    EXPECT_EQ(box.buttons[0].answer, IDYES);
    EXPECT_EQ(box.buttons[1].answer, IDNO);
    EXPECT_EQ(ColorOf(seen[0].At(box.buttons[1].rect.left + 3, box.buttons[1].rect.top + 3)),
              RGB(225, 225, 225));
    PopupMenuRecord shown;
    shown.at = {500, 300};
    shown.items = {
        {32776, u"숨기기", MF_STRING}, {0, u"", MF_SEPARATOR}, {32773, u"종료", MF_STRING}};
    const MenuPlaces places = MenuPlacesOf(shown, 800, 600);
    ASSERT_EQ(places.items.size(), 2u);
    EXPECT_EQ(places.items[1].id, 32773u);
    // The separator gets no place of its own but takes up 9 rows between the two items.
    EXPECT_EQ(places.items[1].rect.top, places.items[0].rect.bottom + 9);
    EXPECT_EQ(ColorOf(seen[1].At(places.items[1].rect.left + 2, places.items[1].rect.top + 2)),
              RGB(242, 242, 242));
    EXPECT_EQ(places.box.bottom, places.items[1].rect.bottom + 2);
    EXPECT_EQ(desktop.Pixel(505, 305), kDesktopBackground);  // gone once chosen
    DestroyMenu(menu);
}

TEST_F(DesktopPictureTest, TheStampMovesWithEveryChangeOfThePictureAndOnlyThen) {
    HWND h = Make(WS_POPUP | WS_VISIBLE, 0, {100, 100, 300, 200});
    HWND hidden = Make(WS_POPUP, 0, {0, 0, 50, 50});
    desktop.RunUntilIdle();
    // Draws straight through a context, outside WM_PAINT, so the stamp can be checked right after
    // the call without a message loop.
    auto fill = [](HWND w) {
        HDC dc = GetDC(w);
        HBRUSH red = CreateSolidBrush(kRed);
        const RECT r{0, 0, 5, 5};
        FillRect(dc, &r, red);
        DeleteObject(red);
        ReleaseDC(w, dc);
    };
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = h;
    icon.uFlags = NIF_ICON;
    icon.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool changes;
    };
    // The order counts, as each step starts from what the last one left: the second window is
    // shown before the first is raised above it, and hiding the first comes last because earlier
    // steps draw on it, move it and blend it.
    const Step steps[] = {
        {"pictures taken", [&] { desktop.Picture(), desktop.Backdrop(), desktop.WindowPicture(h); },
         false},
        {"a hidden window drawn on", [&] { fill(hidden); }, false},
        {"a window drawn on", [&] { fill(h); }, true},
        {"moved", [&] { SetWindowPos(h, nullptr, 120, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
         true},
        {"resized", [&] { SetWindowPos(h, nullptr, 0, 0, 150, 100, SWP_NOMOVE | SWP_NOZORDER); },
         true},
        {"shown", [&] { ShowWindow(hidden, SW_SHOWNA); }, true},
        {"raised", [&] { SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, true},
        {"blended",
         [&] {
             // A window turned layered is off the screen until its attributes are set, so both
             // calls form one step.
             SetWindowLongPtrW(h, GWL_EXSTYLE, WS_EX_LAYERED);
             SetLayeredWindowAttributes(h, 0, 128, LWA_ALPHA);
         },
         true},
        {"cut", [&] { SetWindowRgn(h, CreateRectRgn(0, 0, 50, 50), FALSE); }, true},
        {"a tray icon", [&] { Shell_NotifyIconW(NIM_ADD, &icon); }, true},
        {"hidden", [&] { ShowWindow(h, SW_HIDE); }, true},
    };
    for (const Step& step : steps) {
        const std::uint64_t before = desktop.PictureStamp();
        step.act();
        EXPECT_EQ(desktop.PictureStamp() != before, step.changes) << step.what;
    }
    // Paints left over from the steps may still move the stamp, so they are run off before the
    // settled value is read.
    desktop.RunUntilIdle();
    const std::uint64_t settled = desktop.PictureStamp();
    desktop.RunUntilIdle();
    EXPECT_EQ(desktop.PictureStamp(), settled);  // an idle desktop keeps its stamp
    Shell_NotifyIconW(NIM_DELETE, &icon);
}

TEST_F(DesktopPictureTest, SavedPicturesArePngFiles) {
    const std::string path = ::testing::TempDir() + "/desktop-picture-test.png";
    EXPECT_TRUE(DesktopControl::SavePicture(desktop.Picture(), path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char head[4] = {};
    EXPECT_EQ(std::fread(head, 1, 4, f), 4u);
    std::fclose(f);
    // A PNG file starts with one non-text byte, then these three letters.
    EXPECT_EQ(std::string(head + 1, 3), "PNG");
    std::remove(path.c_str());
    EXPECT_FALSE(DesktopControl::SavePicture(desktop.Picture(), "/nonexistent-folder/x.png"));
}

}  // namespace
}  // namespace lumeno::win32::testing
