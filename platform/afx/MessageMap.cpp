/*
 * Finds the entry for a message or a command by walking from the given map towards the root class.
 * A base's map is reached by calling the stored function, so it is built only once a search or
 * another caller first needs it.
 */
#include "afx/MessageMap.h"

MessageMap::MessageMap(BaseMap base, std::initializer_list<MessageMapEntry> entries)
    : base_(base), entries_(entries) {}

const MessageMapEntry* MessageMap::FindMessage(UINT message) const {
    for (const MessageMap* map = this; map != nullptr;
         map = map->base_ != nullptr ? &map->base_() : nullptr) {
        for (const MessageMapEntry& entry : map->entries_) {
            if (!entry.isCommand && entry.message == message) return &entry;
        }
    }
    return nullptr;
}

const MessageMapEntry* MessageMap::FindCommand(UINT code, UINT id) const {
    for (const MessageMap* map = this; map != nullptr;
         map = map->base_ != nullptr ? &map->base_() : nullptr) {
        for (const MessageMapEntry& entry : map->entries_) {
            // Both ends count: an entry for 100..102 takes id 102 but not 103, and a single
            // command has equal ends.
            if (entry.isCommand && entry.code == code && entry.firstId <= id &&
                id <= entry.lastId) {
                return &entry;
            }
        }
    }
    return nullptr;
}
