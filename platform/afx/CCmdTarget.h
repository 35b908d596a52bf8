// The root of every object that handles commands: its message map and command routing.
//
// Thread: objects are used on the UI thread only.
#pragma once

#include "afx/MessageMap.h"
#include "win32/WinTypes.h"

class CCmdTarget;

// Filled by OnCmdMsg instead of calling the handler, to find out who would handle a command.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Offers command `id` with notification `code` to this object's message map. With
    // `handlerInfo` it only reports the object that handles it. `extra` is not used.
    // Returns whether a handler was found. Routing classes override it to offer the
    // command to other objects too.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    static const MessageMap& ClassMessageMap();
    virtual const MessageMap& GetMessageMap() const;
};
