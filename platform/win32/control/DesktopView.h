// The desktop of a session as one screen, for the control tool. Each process keeps its own
// emulated desktop (screen, mouse, z-order); this view puts their windows together:
//
// - Z-order: each process's top-level windows keep their own order, and the processes'
//   lists are merged by what is in front: the topmost band before the others, then the
//   window raised last (to the front of its band), on the system-wide monotonic clock;
//   equal times go to the lower slot.
// - A screen point belongs to the first visible, not minimised top-level window in that
//   order whose rectangle (and region, if it has one) holds it, and so to its process.
//
// Thread: a value type.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "win32/session/DesktopProtocol.h"

namespace lumeno::win32 {

// A window in the view; it points into the view and is valid as long as the view.
struct PlacedWindow {
    const ProcessView* process;
    const WindowInfo* window;
    int z;  // place of its top-level window in the merged order, front first
};

class DesktopView {
public:
    explicit DesktopView(std::vector<ProcessView> processes, std::vector<unsigned> silent = {});
    // Asks every process of the sockets folder to describe itself, all at once, waiting
    // `timeout` at most in all; one that takes no connection, does not answer in time or
    // answers what does not decode is left out (and named by Silent). A slot nobody holds
    // any more is no process.
    static DesktopView Gather(const std::string& folder, std::chrono::milliseconds timeout);

    const std::vector<ProcessView>& processes() const { return processes_; }
    // The slots of the processes that were asked and did not answer.
    const std::vector<unsigned>& Silent() const { return silent_; }
    // Top-level windows in the merged z-order, each followed by its children.
    std::vector<PlacedWindow> Windows() const;
    std::optional<PlacedWindow> TopLevelAt(POINT screen) const;
    std::optional<PlacedWindow> Window(HWND handle) const;

private:
    std::vector<ProcessView> processes_;
    std::vector<unsigned> silent_;
};

}  // namespace lumeno::win32
