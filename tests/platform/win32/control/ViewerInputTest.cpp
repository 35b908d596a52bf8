// Where the viewer's input goes on a desktop of several processes: presses to the window in
// front (which keeps the mouse until the release and then has the keyboard), menus, message
// boxes and tray icons taken by what the picture shows there.
#include <gtest/gtest.h>

#include "win32/Windows.h"
#include "win32/control/ViewerInput.h"
#include "win32/win32u/DesktopComposer.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

// No window here is topmost, so the raise time alone decides which process is in front.
WindowInfo TopLevel(std::uint32_t handle, RECT rect, std::int64_t raisedAt) {
    WindowInfo w;
    w.handle = HandleFromValue(handle);
    w.rect = rect;
    w.visible = true;
    w.raisedAt = raisedAt;
    return w;
}

ProcessView Process(unsigned slot, std::vector<WindowInfo> windows) {
    ProcessView p;
    p.slot = slot;
    p.windows = std::move(windows);
    return p;
}

ViewerEvent Mouse(ViewerEvent::Type type, int x, int y, bool right = false) {
    ViewerEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.right = right;
    return event;
}

// The text is UTF-8 as the page sends it; the request made from it carries UTF-16.
ViewerEvent Typed(std::string text) {
    ViewerEvent event;
    event.type = ViewerEvent::Type::Text;
    event.text = std::move(text);
    return event;
}

POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Two processes side by side: slot 1's window on the left, slot 2's on the right.
class ViewerInputTest : public ::testing::Test {
protected:
    // The rectangles meet at x = 500 without overlapping, so a point names one process: 499 is
    // still slot 1's, 500 already slot 2's. Slot 2 was raised later (20 against 10) and is
    // therefore in front at the start.
    ViewerInputTest()
        : view_({Process(1, {TopLevel(0x1a, {0, 0, 500, 500}, 10)}),
                 Process(2, {TopLevel(0x2a, {500, 0, 1000, 500}, 20)})}) {}

    // Goes through the one input_ of the fixture, so what a press leaves behind, such as the held
    // mouse and the keyboard's owner, carries over to the next call within a test. Each test
    // starts with a fresh one.
    std::vector<Delivery> Route(const ViewerEvent& event) { return input_.Route(event, view_); }
    // For a desktop other than the fixture's; the remembered state is still that of input_.
    std::vector<Delivery> Route(const ViewerEvent& event, const DesktopView& view) {
        return input_.Route(event, view);
    }

    ViewerInput input_{ViewerScreen{}};
    DesktopView view_;
};

// Gives null when the delivery holds another kind of request. The pointer leads into the delivery,
// so it is valid only until the vector holding it is assigned again or destroyed.
template <typename Request>
const Request* As(const Delivery& delivery) {
    return std::get_if<Request>(&delivery.request);
}

TEST_F(ViewerInputTest, APressedProcessKeepsTheMouseUntilTheReleaseAndThenHasTheKeyboard) {
    // Before any press the keyboard belongs to the front window's process.
    std::vector<Delivery> sent = Route(Typed("가"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].slot, 2u);

    sent = Route(Mouse(ViewerEvent::Type::Down, 100, 100, true));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].slot, 1u);
    ASSERT_TRUE(As<PointerRequest>(sent[0]));
    EXPECT_EQ(As<PointerRequest>(sent[0])->action, PointerAction::Press);
    EXPECT_EQ(As<PointerRequest>(sent[0])->button, ClickButton::Right);
    EXPECT_EQ(As<PointerRequest>(sent[0])->at.x, 100);

    // Dragged over the other process's window: still the first one's mouse.
    for (ViewerEvent::Type type : {ViewerEvent::Type::Move, ViewerEvent::Type::Up}) {
        // x = 700 is over slot 2's window, yet slot 1 gets the event with the coordinate
        // unchanged: positions are those of the screen, not relative to a window.
        sent = Route(Mouse(type, 700, 100, true));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].slot, 1u);
        EXPECT_EQ(As<PointerRequest>(sent[0])->at.x, 700);
    }
    // After the release the mouse is the window's under it again; the keyboard stays.
    sent = Route(Mouse(ViewerEvent::Type::Move, 700, 100));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].slot, 2u);
    // view_ still has slot 2's window in front, so this shows that the last press outranks the
    // z-order for the keyboard.
    sent = Route(Typed("안녕"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].slot, 1u);
    ASSERT_TRUE(As<KeyRequest>(sent[0]));
    EXPECT_EQ(As<KeyRequest>(sent[0])->action, KeyAction::Type);
    EXPECT_EQ(As<KeyRequest>(sent[0])->text, u"안녕") << "the Hangul arrives whole";
}

TEST_F(ViewerInputTest, WhatLiesOnNoWindowGoesNowhere) {
    EXPECT_TRUE(Route(Mouse(ViewerEvent::Type::Down, 1500, 800)).empty());
    // The press before it reached no process, so no one holds the mouse and the release has no
    // receiver either.
    EXPECT_TRUE(Route(Mouse(ViewerEvent::Type::Up, 1500, 800)).empty());
    ViewerEvent wheel = Mouse(ViewerEvent::Type::Wheel, 1500, 800);
    wheel.delta = -120;
    EXPECT_TRUE(Route(wheel).empty());
    // The same wheel event over slot 2's window is delivered, which shows that the position alone
    // stopped it before.
    wheel.x = 600;
    wheel.y = 100;
    const std::vector<Delivery> sent = Route(wheel);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].slot, 2u);
    EXPECT_EQ(As<PointerRequest>(sent[0])->wheelDelta, -120);
    // More text than a typing request holds is not sent at all.
    EXPECT_TRUE(Route(Typed(std::string(kMaxTypedText + 1, 'a'))).empty());
    // Without any window there is no front process to fall back on for the keyboard.
    DesktopView empty({});
    EXPECT_TRUE(Route(Typed("a"), empty).empty());
}

TEST_F(ViewerInputTest, AnOpenMenuTakesThePressAndNothingElseReachesTheDesktop) {
    // The separator gets no place of its own, so the four items yield three places: index 1 is
    // item 32773 and index 2 the greyed 32780.
    PopupMenuRecord menu;
    menu.at = POINT{300, 300};
    menu.items = {{32776, u"숨기기", 0},
                  {0, u"", MF_SEPARATOR},
                  {32773, u"종료", 0},
                  {32780, u"흐림", MF_GRAYED}};
    // The menu belongs to slot 1 while slot 2's window is in front, so the answers below can go to
    // slot 1 only because of the menu.
    ProcessView withMenu = Process(1, {TopLevel(0x1a, {0, 0, 500, 500}, 10)});
    withMenu.menus = {menu};
    const DesktopView view({withMenu, Process(2, {TopLevel(0x2a, {500, 0, 1000, 500}, 20)})});
    // The places must be computed for the same screen size that input_ works with, or the presses
    // would miss the items.
    const MenuPlaces places = MenuPlacesOf(menu, 1920, 1080);
    ASSERT_EQ(places.items.size(), 3u);

    // The last point lies on slot 2's window. It still yields a choice of item 0 for the menu's
    // owner, and no press for the window there.
    struct Case {
        POINT at;
        std::optional<std::uint32_t> chosen;  // nullopt: nothing sent
    } cases[] = {
        {Middle(places.items[1].rect), 32773},
        {Middle(places.items[2].rect), std::nullopt},  // a greyed item
        {POINT{700, 100}, 0},                          // outside: dismissed
    };
    // The view does not change between the cases, so the menu is still open for each press, even
    // after a choice or a dismissal.
    for (const Case& c : cases) {
        const std::vector<Delivery> sent =
            Route(Mouse(ViewerEvent::Type::Down, c.at.x, c.at.y), view);
        if (!c.chosen) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].slot, 1u);
            ASSERT_TRUE(As<ChooseMenuRequest>(sent[0]));
            EXPECT_EQ(As<ChooseMenuRequest>(sent[0])->item, *c.chosen);
        }
        EXPECT_TRUE(Route(Mouse(ViewerEvent::Type::Up, c.at.x, c.at.y), view).empty())
            << "the release of a press the menu took";
    }
    // Moves are held back as well: without the menu this one would go to slot 2.
    EXPECT_TRUE(Route(Mouse(ViewerEvent::Type::Move, 700, 100), view).empty());
}

TEST_F(ViewerInputTest, AMessageBoxIsAnsweredByItsButtonsAlone) {
    MessageBoxRecord box;
    box.text = u"종료하시겠습니까?";
    box.caption = u"루메노넷";
    box.type = MB_YESNO;
    // The box is slot 2's, so a press kept from slot 1's window below shows that it blocks the
    // whole desktop and not just its own process.
    ProcessView withBox = Process(2, {TopLevel(0x2a, {500, 0, 1000, 500}, 20)});
    withBox.boxes = {box};
    const DesktopView view({Process(1, {TopLevel(0x1a, {0, 0, 500, 500}, 10)}), withBox});
    const BoxPlaces places = MessageBoxPlacesOf(box, 1920, 1080);
    ASSERT_EQ(places.buttons.size(), 2u);
    for (const BoxButtonPlace& button : places.buttons) {
        const POINT at = Middle(button.rect);
        const std::vector<Delivery> sent = Route(Mouse(ViewerEvent::Type::Down, at.x, at.y), view);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].slot, 2u);
        ASSERT_TRUE(As<AnswerBoxRequest>(sent[0]));
        // Compared with the answer stored beside the button's place, so the test holds whichever
        // button comes first.
        EXPECT_EQ(As<AnswerBoxRequest>(sent[0])->answer, button.answer);
    }
    EXPECT_TRUE(Route(Mouse(ViewerEvent::Type::Down, 100, 100), view).empty())
        << "a window behind the box";
}

TEST_F(ViewerInputTest, APressOnATrayIconClicksIt) {
    // Both icons have the same owner and differ in their id, 0 and 7, so the click must carry the
    // id to name the right one.
    ProcessView withIcons = Process(1, {TopLevel(0x1a, {0, 0, 500, 500}, 10)});
    withIcons.tray = {TrayIcon{HandleFromValue(0x1010010), 0, 0, nullptr, u"루메노넷"},
                      TrayIcon{HandleFromValue(0x1010010), 7, 0, nullptr, u"둘째"}};
    const DesktopView view({withIcons});
    const ViewerScreen screen;
    // The cells depend on the number of icons, so the count passed must be the two of the view;
    // cells[1] then belongs to the icon with id 7.
    const std::vector<RECT> cells = TrayIconCells(screen.taskbar, screen.edge, 2);
    for (bool right : {false, true}) {
        const POINT at = Middle(cells[1]);
        const std::vector<Delivery> sent =
            Route(Mouse(ViewerEvent::Type::Down, at.x, at.y, right), view);
        // The order matters: the move comes first, so the process already has the pointer at the
        // icon when it handles the click and asks where to open its menu.
        ASSERT_EQ(sent.size(), 2u);
        ASSERT_TRUE(As<PointerRequest>(sent[0]));
        EXPECT_EQ(As<PointerRequest>(sent[0])->action, PointerAction::Move);
        EXPECT_EQ(As<PointerRequest>(sent[0])->at.x, at.x) << "the menu opens at the icon";
        const TrayClickRequest* click = As<TrayClickRequest>(sent[1]);
        ASSERT_TRUE(click);
        EXPECT_EQ(click->owner, 0x1010010u);
        EXPECT_EQ(click->id, 7u);
        EXPECT_EQ(click->how, right ? TrayClickKind::Right : TrayClickKind::Left);
    }
    // The taskbar beside the icons holds nothing to click.
    EXPECT_TRUE(Route(Mouse(ViewerEvent::Type::Down, 300, 1060), view).empty());
}

}  // namespace
}  // namespace lumeno::win32
