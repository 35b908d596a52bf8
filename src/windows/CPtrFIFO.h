// A chat view's incoming packet queue: a pointer list (block size 10) with its own lock.
// Every user holds the lock for each single step — adding at the tail, taking from the
// head — so code on other threads may append while the view's tick takes records out:
//
//     queue.Lock(); queue.AddTail(new PacketText(text)); queue.Unlock();
//
// The queue owns the PacketText records in it; whoever takes one out owns it. The list
// itself deletes nothing: the view empties it when it is destroyed (DeleteAll).
//
// Thread: any, under the lock. The lock is recursive, as a critical section is.
#pragma once

#include <mutex>

#include "afx/Afx.h"

class CPtrFIFO : public CPtrList {
public:
    CPtrFIFO() : CPtrList(10) {}

    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }

private:
    std::recursive_mutex m_lock;
};
