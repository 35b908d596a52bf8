// The class library's visual manager: the object that draws the class library's own
// controls (menus, caption bars) in one look. At most one is active: making one makes it
// the active one, and destroying the active one leaves none. The program owns the object
// it makes.
//
// Thread: the UI thread.
#pragma once

class CMFCVisualManager {
public:
    CMFCVisualManager();
    virtual ~CMFCVisualManager();
    CMFCVisualManager(const CMFCVisualManager&) = delete;
    CMFCVisualManager& operator=(const CMFCVisualManager&) = delete;

    // The active visual manager, or null when none was made.
    static CMFCVisualManager* GetInstance();
};
