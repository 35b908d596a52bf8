// What the desktop records for tests instead of (or before) doing it: sounds played,
// shell executions, cursor changes, drag-and-drop revocations and window flashes.
//
// Thread: guarded by the UserLock.
#pragma once

#include <string>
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

class Recorder {
public:
    static Recorder& Instance();

    void RecordSound(SoundRecord r) { sounds.push_back(std::move(r)); }
    void RecordShellExecute(ShellExecuteRecord r) { shellExecutes.push_back(std::move(r)); }
    void RecordCursor(HCURSOR c) { cursors.push_back(c); }
    void RecordRevokeDragDrop(HWND h) { revokedDragDrop.push_back(h); }
    void RecordFlash(HWND h, bool invert) { flashes.push_back({h, invert}); }
    void Clear();

    std::vector<SoundRecord> sounds;
    std::vector<ShellExecuteRecord> shellExecutes;
    std::vector<HCURSOR> cursors;
    std::vector<HWND> revokedDragDrop;
    std::vector<FlashRecord> flashes;

private:
    Recorder() = default;
};

}  // namespace lumeno::win32
