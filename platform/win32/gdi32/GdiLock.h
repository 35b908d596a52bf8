// The drawing layer's one lock: every GDI object (bitmaps, regions, brushes, pens, fonts,
// device contexts) is guarded by it. Re-entrant on one thread. The window layer may take
// it while it holds its own lock; the drawing layer never takes the window layer's, so
// the order is always window lock, then this one.
//
// Thread: any.
#pragma once

namespace lumeno::win32 {

class GdiLock {
public:
    GdiLock();
    ~GdiLock();
    GdiLock(const GdiLock&) = delete;
    GdiLock& operator=(const GdiLock&) = delete;
};

}  // namespace lumeno::win32
