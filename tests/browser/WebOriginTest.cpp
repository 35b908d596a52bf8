// Origins of web addresses and the list of origins whose pages are obeyed.
#include <gtest/gtest.h>

#include <optional>

#include "browser/PageOrigins.h"
#include "browser/WebOrigin.h"

namespace {

// An empty origin means that Parse must refuse the address.
struct ParseCase {
    std::u16string address;
    std::optional<WebOrigin> origin;
};

class WebOriginParseTest : public ::testing::TestWithParam<ParseCase> {};

// Comparing whole optionals lets one check cover both accepted and refused addresses.
TEST_P(WebOriginParseTest, ReadsSchemeHostAndPort) {
    EXPECT_EQ(WebOrigin::Parse(GetParam().address), GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebOriginParseTest,
    ::testing::Values(
        ParseCase{u"http://127.0.0.1/tt", WebOrigin{u"http", u"127.0.0.1", 80}},
        ParseCase{u"HTTPS://Chat.Example:8443", WebOrigin{u"https", u"chat.example", 8443}},
        ParseCase{u"https://a.example?x=1", WebOrigin{u"https", u"a.example", 443}},
        ParseCase{u"http://a.example#top", WebOrigin{u"http", u"a.example", 80}},
        ParseCase{u"http://user:pw@a.example:81/x", WebOrigin{u"http", u"a.example", 81}},
        ParseCase{u"http://a.example:/x", WebOrigin{u"http", u"a.example", 80}},
        ParseCase{u"http://[::1]:8080/x", WebOrigin{u"http", u"[::1]", 8080}},
        ParseCase{u"ws://a.example", WebOrigin{u"ws", u"a.example", 80}},
        ParseCase{u"chrome-extension://abc:5/", WebOrigin{u"chrome-extension", u"abc", 5}},
        ParseCase{u"chrome-extension://abc/", std::nullopt},
        ParseCase{u"about:blank", std::nullopt},
        ParseCase{u"data:text/html,<b>x</b>", std::nullopt},
        ParseCase{u"file:///etc/passwd", std::nullopt}, ParseCase{u"http:/a.example", std::nullopt},
        ParseCase{u"//a.example/x", std::nullopt}, ParseCase{u"http://", std::nullopt},
        ParseCase{u"http://a.example:0/", std::nullopt},
        ParseCase{u"http://a.example:65536/", std::nullopt},
        ParseCase{u"http://a.example:123456/", std::nullopt},
        ParseCase{u"http://a.example:8x/", std::nullopt}, ParseCase{u"http://[::1/", std::nullopt},
        ParseCase{u"http://[::1]x/", std::nullopt}, ParseCase{u"1http://a.example", std::nullopt},
        ParseCase{u"", std::nullopt}));

// The scheme decides, in either letter case, and an address without one is refused.
TEST(WebOriginTest, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    EXPECT_TRUE(IsHttpAddress(u"http://a.example/x"));
    EXPECT_TRUE(IsHttpAddress(u"HTTPS://a.example"));
    EXPECT_FALSE(IsHttpAddress(u"ftp://a.example"));
    EXPECT_FALSE(IsHttpAddress(u"javascript:alert(1)"));
    EXPECT_FALSE(IsHttpAddress(u"a.example"));
    EXPECT_FALSE(IsHttpAddress(u""));
}

TEST(PageOriginsTest, AListTakesEveryBlankSeparatedOriginAndSkipsTheRest) {
    PageOrigins origins;
    origins.AddList(
        u"  https://a.example\thttp://b.example:81   nonsense about:blank http://B.example:81/x ");
    ASSERT_EQ(origins.Origins().size(), 2u);
    EXPECT_TRUE(origins.Allows(u"https://a.example/page"));
    EXPECT_TRUE(origins.Allows(u"http://b.example:81/"));
    // Without a port the address means port 80, which differs from the listed 81.
    EXPECT_FALSE(origins.Allows(u"http://b.example/"));
    EXPECT_FALSE(origins.Allows(u"about:blank"));
    EXPECT_FALSE(origins.Allows(u""));
    // An empty list allows nothing, rather than everything.
    EXPECT_FALSE(PageOrigins().Allows(u"https://a.example/"));
}

}  // namespace
