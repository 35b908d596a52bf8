/*
 * Puts the windows of several processes into one front-to-back order and answers which window is
 * at a point or has a handle. Gather does the socket work and yields a finished value; the other
 * methods only read what it stored. TopLevelAt and Window walk the list that Windows builds anew
 * on each call, so hit-testing and listing agree on the order.
 */
#include "win32/control/DesktopView.h"

#include <algorithm>
#include <memory>

#include "win32/control/DesktopClient.h"
#include "win32/session/DesktopSlot.h"
#include "win32/session/DesktopSockets.h"

namespace lumeno::win32 {
namespace {

// The right and bottom edges lie outside: a rectangle from 0 to 10 holds 9 but not 10, so two
// windows side by side never both claim a point.
bool Holds(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Region rectangles count from the window's top-left corner, so with the window's left at 100 a
// screen x of 130 is tested as 30. A window whose region has no rectangles holds no point.
bool HoldsPoint(const WindowInfo& w, POINT p) {
    if (!Holds(w.rect, p)) return false;
    if (!w.hasRegion) return true;
    const POINT inWindow{p.x - w.rect.left, p.y - w.rect.top};
    for (const RECT& r : w.region) {
        if (Holds(r, inWindow)) return true;
    }
    return false;
}

// Whether `a` lies in front of `b` (top-level windows of two processes).
bool InFront(const WindowInfo& a, const WindowInfo& b) {
    if (a.topmost != b.topmost) return a.topmost;
    // Strictly greater, so equal times give false both ways round and the merge in Windows keeps
    // the process it met first.
    return a.raisedAt > b.raisedAt;
}

}  // namespace

DesktopView::DesktopView(std::vector<ProcessView> processes, std::vector<unsigned> silent)
    : processes_(std::move(processes)), silent_(std::move(silent)) {}

DesktopView DesktopView::Gather(const std::string& folder, std::chrono::milliseconds timeout) {
    // Every process is asked before any answer is awaited, so that processes that do not
    // answer cost one timeout together, not one each.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::unique_ptr<DesktopClient>> asked;
    std::vector<unsigned> silent;
    for (unsigned slot : DesktopSockets::Slots(folder)) {
        std::unique_ptr<DesktopClient> client = DesktopClient::Connect(folder, slot);
        if (client && client->Start(DescribeRequest{}, deadline)) {
            asked.push_back(std::move(client));
        } else if (DesktopSlot::IsHeld(folder, slot)) {
            silent.push_back(slot);  // there, but it takes no connection or request
        }
    }
    std::vector<ProcessView> views;
    for (const std::unique_ptr<DesktopClient>& client : asked) {
        const std::optional<DesktopReply> reply = client->Finish(deadline);
        std::optional<ProcessView> view;
        if (reply && reply->status == ReplyStatus::Ok) view = DecodeProcessView(reply->payload);
        if (view) {
            views.push_back(std::move(*view));
        } else {
            silent.push_back(client->slot());
        }
    }
    // Failures to connect were added before failures to answer: slot 5 from the first loop and
    // slot 2 from the second arrive as 5, 2.
    std::sort(silent.begin(), silent.end());
    return DesktopView(std::move(views), std::move(silent));
}

std::vector<PlacedWindow> DesktopView::Windows() const {
    // Each process's windows are in its own z-order, a top-level window followed by its
    // children: merge the runs of top-level windows.
    std::vector<std::size_t> next(processes_.size(), 0);
    // Only the heads of the lists are compared. With windows raised at 9 and 4 in one process and
    // at 7 in another, all in the same band, the result is 9, 7, 4 with z 0, 1, 2.
    std::vector<PlacedWindow> out;
    for (int z = 0;; ++z) {
        std::optional<std::size_t> front;
        for (std::size_t p = 0; p < processes_.size(); ++p) {
            if (next[p] >= processes_[p].windows.size()) continue;
            if (!front ||
                InFront(processes_[p].windows[next[p]], processes_[*front].windows[next[*front]]))
                front = p;
        }
        if (!front) return out;
        const auto& windows = processes_[*front].windows;
        std::size_t& i = next[*front];
        // The body runs before the parent test, so each round takes at least one entry and the
        // outer loop ends. Children get the z of their top-level window.
        do {
            out.push_back(PlacedWindow{&processes_[*front], &windows[i], z});
            ++i;
        } while (i < windows.size() && windows[i].parent != nullptr);
    }
}

std::optional<PlacedWindow> DesktopView::TopLevelAt(POINT screen) const {
    for (const PlacedWindow& placed : Windows()) {
        const WindowInfo& w = *placed.window;
        if (w.parent == nullptr && w.visible && !w.minimized && HoldsPoint(w, screen))
            return placed;
    }
    return std::nullopt;
}

std::optional<PlacedWindow> DesktopView::Window(HWND handle) const {
    for (const PlacedWindow& placed : Windows()) {
        if (placed.window->handle == handle) return placed;
    }
    return std::nullopt;
}

}  // namespace lumeno::win32
