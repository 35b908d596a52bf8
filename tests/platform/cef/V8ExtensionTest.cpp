/*
 * Runs V8Extension over small script sources and checks which names it picks out of `native
 * function name(` declarations. Each row of the table becomes a test of its own, named by the row
 * and given its source and the names to expect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cef/V8Extension.h"

namespace {

struct SourceCase {
    const char* name;
    const char* code;
    // In source order; empty when no declaration is complete, as in `native function a`, which
    // lacks its parenthesis.
    std::vector<std::u16string> natives;
};

class NativeFunctions : public ::testing::TestWithParam<SourceCase> {};

TEST_P(NativeFunctions, AreFoundAsTheScriptEngineDeclaresThem) {
    lumeno::cef::V8Extension extension{"v8/x", GetParam().code, nullptr};
    EXPECT_EQ(extension.NativeFunctions(), GetParam().natives);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NativeFunctions,
    ::testing::Values(
        SourceCase{"Bridge",
                   "var V;(function() {\tV.jsPacket = function(s, c) {\t\tnative function "
                   "jsPacket();\t\treturn jsPacket(s, c);\t};})();",
                   {u"jsPacket"}},
        SourceCase{"Several", "native function a(); native  function\tb_2 ();", {u"a", u"b_2"}},
        SourceCase{"NoneDeclared", "function jsPacket() {}", {}},
        SourceCase{"PartOfAnotherWord", "xnative function a();", {}},
        SourceCase{"MissingName", "native function ();", {}},
        SourceCase{"MissingParenthesis", "native function a", {}},
        SourceCase{"CutShort", "native function", {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
