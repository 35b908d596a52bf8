/*
 * Holds one GDI handle per object and deletes it on destruction, while temporary wrappers share a
 * static list and are detached before they are dropped.
 */
#include "afx/CGdiObject.h"

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (hObject == nullptr || m_hObject != nullptr) return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr) return FALSE;
    // Detach empties the object first, so a later call or the destructor finds null and does not
    // delete twice.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const {
    return ::GetObjectW(m_hObject, nCount, lpObject);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return Temporary<CGdiObject>(hObject); }

std::vector<std::unique_ptr<CGdiObject>>& CGdiObject::Temporaries() {
    static auto* temporaries = new std::vector<std::unique_ptr<CGdiObject>>;
    return *temporaries;
}

void CGdiObject::DeleteTempMap() {
    // Without Detach, clear() would delete handles the wrappers only borrow.
    for (auto& wrapper : Temporaries()) wrapper->Detach();
    Temporaries().clear();
}
