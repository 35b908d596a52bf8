/*
 * Turns a scene into pixels. ComposeDesktop makes a bitmap, copies the window pictures straight
 * into its pixels, and draws the taskbar, balloon, menus and message boxes over them through a
 * Painter on the same bitmap. Layout is kept apart from drawing: TrayIconCells, MenuPlacesOf and
 * MessageBoxPlacesOf compute the rectangles, and the drawing code uses those same results, so a
 * click tested against them agrees with the picture. A change to a size or a row height therefore
 * has to reach both the layout and the drawing of that part.
 */
#include "win32/win32u/DesktopComposer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/Brushes.h"
#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/Drawing.h"
#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/gdi32/SystemColors.h"
#include "win32/gdi32/Text.h"
#include "win32/user32/MessageBox.h"
#include "win32/win32u/Menus.h"

namespace lumeno::win32 {
namespace {

constexpr COLORREF kTaskbar = RGB(32, 32, 32);
constexpr COLORREF kTaskbarText = RGB(255, 255, 255);
constexpr int kTrayCell = 24;
constexpr int kClockWidth = 84;
constexpr int kStartWidth = 48;
constexpr int kMenuItem = 22, kMenuSeparator = 9, kMenuGutter = 32, kMenuRight = 28;
// The box constants are shared by MessageBoxPlacesOf, which sizes the frame, and DrawMessageBox,
// which fills it.
constexpr int kBoxCaption = 31, kBoxBand = 49, kBoxMargin = 24;

// Drawing helpers on one memory context, with fonts of the Windows 10 interface face.
class Painter {
public:
    // Text is drawn without a background box, so what was filled before shows between the letters.
    // The context stays the caller's to delete.
    explicit Painter(HDC dc) : dc_(dc) { SetBkMode(dc_, TRANSPARENT); }

    void Fill(const RECT& r, COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc_, &r, brush);
        DeleteObject(brush);
    }

    void Frame(const RECT& r, COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        FrameRect(dc_, &r, brush);
        DeleteObject(brush);
    }

    // A filled disc inside `box`, row by row.
    void Disc(const RECT& box, COLORREF color) {
        // The width serves as the diameter for both directions, so the box has to be square.
        const int d = box.right - box.left;
        for (int y = 0; y < d; ++y) {
            // Each row is measured at its middle, hence the 0.5. For d = 32 the first row has dy =
            // -15.5, half = 256 - 240.25 = 15.75 and w = 8, so it starts 12 pixels in. The max
            // keeps rounding from handing sqrt a negative number.
            const double dy = y + 0.5 - d / 2.0;
            const double half = std::max(0.0, (d / 2.0) * (d / 2.0) - dy * dy);
            const int w = static_cast<int>(2 * std::sqrt(half) + 0.5);
            const int left = box.left + (d - w) / 2;
            Fill({left, box.top + y, left + w, box.top + y + 1}, color);
        }
    }

    int Text(std::u16string_view text, RECT r, COLORREF color, int height, UINT flags,
             LONG weight = FW_NORMAL) {
        // A negative height asks for the height of the characters themselves, without the internal
        // leading that a positive one would include.
        HFONT font = CreateFontW(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 u"Segoe UI");
        HGDIOBJ previous = SelectObject(dc_, font);
        SetTextColor(dc_, color);
        const int drawn = DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &r, flags);
        // The font must leave the context before it is deleted, since GDI does not free an object
        // that is still selected.
        SelectObject(dc_, previous);
        DeleteObject(font);
        return drawn;
    }

    SIZE Measure(std::u16string_view text, int height, int width, UINT flags) {
        RECT r{0, 0, width, 0};
        HFONT font = CreateFontW(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 u"Segoe UI");
        HGDIOBJ previous = SelectObject(dc_, font);
        // DT_CALCRECT only adjusts the rectangle and draws nothing. With DT_WORDBREAK the given
        // width is the limit for wrapping; with DT_SINGLELINE the rectangle widens to the text, so
        // callers can pass 0.
        DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &r, flags | DT_CALCRECT);
        SelectObject(dc_, previous);
        DeleteObject(font);
        return {r.right - r.left, r.bottom - r.top};
    }

private:
    HDC dc_;
};

// Text measured as a Painter of its own draws it, for layouts computed without a picture.
SIZE MeasureText(std::u16string_view text, int height, int width, UINT flags) {
    HDC dc = CreateCompatibleDC(nullptr);
    // The temporary Painter keeps nothing but the handle and is gone before the context is
    // deleted.
    const SIZE size = Painter(dc).Measure(text, height, width, flags);
    DeleteDC(dc);
    return size;
}

// Mixes the three colour bytes one by one; the top byte of the result is zero. Adding 127 rounds
// to the nearest value: 10 over 0 at alpha 100 gives 1127 / 255 = 4, where plain division would
// give 3.
std::uint32_t Blend(std::uint32_t over, std::uint32_t under, unsigned alpha) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
        out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

void ComposeWindow(Bitmap& screen, const SceneWindow& w) {
    // A window without a picture leaves the screen as it is.
    if (w.picture == nullptr) return;
    const Bitmap& picture = *w.picture;
    RectList area{RECT{0, 0, picture.width, picture.height}};
    // The region is in the window's own coordinates, like the picture, so the two can be
    // intersected directly.
    if (w.hasRegion) area = Intersect(area, Normalize(w.region));
    // The screen's bounds, moved into window coordinates. For a window whose top is -10 on a
    // screen 1080 high, rows 10 to 1089 are allowed, so the loops below need no bounds checks.
    area = Intersect(area, RECT{-w.rect.left, -w.rect.top, screen.width - w.rect.left,
                                screen.height - w.rect.top});
    const std::uint32_t key = PixelOf(w.colorKey);
    for (const RECT& part : area) {
        for (LONG y = part.top; y < part.bottom; ++y) {
            const std::uint32_t* in = &picture.pixels[static_cast<std::size_t>(y) * picture.width];
            std::uint32_t* out =
                &screen
                     .pixels[static_cast<std::size_t>(y + w.rect.top) * screen.width + w.rect.left];
            for (LONG x = part.left; x < part.right; ++x) {
                // The key is compared with the picture's pixel before any blending, and a match
                // keeps whatever lies below, even in a half transparent window.
                if (w.colorKeyed && in[x] == key) continue;
                // At full opacity the pixel is copied whole, which also skips the arithmetic of
                // Blend.
                out[x] = w.alpha == 255 ? in[x] : Blend(in[x], out[x], w.alpha);
            }
        }
    }
}

// An icon's picture at 16 × 16 (nearest pixels), or a plain square for one without.
void DrawTrayIcon(Bitmap& screen, const Bitmap* icon, POINT at) {
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int sx = at.x + x, sy = at.y + y;
            // Tested for each pixel, because a short or narrow bar can push part of an icon off
            // the screen.
            if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
            std::uint32_t p = 0x808080;
            if (icon != nullptr && icon->width > 0 && icon->height > 0) {
                // Column 15 of a 32 pixel wide icon reads column 30; the division rounds down, so
                // the index stays below the icon's width.
                p = icon->At(x * icon->width / 16, y * icon->height / 16);
            }
            screen.pixels[static_cast<std::size_t>(sy) * screen.width + sx] = p;
        }
    }
}

void DrawStartButton(Painter& p, const RECT& cell) {
    const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        // Four squares of 7 pixels, 9 apart, leave a gap of 2 and fill 16 × 16 around the centre.
        // In a 48 pixel wide cell starting at 0 the columns are 16 to 22 and 25 to 31.
        const int x = cx - 8 + (i % 2) * 9, y = cy - 8 + (i / 2) * 9;
        p.Fill({x, y, x + 7, y + 7}, kTaskbarText);
    }
}

void DrawTaskbar(Painter& p, Bitmap& screen, const DesktopScene& scene) {
    const RECT bar = scene.taskbar;
    if (IsEmptyRect(bar)) return;
    p.Fill(bar, kTaskbar);
    const bool horizontal = scene.edge == TaskbarEdge::Bottom || scene.edge == TaskbarEdge::Top;
    const int icons = static_cast<int>(scene.trayIcons.size());
    if (horizontal) {
        DrawStartButton(p, {bar.left, bar.top, bar.left + kStartWidth, bar.bottom});
        const RECT clock{bar.right - kClockWidth, bar.top, bar.right, bar.bottom};
        p.Text(scene.clock, clock, kTaskbarText, 12, DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    } else {
        DrawStartButton(p, {bar.left, bar.top, bar.right, bar.top + kStartWidth});
        // On a vertical bar the clock takes the last 40 rows; TrayIconCells leaves out the same
        // 40.
        const RECT clock{bar.left, bar.bottom - 40, bar.right, bar.bottom};
        p.Text(scene.clock, clock, kTaskbarText, 11, DT_CENTER | DT_NOPREFIX);
    }
    // One cell comes back for each icon, in the same order, so the index serves both lists.
    const std::vector<RECT> cells = TrayIconCells(bar, scene.edge, icons);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const RECT& cell = cells[i];
        DrawTrayIcon(screen, scene.trayIcons[i],
                     {cell.left + (cell.right - cell.left - 16) / 2,
                      cell.top + (cell.bottom - cell.top - 16) / 2});
    }
}

void DrawBalloon(Painter& p, const DesktopScene& scene) {
    if (!scene.balloon) return;
    constexpr int kWidth = 364, kHeight = 104, kMargin = 12;
    RECT work{0, 0, scene.width, scene.height};
    // Only a bar at the bottom or the right can cover the corner where the balloon sits. With a
    // 1920 × 1080 screen and a bar starting at 1040, the box is {1544, 924, 1908, 1028}.
    if (scene.edge == TaskbarEdge::Bottom) work.bottom = scene.taskbar.top;
    if (scene.edge == TaskbarEdge::Right) work.right = scene.taskbar.left;
    const RECT box{work.right - kWidth - kMargin, work.bottom - kHeight - kMargin,
                   work.right - kMargin, work.bottom - kMargin};
    p.Fill(box, RGB(31, 31, 31));
    p.Frame(box, RGB(67, 67, 67));
    RECT text{box.left + 16, box.top + 14, box.right - 16, box.bottom - 12};
    if (!scene.balloon->title.empty()) {
        p.Text(scene.balloon->title, {text.left, text.top, text.right, text.top + 20},
               RGB(255, 255, 255), 13, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, FW_BOLD);
        // The body moves down only when there is a title; otherwise it starts at the top of the
        // box.
        text.top += 24;
    }
    p.Text(scene.balloon->text, text, RGB(214, 214, 214), 12,
           DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void DrawMenu(Painter& p, const DesktopScene& scene, const PopupMenuRecord& menu) {
    const MenuPlaces places = MenuPlacesOf(menu, scene.width, scene.height);
    p.Fill(places.box, RGB(242, 242, 242));
    p.Frame(places.box, RGB(204, 204, 204));
    // Counts the items that are not separators, because places.items leaves separators out and the
    // menu's own index would run ahead of it.
    std::size_t next = 0;
    int y = places.box.top + 2;
    for (const MenuChoiceItem& item : menu.items) {
        if (item.flags & MF_SEPARATOR) {
            // A line one pixel high, in the middle of the 9 rows a separator takes.
            p.Fill({places.box.left + kMenuGutter, y + 4, places.box.right - 2, y + 5},
                   RGB(215, 215, 215));
            y += kMenuSeparator;
            continue;
        }
        // Relies on MenuPlacesOf skipping exactly the same entries; a different test there would
        // pair texts with the wrong rectangles.
        const MenuItemPlace& place = places.items[next++];
        const RECT& r = place.rect;
        // Without DT_NOPREFIX an ampersand in the text underlines the next letter instead of being
        // shown.
        p.Text(item.text, {r.left + kMenuGutter, r.top, r.right - kMenuRight, r.bottom},
               place.enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT), 12,
               DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
        y = r.bottom;
    }
}

// The low four bits of the type choose the buttons. Types not listed, such as MB_RETRYCANCEL, get
// the single OK button. DrawMessageBox pairs these labels with the answers by index, so a case
// added here needs its twin in AnswersOf, with as many entries.
std::vector<std::u16string> ButtonsOf(UINT type) {
    switch (type & 0x0F) {
        case MB_OKCANCEL:
            return {u"확인", u"취소"};
        case MB_YESNOCANCEL:
            return {u"예(&Y)", u"아니요(&N)", u"취소"};
        case MB_YESNO:
            return {u"예(&Y)", u"아니요(&N)"};
        default:
            return {u"확인"};
    }
}

// The answers of the buttons ButtonsOf names, in the same order.
std::vector<int> AnswersOf(UINT type) {
    switch (type & 0x0F) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        default:
            return {IDOK};
    }
}

void DrawBoxIcon(Painter& p, UINT type, const RECT& box) {
    // Bits 4 to 7 choose the icon. A value that is not listed draws nothing, though the layout
    // still keeps room for an icon.
    switch (type & 0xF0) {
        case MB_ICONERROR:
            p.Disc(box, RGB(232, 17, 35));
            p.Text(u"×", box, RGB(255, 255, 255), 26, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            break;
        case MB_ICONQUESTION:
            p.Disc(box, RGB(0, 99, 177));
            p.Text(u"?", box, RGB(255, 255, 255), 22, DT_SINGLELINE | DT_CENTER | DT_VCENTER,
                   FW_BOLD);
            break;
        case MB_ICONWARNING:
            p.Disc(box, RGB(252, 225, 0));
            p.Text(u"!", box, RGB(0, 0, 0), 22, DT_SINGLELINE | DT_CENTER | DT_VCENTER, FW_BOLD);
            break;
        case MB_ICONINFORMATION:
            p.Disc(box, RGB(0, 99, 177));
            p.Text(u"i", box, RGB(255, 255, 255), 22, DT_SINGLELINE | DT_CENTER | DT_VCENTER,
                   FW_BOLD);
            break;
        default:
            break;
    }
}

void DrawMessageBox(Painter& p, const MessageBoxRecord& box, const BoxPlaces& places) {
    const RECT& frame = places.frame;
    const int left = frame.left, top = frame.top;
    const bool icon = (box.type & 0xF0) != 0;
    // The icon's 32 pixels and a gap of 12 make the 44, so the text starts at 68 with an icon and
    // at 24 without. MessageBoxPlacesOf computes the same offset.
    const int textLeft = kBoxMargin + (icon ? 44 : 0);
    p.Fill(frame, RGB(255, 255, 255));
    p.Text(box.caption, {left + 10, top, frame.right - 46, top + kBoxCaption}, RGB(0, 0, 0), 12,
           DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // Only a picture of a close button: places.buttons has no entry for it.
    p.Text(u"✕", {frame.right - 46, top, frame.right, top + kBoxCaption}, RGB(0, 0, 0), 12,
           DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    const int bodyTop = top + kBoxCaption;
    if (icon) {
        DrawBoxIcon(p, box.type,
                    {left + kBoxMargin, bodyTop + 26, left + kBoxMargin + 32, bodyTop + 58});
    }
    const SIZE text = places.text;
    // Text lower than the icon is centred beside it: 16 rows of text start (32 - 16) / 2 = 8 rows
    // further down.
    const int textTop = bodyTop + 26 + (icon && text.cy < 32 ? (32 - text.cy) / 2 : 0);
    // Font height and flags are those used for measuring, so the text fits the height reserved for
    // it.
    p.Text(box.text, {left + textLeft, textTop, frame.right - kBoxMargin, textTop + text.cy},
           RGB(0, 0, 0), 12, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    p.Fill({left, frame.bottom - kBoxBand, frame.right, frame.bottom}, RGB(240, 240, 240));
    const std::vector<std::u16string> labels = ButtonsOf(box.type);
    for (std::size_t i = 0; i < places.buttons.size(); ++i) {
        const RECT& b = places.buttons[i].rect;
        p.Fill(b, RGB(225, 225, 225));
        // The first button gets the accent border; the type's default button bits are not
        // consulted.
        p.Frame(b, i == 0 ? RGB(0, 120, 215) : RGB(173, 173, 173));
        p.Text(labels[i], b, RGB(0, 0, 0), 12, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    // Drawn last, because the body and the button band are filled right up to the edge and would
    // cover it.
    p.Frame(frame, RGB(24, 131, 215));
}

}  // namespace

std::vector<RECT> TrayIconCells(const RECT& taskbar, TaskbarEdge edge, int count) {
    std::vector<RECT> cells;
    if (IsEmptyRect(taskbar)) return cells;
    const bool horizontal = edge == TaskbarEdge::Bottom || edge == TaskbarEdge::Top;
    for (int i = 0; i < count; ++i) {
        if (horizontal) {
            // Cells are counted back from the clock, so the last icon touches it. With a right
            // edge of 1920 and two icons they start at 1788 and 1812, and the second ends at 1836,
            // where the clock begins.
            const int left = taskbar.right - kClockWidth - (count - i) * kTrayCell;
            cells.push_back({left, taskbar.top, left + kTrayCell, taskbar.bottom});
        } else {
            const int top = taskbar.bottom - 40 - (count - i) * kTrayCell;
            cells.push_back({taskbar.left, top, taskbar.right, top + kTrayCell});
        }
    }
    return cells;
}

MenuPlaces MenuPlacesOf(const PopupMenuRecord& menu, int screenWidth, int screenHeight) {
    // The height starts with 2 rows of border above and 2 below the items.
    int width = 120, height = 4;
    for (const MenuChoiceItem& item : menu.items) {
        if (item.flags & MF_SEPARATOR) {
            height += kMenuSeparator;
            continue;
        }
        height += kMenuItem;
        width = std::max<int>(
            width, kMenuGutter + kMenuRight + MeasureText(item.text, 12, 0, DT_SINGLELINE).cx);
    }
    POINT at = menu.at;
    // A menu that would cross the right or bottom edge opens to the other side of the point
    // instead. At x = 1900 with a width of 120 on a 1920 screen it moves to 1780. Zero is the
    // limit, so a menu too large for the screen keeps its top left corner visible.
    if (at.x + width > screenWidth) at.x = std::max(0, static_cast<int>(at.x) - width);
    if (at.y + height > screenHeight) at.y = std::max(0, static_cast<int>(at.y) - height);
    MenuPlaces places;
    places.box = {at.x, at.y, at.x + width, at.y + height};
    int y = places.box.top + 2;
    for (const MenuChoiceItem& item : menu.items) {
        if (item.flags & MF_SEPARATOR) {
            y += kMenuSeparator;
            continue;
        }
        places.items.push_back({{places.box.left, y, places.box.right, y + kMenuItem},
                                item.id,
                                (item.flags & (MF_GRAYED | MF_DISABLED)) == 0});
        y += kMenuItem;
    }
    return places;
}

BoxPlaces MessageBoxPlacesOf(const MessageBoxRecord& box, int screenWidth, int screenHeight) {
    constexpr int kButtonW = 88, kButtonH = 26;
    const bool icon = (box.type & 0xF0) != 0;
    const int textLeft = kBoxMargin + (icon ? 44 : 0);
    BoxPlaces places;
    // Long text wraps at 420 pixels; the frame then follows the size measured, not the limit.
    places.text = MeasureText(box.text, 12, 420, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    const std::vector<int> answers = AnswersOf(box.type);
    const int buttonsWidth = static_cast<int>(answers.size()) * (kButtonW + 10) + 10;
    // The widest of text, buttons and 180 wins. Text 100 wide with an icon needs 68 + 100 + 24 =
    // 192, but two buttons need 2 * 98 + 10 = 206, so the box is 206 wide.
    const int width =
        std::max({textLeft + static_cast<int>(places.text.cx) + kBoxMargin, buttonsWidth, 180});
    // The body is at least as high as its icon, with 26 rows free above and below.
    const int body = std::max(static_cast<int>(places.text.cy), icon ? 32 : 0) + 2 * 26;
    const int height = kBoxCaption + body + kBoxBand;
    const int left = (screenWidth - width) / 2, top = (screenHeight - height) / 2;
    places.frame = {left, top, left + width, top + height};
    const int bandTop = places.frame.bottom - kBoxBand;
    // Lines the buttons up on the right, leaving 10 pixels after the last one. In a frame from 857
    // to 1063 two buttons start at 867 and 965, and the second ends at 1053.
    int x = places.frame.right - 10 - static_cast<int>(answers.size()) * (kButtonW + 10) + 10;
    for (int answer : answers) {
        const int buttonTop = bandTop + (kBoxBand - kButtonH) / 2;
        places.buttons.push_back({{x, buttonTop, x + kButtonW, buttonTop + kButtonH}, answer});
        x += kButtonW + 10;
    }
    return places;
}

std::u16string ClockText() {
    const std::time_t now = std::time(nullptr);
    // Copied at once, because localtime returns storage that a later call may overwrite.
    const std::tm local = *std::localtime(&now);
    // Hours 0 and 12 both read as 12, and 15 reads as 3; the prefix added below tells morning from
    // afternoon.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char line[64];
    std::snprintf(line, sizeof line, "%d:%02d\n%04d-%02d-%02d", hour12, local.tm_min,
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    std::u16string out = local.tm_hour < 12 ? u"오전 " : u"오후 ";
    // The line holds only ASCII digits and punctuation, so widening each char is a correct
    // conversion.
    for (const char* c = line; *c != 0; ++c) out += static_cast<char16_t>(*c);
    return out;
}

Bitmap ComposeDesktop(const DesktopScene& scene) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, scene.width, scene.height);
    HGDIOBJ previous = SelectObject(dc, target);
    Painter painter(dc);
    painter.Fill({0, 0, scene.width, scene.height}, kDesktopBackground);
    Bitmap picture;
    {
        // Held for as long as the reference to the bitmap is used, since the windows are written
        // directly into its pixels.
        GdiLock lock;
        Bitmap& screen = *GdiObjects::Instance().FindBitmap(target);
        if (scene.backdrop != nullptr) {
            SceneWindow backdrop;
            backdrop.picture = scene.backdrop;
            ComposeWindow(screen, backdrop);
        }
        for (const SceneWindow& w : scene.windows) ComposeWindow(screen, w);
        // A backdrop takes the place of the taskbar and the balloon, while windows, menus and
        // message boxes are still drawn over it.
        if (scene.backdrop == nullptr) DrawTaskbar(painter, screen, scene);
    }
    if (scene.backdrop == nullptr) DrawBalloon(painter, scene);
    // Menus come before message boxes, so a box covers a menu where they overlap; within each list
    // later entries cover earlier ones.
    for (const PopupMenuRecord& menu : scene.menus) DrawMenu(painter, scene, menu);
    for (const MessageBoxRecord& box : scene.boxes) {
        DrawMessageBox(painter, box, MessageBoxPlacesOf(box, scene.width, scene.height));
    }
    {
        GdiLock lock;
        // Moves the pixels out instead of copying them, so all drawing has to be finished; after
        // this the bitmap is only released.
        picture = std::move(*GdiObjects::Instance().FindBitmap(target));
    }
    // The bitmap has to leave the context before it can be deleted.
    SelectObject(dc, previous);
    DeleteObject(target);
    DeleteDC(dc);
    return picture;
}

}  // namespace lumeno::win32
