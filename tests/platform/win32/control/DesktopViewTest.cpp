// The desktop of several processes as one screen: merged z-order and what lies at a point.
#include <gtest/gtest.h>

#include "win32/control/DesktopView.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

// A window made here is visible, because an invisible one could never be hit in the point test.
// The order test passes an empty rectangle, since only the topmost flag, the raise time and the
// place in the list matter there.
WindowInfo TopLevel(std::uint32_t handle, RECT rect, std::int64_t raisedAt, bool topmost = false) {
    WindowInfo w;
    w.handle = HandleFromValue(handle);
    w.rect = rect;
    w.visible = true;
    w.topmost = topmost;
    w.raisedAt = raisedAt;
    return w;
}

// Sets neither a raise time nor visibility: the child's place has to come from its parent.
WindowInfo Child(std::uint32_t handle, std::uint32_t parent) {
    WindowInfo w;
    w.handle = HandleFromValue(handle);
    w.parent = HandleFromValue(parent);
    return w;
}

ProcessView Process(unsigned slot, std::vector<WindowInfo> windows) {
    ProcessView p;
    p.slot = slot;
    p.pid = 1000 + slot;
    p.windows = std::move(windows);
    return p;
}

std::vector<std::uint32_t> Order(const DesktopView& view) {
    std::vector<std::uint32_t> order;
    for (const PlacedWindow& placed : view.Windows())
        order.push_back(HandleValue(placed.window->handle));
    return order;
}

// The expected order can be traced by comparing the first remaining top-level window of each
// process. 0x2a leads as topmost; then 0x2b (60) ties with 0x3a (60) and beats 0x1a (50); 0x2c
// follows, then 0x3a, 0x1a with its child, and 0x1c.
TEST(DesktopViewTest, MergesByBandThenByTheLastRaiseKeepingEachProcessesOwnOrder) {
    // Process 2 put 0x2c behind 0x2b after raising it: its own order holds all the same.
    // 0x2b and 0x3a were raised at the same time: the lower slot comes first.
    const DesktopView view({
        Process(1, {TopLevel(0x1a, {}, 50), Child(0x1b, 0x1a), TopLevel(0x1c, {}, 10)}),
        Process(2, {TopLevel(0x2a, {}, 70, true), TopLevel(0x2b, {}, 60), TopLevel(0x2c, {}, 90)}),
        Process(3, {TopLevel(0x3a, {}, 60)}),
    });
    EXPECT_EQ(Order(view), (std::vector<std::uint32_t>{0x2a, 0x2b, 0x2c, 0x3a, 0x1a, 0x1b, 0x1c}));
    // z counts top-level windows only. 0x1a and its child share 4, so 0x1c gets 5 although it is
    // the seventh entry.
    const std::vector<PlacedWindow> placed = view.Windows();
    EXPECT_EQ(placed[5].z, placed[4].z) << "a child has its top-level window's place";
    EXPECT_EQ(placed[6].z, 5);
    EXPECT_EQ(placed[3].process->slot, 3u);
}

TEST(DesktopViewTest, APointBelongsToTheFrontVisibleWindowHoldingIt) {
    WindowInfo ringed = TopLevel(0x1a, {0, 0, 100, 100}, 90);
    ringed.hasRegion = true;
    ringed.region = {{0, 0, 100, 20}};  // only its top strip
    // Raised at 95 and 94, the hidden and the minimized window both lie in front of 0x1a (90), so
    // a lookup that forgot either state would return them.
    WindowInfo hidden = TopLevel(0x2a, {0, 0, 100, 100}, 95);
    hidden.visible = false;
    WindowInfo minimized = TopLevel(0x2b, {0, 0, 100, 100}, 94);
    minimized.minimized = true;
    const DesktopView view({
        Process(1, {ringed, TopLevel(0x1b, {50, 50, 150, 150}, 20)}),
        Process(2, {hidden, minimized, TopLevel(0x2c, {0, 0, 100, 100}, 30)}),
    });
    struct Case {
        POINT at;
        std::optional<std::uint32_t> window;
    };
    // At (60, 60) the region takes 0x1a out although its rectangle holds the point, and 0x2c,
    // raised at 30, wins over 0x1b at 20. Right and bottom edges are outside: (99, 19) is the
    // strip's last pixel, (100, 10) is past it.
    for (const Case& c :
         {Case{{10, 10}, 0x1a}, Case{{10, 50}, 0x2c}, Case{{60, 60}, 0x2c}, Case{{120, 120}, 0x1b},
          Case{{99, 19}, 0x1a}, Case{{100, 10}, std::nullopt}, Case{{200, 200}, std::nullopt}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        const std::optional<PlacedWindow> hit = view.TopLevelAt(c.at);
        ASSERT_EQ(hit.has_value(), c.window.has_value());
        if (hit) {
            EXPECT_EQ(HandleValue(hit->window->handle), *c.window);
        }
    }
    ASSERT_TRUE(view.Window(HandleFromValue(0x1b)));
    EXPECT_EQ(view.Window(HandleFromValue(0x1b))->process->slot, 1u);
    EXPECT_FALSE(view.Window(HandleFromValue(0x99)));
}

}  // namespace
}  // namespace lumeno::win32
