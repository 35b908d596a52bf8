// A sound in the RIFF "WAVE" format, as WAVE resources and .wav files hold it: its PCM
// format and its samples.
//
// Parse takes any bytes: a "RIFF" header of kind "WAVE", then chunks (four-letter id,
// little-endian 32-bit size, data padded to an even length) in any order, of which "fmt "
// and "data" are used and every other is skipped. The format is integer PCM (tag 1, or the
// extensible tag 0xFFFE with the PCM sub-format) of 1 to 32 channels, 1 to 384000 frames a
// second and 8, 16, 24 or 32 bits a sample, whose block size is channels × bits / 8. A
// size reaching past the end (as streaming writers leave it) is cut at the end; the
// samples are cut to whole frames. Anything else is no sound.
//
// Thread: a value type.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumeno::win32 {

class WaveFile {
public:
    static constexpr std::uint32_t kMaxChannels = 32;
    static constexpr std::uint32_t kMaxFramesPerSecond = 384000;

    static std::optional<WaveFile> Parse(std::span<const std::uint8_t> bytes);

    std::uint16_t Channels() const { return channels_; }
    std::uint32_t FramesPerSecond() const { return framesPerSecond_; }
    std::uint16_t BitsPerSample() const { return bitsPerSample_; }
    std::uint32_t BytesPerFrame() const { return std::uint32_t{channels_} * bitsPerSample_ / 8; }
    // Little-endian samples, channels interleaved; unsigned at 8 bits, signed above.
    const std::vector<std::uint8_t>& Samples() const { return samples_; }

private:
    std::uint16_t channels_ = 0;
    std::uint32_t framesPerSecond_ = 0;
    std::uint16_t bitsPerSample_ = 0;
    std::vector<std::uint8_t> samples_;
};

}  // namespace lumeno::win32
