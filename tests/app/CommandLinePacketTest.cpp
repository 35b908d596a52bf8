// The command packet made from the program's command line, in the Windows form
// GetCommandLineW gives it.
#include <gtest/gtest.h>

#include <string>

#include "app/CommandLinePacket.h"

namespace {

// One command line with the expected return value and the packet text expected afterwards, which
// is checked for refused lines too.
struct LineCase {
    const char* name;
    std::u16string line;
    bool accepted;
    std::u16string packet;
};

// googletest finds this by argument lookup and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CommandLinePacketTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLinePacketTest, FillsTheCommandPacket) {
    PacketText packet(0);
    EXPECT_EQ(FillCommandPacket(GetParam().line, packet), GetParam().accepted);
    EXPECT_EQ(packet.GetText(), GetParam().packet);
}

// The text of an untouched packet. Accepted lines without an argument and refused lines both leave
// it, so only the return value tells them apart.
const std::u16string kEmpty = u"<PKT><GBN>0</GBN></PKT>";

// One character after ".exe" is dropped, normally the closing quote or a blank, then blanks are
// skipped and the token runs to the next blank. In "Z:\a.exe.d\Lumeno.exe" the dropped character
// is the dot, which leaves d\Lumeno.exe and its quote.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLinePacketTest,
    ::testing::Values(
        LineCase{"NoArgument", u"\"Z:\\opt\\lumeno\\Lumeno.exe\"", true, kEmpty},
        LineCase{"TwoArguments", u"\"Z:\\opt\\lumeno\\Lumeno.exe\" chat?seq=7 second", true,
                 u"<PKT><GBN>9000</GBN><CMD>51</CMD><URI>chat?seq=7</URI></PKT>"},
        LineCase{"BlanksBeforeTheArgument", u"\"Z:\\Lumeno.exe\"    tt", true,
                 u"<PKT><GBN>9000</GBN><CMD>51</CMD><URI>tt</URI></PKT>"},
        LineCase{"OnlyBlanksAfterThePath", u"\"Z:\\Lumeno.exe\"   ", true, kEmpty},
        LineCase{"UnquotedPath", u"Z:\\Lumeno.exe tt", true,
                 u"<PKT><GBN>9000</GBN><CMD>51</CMD><URI>tt</URI></PKT>"},
        // The token is taken after the first ".exe", here inside a folder's name.
        LineCase{"ExeInsideAFolderName", u"\"Z:\\a.exe.d\\Lumeno.exe\" tt", true,
                 u"<PKT><GBN>9000</GBN><CMD>51</CMD><URI>d\\Lumeno.exe\"</URI></PKT>"},
        LineCase{"PathEndingInExe", u"Z:\\Lumeno.exe", true, kEmpty},
        LineCase{"NoExe", u"\"Z:\\opt\\lumeno\\Lumeno\" tt", false, kEmpty},
        LineCase{"ExeInAnotherCase", u"\"Z:\\LUMENO.EXE\" tt", false, kEmpty},
        LineCase{"Empty", u"", true, kEmpty}),
    [](const auto& info) { return info.param.name; });

}  // namespace
