// The items of a context menu the engine is about to show, offered to the client's
// context-menu handler to change. An empty model shows no menu at all.
//
// Thread: UI thread.
#pragma once

#include <cstddef>
#include <vector>

#include "cef/CefRefCounted.h"
#include "cef/CefRefPtr.h"
#include "cef/CefString.h"

class CefMenuModel final : public CefRefCounted {
public:
    CefMenuModel() = default;

    bool Clear();
    // Appends a command item.
    bool AddItem(int command_id, const CefString& label);

    std::size_t GetCount() const { return items_.size(); }
    // -1 and the empty text for an index past the end.
    int GetCommandIdAt(std::size_t index) const;
    CefString GetLabelAt(std::size_t index) const;

private:
    struct Item {
        int commandId;
        CefString label;
    };
    std::vector<Item> items_;
};
