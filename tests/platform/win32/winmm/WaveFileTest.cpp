// WAVE bytes as resources and files hold them: the PCM formats a sound output takes, chunks
// in any order, odd sizes padded, sizes reaching past the end cut, and everything else no
// sound. And PlaySoundW of the alert resource returns at once with no sound server.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win32/Windows.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ResourceTable.h"
#include "win32/winmm/WaveFile.h"

namespace {

using lumeno::win32::WaveFile;
using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, as RIFF files do: 22050 is 0x5622 and becomes 22 56. Bits above the
// sixteenth are dropped.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// The size is passed apart from the data so that a case can claim more than is there. An odd chunk
// gets a padding byte that its size leaves out: three bytes of data make 8 + 3 + 1 = 12 bytes with
// a size of 3.
Bytes Chunk(const char* id, const Bytes& data, std::uint32_t size) {
    Bytes b(id, id + 4);
    Put32(b, size);
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() % 2 == 1) b.push_back(0);
    return b;
}
// The usual form, whose size tells the truth.
Bytes Chunk(const char* id, const Bytes& data) {
    return Chunk(id, data, static_cast<std::uint32_t>(data.size()));
}
// The 16-byte body of a PCM format chunk. With blockAlign left at -1 the frame size is worked out:
// two channels of 24 bits give 6 bytes. A given value is written as it is, and the bytes per
// second follow it, so only the frame size disagrees with the channels and bits.
Bytes Format(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
             int blockAlign = -1) {
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    const unsigned align =
        blockAlign >= 0 ? static_cast<unsigned>(blockAlign) : channels * bits / 8;
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    return b;
}
Bytes Extensible(unsigned channels, std::uint32_t rate, unsigned bits, unsigned subFormat) {
    Bytes b = Format(0xFFFE, channels, rate, bits);
    // The number of bytes that follow this field: 2 + 4 + 2 + 14.
    Put16(b, 22);
    Put16(b, bits);
    Put32(b, 0);
    Put16(b, subFormat);
    // Fills the rest of the 16-byte sub-format. ExtensiblePcm24 expects a sound with this filling,
    // so the parser must decide by the first two bytes alone.
    for (int i = 0; i < 14; ++i) b.push_back(0x10);
    return b;
}
// The size field counts everything after itself, the four letters of WAVE included, but not the
// eight bytes before them. It is a 64-bit parameter so that 0xFFFFFFFF can be passed and still
// differ from the -1 that asks for the true size.
Bytes Riff(const std::vector<Bytes>& chunks, std::int64_t sizeField = -1) {
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b{'R', 'I', 'F', 'F'};
    Put32(b, sizeField >= 0 ? static_cast<std::uint32_t>(sizeField)
                            : static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Six bytes are whole frames in each accepted format that uses them: three of 16-bit mono or 8-bit
// stereo, one of 24-bit stereo, six of 8-bit mono. Nothing is cut unless a case means it.
const Bytes kSix{1, 2, 3, 4, 5, 6};

// The fields after sound have defaults, so a case that is refused gives only its name and bytes.
struct WaveCase {
    const char* name;
    Bytes bytes;
    bool sound;
    unsigned channels = 0;
    std::uint32_t rate = 0;
    unsigned bits = 0;
    Bytes samples = {};
};

class WaveFileTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveFileTest, Parses) {
    const WaveCase& c = GetParam();
    const auto wave = WaveFile::Parse(c.bytes);
    // Must stop the test on a difference, as the checks below read the parsed sound. A case
    // rightly refused has nothing more to check and returns.
    ASSERT_EQ(wave.has_value(), c.sound);
    if (!wave) return;
    EXPECT_EQ(wave->Channels(), c.channels);
    EXPECT_EQ(wave->FramesPerSecond(), c.rate);
    EXPECT_EQ(wave->BitsPerSample(), c.bits);
    EXPECT_EQ(wave->Samples(), c.samples);
}

// The accepted cases come first, with the values they must yield; from NoData on, the cases are
// refused. Several of those change one thing in a good file: 33 channels, a rate of 384001, 12
// bits, or a frame size of 2 where two 16-bit channels need 4.
INSTANTIATE_TEST_SUITE_P(
    Bytes, WaveFileTest,
    ::
        testing::
            Values(
                WaveCase{"Mono16",
                         Riff({Chunk("fmt ", Format(1, 1, 22050, 16)), Chunk("data", kSix)}), true,
                         1, 22050, 16, kSix},
                WaveCase{"Stereo8",
                         Riff({Chunk("fmt ", Format(1, 2, 8000, 8)), Chunk("data", kSix)}), true, 2,
                         8000, 8, kSix},
                WaveCase{"ExtensiblePcm24",
                         Riff({Chunk("fmt ", Extensible(2, 48000, 24, 1)), Chunk("data", kSix)}), true, 2, 48000,
                         24, kSix},
                WaveCase{"ExtensibleFloatIsNoSound",
                         Riff({Chunk("fmt ", Extensible(2, 48000, 32, 3)), Chunk("data", kSix)}),
                         false},
                // Other chunks skipped, an odd one padded; data before fmt.
                WaveCase{
                    "ChunksInAnyOrder",
                    Riff({Chunk("LIST", {'a', 'b', 'c'}), Chunk("data", kSix), Chunk("fmt ", Format(1, 1, 11025, 8))}), true, 1, 11025, 8, kSix},
                // Samples cut to whole frames (three bytes of a 16-bit mono sound: one frame).
                WaveCase{"PartFrameCut",
                         Riff({Chunk("fmt ", Format(1, 1, 22050, 16)), Chunk("data", {9, 8, 7})}),
                         true,
                         1,
                         22050,
                         16,
                         {9, 8}},
                // A streaming writer's sizes: both reach past the end.
                WaveCase{"SizesPastTheEnd",
                         Riff({Chunk("fmt ", Format(1, 1, 22050, 16)), Chunk("data", kSix, 0xFFFFFFFF)}, 0xFFFFFFFF), true, 1, 22050,
                         16, kSix},
                // The RIFF size ends the file before the trailing bytes.
                WaveCase{
                    "RiffSizeEndsIt",
                    [] {
                        Bytes b =
                            Riff({Chunk("fmt ", Format(1, 1, 22050, 16)), Chunk("data", kSix)});
                        // Lowers the RIFF size from 4 + 24 + 14 = 42 to 40 while the data chunk
                        // still claims six bytes. The file then ends at offset 48, and the samples
                        // start at 44, so four bytes or two frames are left. Changing the low byte
                        // is enough because 42 needs no borrow.
                        b[4] -= 2;
                        return b;
                    }(),
                    true,
                    1,
                    22050,
                    16,
                    {1, 2, 3, 4}},
                WaveCase{"EmptyData",
                         Riff({Chunk("fmt ", Format(1, 1, 22050, 16)), Chunk("data", {})}),
                         true,
                         1,
                         22050,
                         16,
                         {}},
                WaveCase{"NoData", Riff({Chunk("fmt ", Format(1, 1, 22050, 16))}), false},
                WaveCase{"NoFormat", Riff({Chunk("data", kSix)}), false},
                WaveCase{"ShortFormat", Riff({Chunk("fmt ", {1, 0, 1, 0}), Chunk("data", kSix)}),
                         false},
                WaveCase{"Compressed",
                         Riff({Chunk("fmt ", Format(2, 1, 22050, 4)), Chunk("data", kSix)}), false},
                WaveCase{"OddBits",
                         Riff({Chunk("fmt ", Format(1, 1, 22050, 12)), Chunk("data", kSix)}),
                         false},
                WaveCase{"NoChannels",
                         Riff({Chunk("fmt ", Format(1, 0, 22050, 16)), Chunk("data", kSix)}),
                         false},
                WaveCase{"TooManyChannels",
                         Riff({Chunk("fmt ", Format(1, 33, 22050, 16)), Chunk("data", kSix)}),
                         false},
                WaveCase{"NoRate", Riff({Chunk("fmt ", Format(1, 1, 0, 16)), Chunk("data", kSix)}),
                         false},
                WaveCase{"RateTooHigh",
                         Riff({Chunk("fmt ", Format(1, 1, 384001, 16)), Chunk("data", kSix)}),
                         false},
                WaveCase{"WrongBlockSize",
                         Riff({Chunk("fmt ", Format(1, 2, 22050, 16, 2)), Chunk("data", kSix)}),
                         false},
                WaveCase{"NotRiff", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
                         false},
                WaveCase{"NotWave", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '},
                         false},
                WaveCase{"Truncated", Bytes{'R', 'I', 'F', 'F', 4, 0}, false},
                WaveCase{"Nothing", Bytes{}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveResourceTest, TheAlertSoundIsASoundAndPlayingItNeverWaits) {
    // The resource compiled into the program (registered by the test's own table here).
    lumeno::win32::ResourceTable::Instance().AddData(
        u"WAVE", 900, Riff({Chunk("fmt ", Format(1, 1, 22050, 16)), Chunk("data", Bytes(44100))}));
    lumeno::win32::DesktopControl desktop;
    // Played twice in a row without waiting: both calls must succeed and both must be recorded,
    // although the first sound would last a second.
    EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(900), nullptr, SND_RESOURCE | SND_ASYNC));
    EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(900), nullptr, SND_RESOURCE | SND_ASYNC))
        << "a second sound replaces the first";
    // Stops the test if the count is wrong, before the first entry is read.
    ASSERT_EQ(desktop.Sounds().size(), 2u);
    EXPECT_TRUE(desktop.Sounds()[0].found);
    desktop.Reset();
}

}  // namespace
