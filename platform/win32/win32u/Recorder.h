// What the desktop records for tests instead of (or before) doing it: sounds played,
// shell executions, cursor changes, drag-and-drop revocations and window flashes.
//
// Thread: guarded by the UserLock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct SoundRecord {
    std::u16string name;  // file or alias name; "#313" for a resource number
    DWORD flags = 0;
    bool fromResource = false;
    bool found = false;  // the resource or name named a sound
};

struct ShellExecuteRecord {
    HWND hwnd = nullptr;
    std::u16string verb;
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    int show = 0;
    bool extended = false;  // ShellExecuteExW
    DWORD mask = 0;
};

struct FlashRecord {
    HWND hwnd;
    bool invert;
};

// Each list keeps its newest kKept entries, so that a program that runs for days — a sound
// for every alert the service sends, a cursor change whenever the mouse crosses a link —
// does not grow without end.
class Recorder {
public:
    static constexpr std::size_t kKept = 1024;

    static Recorder& Instance();

    void RecordSound(SoundRecord r) {
        if (Keep(sounds, std::move(r))) ++forgottenSounds;
    }
    void RecordShellExecute(ShellExecuteRecord r) { Keep(shellExecutes, std::move(r)); }
    void RecordCursor(HCURSOR c) { Keep(cursors, c); }
    void RecordRevokeDragDrop(HWND h) { Keep(revokedDragDrop, h); }
    void RecordFlash(HWND h, bool invert) { Keep(flashes, FlashRecord{h, invert}); }
    void Clear();

    std::uint64_t forgottenSounds = 0;  // played before the oldest one kept
    std::vector<SoundRecord> sounds;
    std::vector<ShellExecuteRecord> shellExecutes;
    std::vector<HCURSOR> cursors;
    std::vector<HWND> revokedDragDrop;
    std::vector<FlashRecord> flashes;

private:
    Recorder() = default;
    // Appends `item`, first dropping the oldest entry of a full list; whether it dropped one.
    template <class T>
    static bool Keep(std::vector<T>& list, T item) {
        const bool full = list.size() >= kKept;
        if (full) list.erase(list.begin());
        list.push_back(std::move(item));
        return full;
    }
};

}  // namespace lumeno::win32
