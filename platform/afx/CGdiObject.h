// The class library's wrappers of GDI objects. An object owns the handle it holds: its
// destructor (and DeleteObject) delete it, unless it was detached. FromHandle gives a
// temporary wrapper of a handle, which does not own it and is valid until the
// application's next idle time (CWinApp::OnIdle → DeleteTempMap).
//
// Thread: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "win32/Windows.h"

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int nCount, LPVOID lpObject) const;

    static CGdiObject* FromHandle(HGDIOBJ hObject);
    static void DeleteTempMap();

protected:
    // A temporary wrapper of class T for `handle` (null for null).
    template <class T>
    static T* Temporary(HGDIOBJ handle) {
        if (handle == nullptr) return nullptr;
        auto wrapper = std::make_unique<T>();
        wrapper->m_hObject = handle;
        T* out = wrapper.get();
        Temporaries().push_back(std::move(wrapper));
        return out;
    }

private:
    static std::vector<std::unique_ptr<CGdiObject>>& Temporaries();
};
