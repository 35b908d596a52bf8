// The machine's sound output, through PulseAudio's simple API (the sound server of the
// desktop; PipeWire serves the same protocol). One output thread of the layer plays one
// sound at a time; a new sound replaces the one playing or waiting, as an asynchronous
// PlaySound does on Windows. Where no sound server runs, the thread's connection fails
// and the sound is dropped: callers never wait for the output and never see it fail.
//
// Thread: Play from any thread; it only hands the sound over. The output thread lives
// until the process ends.
#pragma once

#include "win32/winmm/WaveFile.h"

namespace lumeno::win32 {

class SoundOutput {
public:
    // Hands `sound` to the output thread (started by the first call) and returns at once.
    static void Play(WaveFile sound);

    // The hand-over between callers and the output thread.
    struct State;

private:
    static State& Shared();
};

}  // namespace lumeno::win32
