// An unnamed mutex, made without an owner: the lock of one structure of this process.
// Lock: WaitForSingleObject(m_hObject, INFINITE); a thread that owns it may lock again.
//
// Thread: any. The destructor gives the mutex back and closes it.
#pragma once

#include "controller/CMySemaphore.h"

class CMyMutex : public CMySemaphore {
public:
    CMyMutex();
    ~CMyMutex() override;

    BOOL Unlock() override;
};
