// A class's message map: the messages and commands its objects handle, each with the
// handler to call, chained to the map of the base class.
//
// Every class that handles messages declares
//     static const MessageMap& ClassMessageMap();
//     const MessageMap& GetMessageMap() const override;
// and defines them with a function-local map built from the typed entry helpers of
// afx/MessageHandlers.h (MapMessage, MapCommand, MapCommandRange):
//     const MessageMap& CMyWnd::ClassMessageMap() {
//         static const MessageMap map(&CWnd::ClassMessageMap, {
//             MapMessage<WM_TIMER, &CMyWnd::OnTimer>(),
//             MapCommand<32773, &CMyWnd::OnExit>(),
//         });
//         return map;
//     }
//     const MessageMap& CMyWnd::GetMessageMap() const { return ClassMessageMap(); }
// Lookups search the class's own entries in order, then its base's map, and so on; the
// first match wins, so a class overrides what its base maps.
//
// Thread: a map is built once, on first use (thread-safe static), and read-only after.
#pragma once

#include <initializer_list>
#include <vector>

#include "win32/WinTypes.h"

class CCmdTarget;

struct MessageMapEntry {
    // Calls the handler on `target`, whose dynamic type is the entry's class or derived
    // from it. Commands pass the command identifier in wParam and 0 in lParam.
    using Call = LRESULT (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);

    UINT message;  // the window message; 0x0111 (WM_COMMAND) for command entries
    UINT code;     // command entries: the notification code (CN_COMMAND)
    UINT firstId;  // command entries: the identifiers handled, firstId..lastId inclusive
    UINT lastId;
    bool isCommand;
    Call call;
};

class MessageMap {
public:
    using BaseMap = const MessageMap& (*)();

    // `base` is the base class's ClassMessageMap, null only for the root class.
    MessageMap(BaseMap base, std::initializer_list<MessageMapEntry> entries);

    // The entry handling `message` (not WM_COMMAND commands), or null.
    const MessageMapEntry* FindMessage(UINT message) const;
    // The entry handling command `id` with notification `code`, or null.
    const MessageMapEntry* FindCommand(UINT code, UINT id) const;

private:
    BaseMap base_;
    std::vector<MessageMapEntry> entries_;
};
