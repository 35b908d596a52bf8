/*
 * Builds command lines from argv-style arrays and from single appends, then compares the switches
 * read back with what was put in. The table cases run through one parameterised test that parses
 * the arguments and takes the whole switch map at once, so a switch too many fails as surely as
 * one missing. The last test changes one line step by step, and each check there depends on the
 * appends before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cef/CefCommandLine.h"

namespace {

struct SwitchCase {
    const char* name;
    std::vector<const char*> args;
    CefCommandLine::SwitchMap switches;
};

class CommandLineParse : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(CommandLineParse, KeepsSwitchesOnly) {
    auto args = GetParam().args;
    // The parse takes argv form, where the first entry is the program. {"-lang=ko"} goes in as two
    // entries and leaves only lang in the map.
    args.insert(args.begin(), "prog");
    auto line = CefCommandLine::CreateCommandLine();
    line->InitFromArgv(static_cast<int>(args.size()), args.data());
    CefCommandLine::SwitchMap switches;
    line->GetSwitches(switches);
    EXPECT_EQ(switches, GetParam().switches);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineParse,
    ::testing::Values(SwitchCase{"ValueAndFlag",
                                 {"--type=renderer", "--flag"},
                                 {{u"type", u"renderer"}, {u"flag", u""}}},
                      SwitchCase{"SingleDash", {"-lang=ko"}, {{u"lang", u"ko"}}},
                      SwitchCase{"ValueHoldsEquals", {"--a=b=c"}, {{u"a", u"b=c"}}},
                      SwitchCase{"LaterValueWins", {"--a=1", "--a=2"}, {{u"a", u"2"}}},
                      SwitchCase{
                          "PlainArgumentsAndEmptyNames", {"file.txt", "-", "--=x", "-="}, {}},
                      SwitchCase{"EndOfSwitches", {"--a", "--", "--b"}, {{u"a", u""}}},
                      SwitchCase{"Utf8Value", {"--title=\xEB\xA3\xA8"}, {{u"title", u"\uB8E8"}}}),
    [](const auto& info) { return info.param.name; });

TEST(CommandLineTest, AppendedSwitchesReplaceEarlierValues) {
    auto line = CefCommandLine::CreateCommandLine();
    line->AppendSwitchWithValue("plugin-policy", "allow");
    EXPECT_EQ(line->GetSwitchValue("plugin-policy"), "allow");
    // The append without a value replaces "allow" with an empty one. An absent switch reads as
    // empty too, so only HasSwitch tells the two apart.
    line->AppendSwitch("plugin-policy");
    EXPECT_TRUE(line->HasSwitch("plugin-policy"));
    EXPECT_TRUE(line->GetSwitchValue("plugin-policy").empty());
    EXPECT_FALSE(line->HasSwitch("disable-gpu"));
    EXPECT_TRUE(line->GetSwitchValue("disable-gpu").empty());
}

}  // namespace
