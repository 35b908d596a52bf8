// WAVE resources and files: any bytes give a sound of a format the output takes, whose
// samples are whole frames taken from the input, or no sound.
#include <cstddef>
#include <cstdint>
#include <span>

#include "win32/winmm/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using lumeno::win32::WaveFile;
    const auto wave = WaveFile::Parse(std::span<const std::uint8_t>(data, size));
    if (!wave) return 0;
    const unsigned bits = wave->BitsPerSample();
    if (wave->Channels() < 1 || wave->Channels() > WaveFile::kMaxChannels ||
        wave->FramesPerSecond() < 1 || wave->FramesPerSecond() > WaveFile::kMaxFramesPerSecond ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        wave->Samples().size() % wave->BytesPerFrame() != 0 || wave->Samples().size() > size) {
        __builtin_trap();
    }
    return 0;
}
