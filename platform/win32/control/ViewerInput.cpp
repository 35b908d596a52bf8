/*
 * Turns one viewer event and the current view of the desktop into deliveries, each a request for
 * the process in one slot. Route first drops a mouse owner that has left the view, then handles
 * the event by its type; a button press goes through Press, which tries message boxes, menus, tray
 * icons and finally the window at the point. A press leaves state that later events read: who
 * holds the mouse, who gets the keys, and whether the release is to be swallowed. Events must
 * therefore be routed in the order they happened.
 */
#include "win32/control/ViewerInput.h"

#include "win32/kernel32/Utf8Convert.h"
#include "win32/win32u/DesktopComposer.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

// The right and bottom edges lie outside: a rectangle from 0 to 10 holds 0 to 9, so two that touch
// never both claim a point.
bool Holds(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

PointerRequest Pointer(PointerAction action, const ViewerEvent& event) {
    PointerRequest request;
    request.action = action;
    request.button = event.right ? ClickButton::Right : ClickButton::Left;
    request.at = POINT{event.x, event.y};
    request.wheelDelta = event.delta;
    return request;
}

}  // namespace

// Slots are remembered from one event to the next while the view is new at each call, so a
// remembered slot is checked here before it is used.
bool ViewerInput::Serves(const DesktopView& view, unsigned slot) {
    for (const ProcessView& process : view.processes()) {
        if (process.slot == slot) return true;
    }
    return false;
}

std::vector<Delivery> ViewerInput::Route(const ViewerEvent& event, const DesktopView& view) {
    const POINT at{event.x, event.y};
    // Without this, a drag whose process has gone would keep sending moves to its slot; once
    // reset, moves go by the point again.
    if (mouseOwner_ && !Serves(view, *mouseOwner_)) mouseOwner_.reset();
    switch (event.type) {
        case ViewerEvent::Type::Down:
            return Press(event, view);
        case ViewerEvent::Type::Up: {
            // Owner and flag are both cleared before any return, so the release ends the press
            // whichever way that press went.
            const std::optional<unsigned> owner = mouseOwner_;
            mouseOwner_.reset();
            const bool taken = pressTaken_;
            pressTaken_ = false;
            // No release without a matching Press request: a box, menu or icon took the press, or
            // it landed on no window.
            if (taken || !owner) return {};
            return {Delivery{*owner, Pointer(PointerAction::Release, event)}};
        }
        case ViewerEvent::Type::Move:
        case ViewerEvent::Type::Wheel: {
            const PointerAction action =
                event.type == ViewerEvent::Type::Move ? PointerAction::Move : PointerAction::Wheel;
            // Comes before the box, menu and window checks, so a drag still reaches its process
            // outside the window, and also when a box opens halfway through.
            if (mouseOwner_) return {Delivery{*mouseOwner_, Pointer(action, event)}};
            // An open box or menu is modal: the mouse only points at it.
            for (const ProcessView& process : view.processes()) {
                // A box or menu of one process holds back these events for all of them.
                if (!process.boxes.empty() || !process.menus.empty()) return {};
            }
            const std::optional<PlacedWindow> target = view.TopLevelAt(at);
            if (!target) return {};
            return {Delivery{target->process->slot, Pointer(action, event)}};
        }
        case ViewerEvent::Type::KeyDown:
        case ViewerEvent::Type::KeyUp:
        case ViewerEvent::Type::Text: {
            const std::optional<unsigned> slot = KeyboardSlot(view);
            if (!slot) return {};
            KeyRequest request;
            if (event.type == ViewerEvent::Type::Text) {
                request.action = KeyAction::Type;
                request.text = Utf16FromUtf8(event.text);
                // The limit is checked on the converted text, not on the UTF-8 bytes: "é" is two
                // bytes but one UTF-16 unit. Text that is too long is dropped whole, not cut.
                if (request.text.size() > kMaxTypedText) return {};
            } else {
                request.action =
                    event.type == ViewerEvent::Type::KeyDown ? KeyAction::Down : KeyAction::Up;
                request.virtualKey = event.key;
            }
            return {Delivery{*slot, std::move(request)}};
        }
    }
    // Each case above returns; only a value outside the enumeration gets here.
    return {};
}

std::vector<Delivery> ViewerInput::Press(const ViewerEvent& event, const DesktopView& view) {
    const POINT at{event.x, event.y};
    // Set first, so that every early return below leaves the release swallowed; only a press that
    // gets as far as the windows clears it again.
    pressTaken_ = true;
    mouseOwner_.reset();
    for (const ProcessView& process : view.processes()) {
        // This loop only finds out whether any box is open; OnMessageBox picks the one in front. A
        // press beside its buttons ends here and reaches no menu, icon or window.
        if (!process.boxes.empty()) {
            if (std::optional<Delivery> answer = OnMessageBox(at, view)) return {*answer};
            return {};
        }
    }
    for (const ProcessView& process : view.processes()) {
        if (!process.menus.empty()) {
            if (std::optional<Delivery> choice = OnMenu(at, view)) return {*choice};
            return {};
        }
    }
    if (std::optional<Delivery> icon = OnTray(at, event.right, view)) {
        // The cursor is on the icon when it is clicked: the icon's menu opens there.
        return {Delivery{icon->slot, Pointer(PointerAction::Move, event)}, *icon};
    }
    // From here the press belongs to the windows. On the bare desktop nobody becomes the mouse
    // owner, so the release goes nowhere, while the keyboard stays with the process that had it.
    pressTaken_ = false;
    const std::optional<PlacedWindow> target = view.TopLevelAt(at);
    if (!target) return {};
    mouseOwner_ = target->process->slot;
    keyboardOwner_ = target->process->slot;
    return {Delivery{*mouseOwner_, Pointer(PointerAction::Press, event)}};
}

std::optional<Delivery> ViewerInput::OnMessageBox(POINT at, const DesktopView& view) const {
    // The box drawn last lies in front: the innermost of the last process that has one.
    for (auto process = view.processes().rbegin(); process != view.processes().rend(); ++process) {
        if (process->boxes.empty()) continue;
        // The places are worked out from the screen's size, so screen_ must match the picture that
        // the event's coordinates refer to.
        const BoxPlaces places =
            MessageBoxPlacesOf(process->boxes.back(), screen_.width, screen_.height);
        for (const BoxButtonPlace& button : places.buttons) {
            if (Holds(button.rect, at))
                return Delivery{process->slot, AnswerBoxRequest{button.answer}};
        }
        // Only the front box counts: the search stops here even if a box behind it has a button at
        // this point.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Delivery> ViewerInput::OnMenu(POINT at, const DesktopView& view) const {
    for (auto process = view.processes().rbegin(); process != view.processes().rend(); ++process) {
        if (process->menus.empty()) continue;
        const MenuPlaces places =
            MenuPlacesOf(process->menus.back(), screen_.width, screen_.height);
        // Id 0 is the dismissal, sent to the process whose menu is in front.
        if (!Holds(places.box, at)) return Delivery{process->slot, ChooseMenuRequest{0}};
        for (const MenuItemPlace& item : places.items) {
            if (item.enabled && Holds(item.rect, at)) {
                return Delivery{process->slot,
                                ChooseMenuRequest{static_cast<std::uint32_t>(item.id)}};
            }
        }
        // On a disabled item, or inside the box but on no item, neither a choice nor a dismissal
        // is sent.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Delivery> ViewerInput::OnTray(POINT at, bool right, const DesktopView& view) const {
    if (!Holds(screen_.taskbar, at)) return std::nullopt;
    // The picture's tray is the icons of the process whose backdrop it shows: the first with
    // icons.
    for (const ProcessView& process : view.processes()) {
        if (process.tray.empty()) continue;
        const std::vector<RECT> cells =
            TrayIconCells(screen_.taskbar, screen_.edge, static_cast<int>(process.tray.size()));
        // Cells and icons are paired by index; the double bound keeps both accesses in range if
        // there are fewer cells than icons.
        for (std::size_t i = 0; i < cells.size() && i < process.tray.size(); ++i) {
            if (!Holds(cells[i], at)) continue;
            TrayClickRequest request;
            request.owner = HandleValue(process.tray[i].owner);
            request.id = process.tray[i].id;
            request.how = right ? TrayClickKind::Right : TrayClickKind::Left;
            return Delivery{process.slot, request};
        }
        // Icons of later processes are not tried. A press on the taskbar beside the cells then
        // goes on to the windows in Press.
        return std::nullopt;
    }
    return std::nullopt;
}

// The fallback is not stored: until a press on a window sets an owner that is still served, each
// key event looks again for the first visible window without a parent.
std::optional<unsigned> ViewerInput::KeyboardSlot(const DesktopView& view) const {
    if (keyboardOwner_ && Serves(view, *keyboardOwner_)) return keyboardOwner_;
    for (const PlacedWindow& placed : view.Windows()) {
        if (placed.window->parent == nullptr && placed.window->visible) return placed.process->slot;
    }
    return std::nullopt;
}

}  // namespace lumeno::win32
