/*
 * Looks a command up by code and number in the object's virtual message map, then either calls the
 * handler or just reports this object as its target.
 */
#include "afx/CCmdTarget.h"

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO* handlerInfo) {
    const MessageMapEntry* entry = GetMessageMap().FindCommand(static_cast<UINT>(code), id);
    if (entry == nullptr) return FALSE;
    if (handlerInfo != nullptr) {
        handlerInfo->pTarget = this;
        return TRUE;
    }
    entry->call(*this, id, 0);
    return TRUE;
}

// The root map has no parent and no entries, so a lookup that reaches it finds nothing.
const MessageMap& CCmdTarget::ClassMessageMap() {
    static const MessageMap map(nullptr, {});
    return map;
}

const MessageMap& CCmdTarget::GetMessageMap() const { return ClassMessageMap(); }
