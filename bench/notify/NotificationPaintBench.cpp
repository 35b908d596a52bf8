// Painting one notification popup (CNotiWnd, 220 × 160) through its CMemoryDC: the header
// strip, the kind icon, the room name with an ellipsis and the wrapped message, then the
// copy to the window.
#include <benchmark/benchmark.h>

#include "afx/Afx.h"
#include "notify/CNotiWnd.h"
#include "packet/PacketText.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

void BM_PaintNotificationThroughMemoryDC(benchmark::State& state) {
    lumeno::win32::ScopedVirtualClock clock;
    lumeno::win32::DesktopControl desktop;
    auto* popup = new CNotiWnd;  // owns itself
    const PacketText record(
        u"<PKT><GBN>2005</GBN><KIND>buy</KIND><ROOMNM>삼성전자 매수 신호 알림입니다 아주 긴 "
        u"제목</ROOMNM><NMSG>코스피 지수가 2,500선을 회복했습니다. 외국인 순매수가 이어지며 "
        u"반도체 업종이 강세를 보이고 있습니다. 자세한 내용은 채팅방에서 확인하세요.</NMSG>"
        u"<SOUND>OFF</SOUND><CLOSESEC>0</CLOSESEC><ANIM_TIME>0</ANIM_TIME></PKT>");
    if (!popup->Create(record, CWnd::GetDesktopWindow())) {
        state.SkipWithError("the popup could not be made");
        return;
    }
    const HWND window = popup->GetSafeHwnd();
    ShowWindow(window, SW_SHOWNOACTIVATE);
    desktop.AdvanceBy(200);
    for (auto _ : state) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }
    state.counters["paints/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    DestroyWindow(window);
    desktop.Reset();
}
BENCHMARK(BM_PaintNotificationThroughMemoryDC)->Unit(benchmark::kMicrosecond);

}  // namespace
