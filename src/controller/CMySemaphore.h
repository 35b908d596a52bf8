// A synchronisation object held by one handle, which its user locks by waiting on the
// handle without a time-out and unlocks with Unlock. Derived classes make the object and
// give it back in their destructors, clearing the handle.
//
// Thread: any; the object is not copyable.
#pragma once

#include "win32/Windows.h"

class CMySemaphore {
public:
    virtual ~CMySemaphore();
    CMySemaphore(const CMySemaphore&) = delete;
    CMySemaphore& operator=(const CMySemaphore&) = delete;

    virtual BOOL Unlock() = 0;

    // What the user waits on to lock; null when the object could not be made.
    HANDLE m_hObject = nullptr;

protected:
    CMySemaphore() = default;
};
