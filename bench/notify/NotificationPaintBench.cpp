// Painting one notification-sized window (220 × 160) through CMemoryDC: the header strip,
// the kind icon, the title with an ellipsis and the wrapped message, then the copy.
#include <benchmark/benchmark.h>

#include "afx/Afx.h"
#include "notify/CMemoryDC.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

class NotificationLike : public CWnd {
public:
    static const MessageMap& ClassMessageMap() {
        static const MessageMap map(&CWnd::ClassMessageMap,
                                    {MapMessage<WM_PAINT, &NotificationLike::OnPaint>()});
        return map;
    }
    const MessageMap& GetMessageMap() const override { return ClassMessageMap(); }

    void OnPaint() {
        CPaintDC target(this);
        CMemoryDC dc(&target);
        dc.FillSolidRect(0, 0, 220, 29, RGB(212, 233, 242));
        CDC icons;
        icons.CreateCompatibleDC(&dc);
        CBitmap* previous = icons.SelectObject(&icon);
        dc.BitBlt(0, 0, 29, 29, &icons, 0, 0, SRCCOPY);
        icons.SelectObject(previous);
        CFont* oldFont = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        RECT title{30, 3, 190, 29};
        dc.DrawText(u"삼성전자 매수 신호 알림입니다 아주 긴 제목", &title,
                    DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        RECT message{10, 40, 210, 150};
        dc.DrawText(
            u"코스피 지수가 2,500선을 회복했습니다. 외국인 순매수가 이어지며 반도체 "
            u"업종이 강세를 보이고 있습니다. 자세한 내용은 채팅방에서 확인하세요.",
            &message, DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_END_ELLIPSIS);
        dc.SelectObject(oldFont);
    }

    CBitmap icon;
    CFont font;
};

void BM_PaintNotificationThroughMemoryDC(benchmark::State& state) {
    lumeno::win32::ScopedVirtualClock clock;
    lumeno::win32::DesktopControl desktop;
    NotificationLike window;
    window.icon.CreateCompatibleBitmap(nullptr, 29, 29);
    window.font.CreatePointFont(90, u"Malgun Gothic");
    window.CreateEx(0, AfxRegisterWndClass(0), u"Vamoro", WS_POPUP | WS_VISIBLE, 0, 0, 220, 160,
                    nullptr, nullptr);
    desktop.RunUntilIdle();
    for (auto _ : state) {
        window.Invalidate(FALSE);
        window.UpdateWindow();
    }
    state.counters["paints/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    window.DestroyWindow();
    desktop.Reset();
}
BENCHMARK(BM_PaintNotificationThroughMemoryDC)->Unit(benchmark::kMicrosecond);

}  // namespace
