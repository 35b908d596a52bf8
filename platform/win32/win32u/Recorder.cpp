/*
 * Hands out the one shared recorder and empties its lists.
 */
#include "win32/win32u/Recorder.h"

namespace lumeno::win32 {

Recorder& Recorder::Instance() {
    // Never deleted, so it stays usable during static destruction.
    static Recorder* recorder = new Recorder;
    return *recorder;
}

void Recorder::Clear() {
    forgottenSounds = 0;
    sounds.clear();
    shellExecutes.clear();
    cursors.clear();
    revokedDragDrop.clear();
    flashes.clear();
}

}  // namespace lumeno::win32
