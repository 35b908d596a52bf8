#include "win32/winmm/Sound.h"

#include "win32/win32u/ResourceTable.h"
#include "win32/win32u/Recorder.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/WindowClassRegistry.h"

using namespace lumeno::win32;

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
    UserLock lock;
    SoundRecord record;
    record.name = NameFromPointer(sound);
    record.flags = flags;
    record.fromResource = (flags & SND_RESOURCE) == SND_RESOURCE;
    record.found = sound != nullptr && (!record.fromResource ||
                                        ResourceTable::Instance().Find(u"WAVE", sound) != nullptr);
    Recorder::Instance().RecordSound(record);
    if (sound != nullptr && !record.found && (flags & SND_NODEFAULT)) return FALSE;
    return TRUE;
}
