// Composing the desktop's picture: a 1280 × 720 screen with ten painted windows, two of
// them layered and two cut by regions, with the taskbar and its clock; and encoding a
// full-HD picture of such a desktop as PNG, as the viewer and the snapshots send it.
#include <benchmark/benchmark.h>

#include "win32/Windows.h"
#include "win32/gdi32/PngCodec.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::win32::DesktopControl;

LRESULT PaintingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH brush = CreateSolidBrush(RGB(212, 233, 242));
    const RECT header{0, 0, 400, 29};
    FillRect(dc, &header, brush);
    DeleteObject(brush);
    RECT text{10, 40, 300, 200};
    DrawTextW(dc, u"코스피 지수가 2,500선을 회복했습니다.", -1, &text, DT_WORDBREAK);
    EndPaint(h, &ps);
    return 0;
}

// A desktop of `width` × `height` with ten painted windows, two of them layered and two cut
// by regions, on the virtual clock; gone again with the object.
class PaintedDesktop {
public:
    PaintedDesktop(int width, int height) {
        desktop.SetScreen(width, height);
        WNDCLASSW wc{};
        wc.lpfnWndProc = PaintingProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = u"BenchWindow";
        RegisterClassW(&wc);
        for (int i = 0; i < 10; ++i) {
            const DWORD ex = i < 2 ? WS_EX_LAYERED : 0;
            HWND h = CreateWindowExW(ex, u"BenchWindow", u"창", WS_POPUP | WS_VISIBLE,
                                     40 + i * 90, 30 + i * 50, 400, 300, nullptr, nullptr,
                                     nullptr, nullptr);
            if (i < 2) SetLayeredWindowAttributes(h, 0, 128, LWA_ALPHA);
            if (i == 2 || i == 3) SetWindowRgn(h, CreateRectRgn(5, 5, 395, 295), FALSE);
        }
        desktop.RunUntilIdle();
    }
    ~PaintedDesktop() {
        desktop.Reset();
        UnregisterClassW(u"BenchWindow", nullptr);
    }

    lumeno::win32::ScopedVirtualClock clock;
    DesktopControl desktop;
};

void BM_ComposeDesktop(benchmark::State& state) {
    PaintedDesktop painted(1280, 720);
    for (auto _ : state) benchmark::DoNotOptimize(painted.desktop.Picture());
    state.counters["pictures/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeDesktop)->Unit(benchmark::kMillisecond);

void BM_EncodeFullHdPicture(benchmark::State& state) {
    PaintedDesktop painted(1920, 1080);
    const auto picture = painted.desktop.Picture();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = lumeno::win32::EncodePng(picture).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFullHdPicture)->Unit(benchmark::kMillisecond);

}  // namespace
