#include "controller/CMyMutex.h"

CMyMutex::CMyMutex() { m_hObject = CreateMutexW(nullptr, FALSE, nullptr); }

CMyMutex::~CMyMutex() {
    if (m_hObject == nullptr) return;
    ReleaseMutex(m_hObject);
    CloseHandle(m_hObject);
    m_hObject = nullptr;
}

BOOL CMyMutex::Unlock() { return ReleaseMutex(m_hObject); }
