/*
 * Checks the text side of PageScript: finding and rewriting native function declarations in a
 * page's script, and parsing the JSON payloads that come back. Rewritten functions pass their name
 * and arguments to __lumenoNative. Parse tells a native call, a context menu and a title apart by
 * their keys, and gives nothing for any other shape.
 */
#include "cef/chromium/PageScript.h"

#include <gtest/gtest.h>

namespace lumeno::cef::chromium {
namespace {

TEST(PageScript, NativeDeclarationsBecomeCallsThroughTheBinding) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> natives;
        std::string rewritten;
    };
    const std::string call = "function jsPacket(){return __lumenoNative(\"jsPacket\",arguments);}";
    // NativeNames and Rewrite must agree on what counts as a declaration. A match takes in its
    // closing semicolon and leaves the text around it alone: "a;", a tab, the declaration and "b"
    // keep all but the middle. A near miss stays unchanged and yields no name.
    const std::vector<Case> cases = {
        {"plain", "native function jsPacket();", {"jsPacket"}, call},
        {"any spacing", "a;\tnative  function\njsPacket ( ) ;b", {"jsPacket"}, "a;\t" + call + "b"},
        {"two", "native function a();native function b();", {"a", "b"},
         "function a(){return __lumenoNative(\"a\",arguments);}"
         "function b(){return __lumenoNative(\"b\",arguments);}"},
        {"part of a longer word", "xnative function a();", {}, "xnative function a();"},
        {"not a declaration", "native function a(x);", {}, "native function a(x);"},
        {"no name", "native function ();", {}, "native function ();"},
        {"cut short", "native function a(", {}, "native function a("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PageScript::NativeNames(c.source), c.natives);
        EXPECT_EQ(PageScript::Rewrite(c.source), c.rewritten);
    }
}

TEST(PageScript, PayloadsParseOnlyInTheirOwnShape) {
    auto call = PageScript::Parse(R"({"f":"jsPacket","a":["<PKT>",""],"u":"http://h/p"})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->kind, PageScript::Message::Kind::NativeCall);
    EXPECT_EQ(call->function, "jsPacket");
    EXPECT_EQ(call->arguments, (std::vector<std::string>{"<PKT>", ""}));
    EXPECT_EQ(call->frameUrl, "http://h/p");

    auto menu = PageScript::Parse(R"({"m":[12.7,1e300],"u":"u"})");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->kind, PageScript::Message::Kind::ContextMenu);
    // The fraction is cut off, not rounded: 12.7 becomes 12.
    EXPECT_EQ(menu->x, 12);
    EXPECT_EQ(menu->y, 1000000000);  // clamped, never an overflowing conversion

    auto title = PageScript::Parse(R"({"t":"TOP|제목","u":"u"})");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->title, "TOP|제목");

    // Beyond broken JSON, these lack the "u" key, hold a value of the wrong type, give one
    // coordinate instead of two, or have none of "f", "m" and "t". One wrong element in a list
    // rejects the whole payload.
    for (const char* junk : {"", "x", "[]", R"({"f":"a","a":["x"]})", R"({"f":1,"a":[],"u":""})",
                             R"({"f":"a","a":[1],"u":""})", R"({"f":"a","a":"x","u":""})",
                             R"({"m":[1],"u":""})", R"({"m":["1","2"],"u":""})",
                             R"({"t":5,"u":""})", R"({"u":""})"}) {
        EXPECT_FALSE(PageScript::Parse(junk)) << junk;
    }
}

}  // namespace
}  // namespace lumeno::cef::chromium
