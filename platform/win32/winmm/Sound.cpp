/*
 * Records each PlaySoundW call while holding the UserLock, then hands an asynchronous WAVE
 * resource that parses to SoundOutput once the lock is released.
 */
#include "win32/winmm/Sound.h"

#include <optional>

#include "win32/win32u/Recorder.h"
#include "win32/win32u/ResourceTable.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/WindowClassRegistry.h"
#include "win32/winmm/SoundOutput.h"

using namespace lumeno::win32;

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
    std::optional<WaveFile> wave;
    SoundRecord record;
    {
        UserLock lock;
        record.name = NameFromPointer(sound);
        record.flags = flags;
        // SND_RESOURCE has two bits and shares 0x4 with SND_MEMORY, so testing for a nonzero
        // result would take a memory sound for a resource.
        record.fromResource = (flags & SND_RESOURCE) == SND_RESOURCE;
        const ResourceEntry* resource = sound != nullptr && record.fromResource
                                            ? ResourceTable::Instance().Find(u"WAVE", sound)
                                            : nullptr;
        // Only resources are looked up; another non-null sound counts as found.
        record.found = sound != nullptr && (!record.fromResource || resource != nullptr);
        if (resource != nullptr && (flags & SND_ASYNC) != 0)
            wave = WaveFile::Parse(resource->bytes);
        Recorder::Instance().RecordSound(record);
    }
    // Parse copied the samples, so the resource bytes are no longer needed outside the lock.
    if (wave) SoundOutput::Play(std::move(*wave));
    if (sound != nullptr && !record.found && (flags & SND_NODEFAULT)) return FALSE;
    return TRUE;
}
