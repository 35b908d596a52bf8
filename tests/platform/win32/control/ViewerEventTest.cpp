// The viewer's input events as its page posts them, and what is no event.
#include <gtest/gtest.h>

#include "win32/control/ViewerEvent.h"

namespace lumeno::win32 {
namespace {

using Type = ViewerEvent::Type;

// Each case lists all the fields, so the ones an event does not carry are checked to stay at their
// defaults: a key event has position (0, 0), a move has no button and no delta. Negative
// coordinates are accepted, as x = -5 shows.
TEST(ViewerEventTest, ReadsEveryKindOfEvent) {
    struct Case {
        const char* json;
        Type type;
        int x, y;
        bool right;
        int delta;
        unsigned key;
        std::string text;
    } cases[] = {
        {R"({"type":"down","x":10,"y":20,"button":"left"})", Type::Down, 10, 20, false, 0, 0, ""},
        {R"({"type":"up","x":-5,"y":0,"button":"right"})", Type::Up, -5, 0, true, 0, 0, ""},
        {R"({"type":"move","x":1919,"y":1079})", Type::Move, 1919, 1079, false, 0, 0, ""},
        {R"({"type":"wheel","x":1,"y":2,"delta":-240})", Type::Wheel, 1, 2, false, -240, 0, ""},
        {R"({"type":"keydown","key":13})", Type::KeyDown, 0, 0, false, 0, 13, ""},
        {R"({"type":"keyup","key":254})", Type::KeyUp, 0, 0, false, 0, 254, ""},
        {R"({"type":"text","text":"안녕하세요"})", Type::Text, 0, 0, false, 0, 0, "안녕하세요"},
    };
    for (const Case& c : cases) {
        const std::optional<ViewerEvent> event = ParseViewerEvent(c.json);
        // Stops the test here on a refusal, since the lines below dereference the event.
        ASSERT_TRUE(event) << c.json;
        EXPECT_EQ(event->type, c.type) << c.json;
        EXPECT_EQ(event->x, c.x) << c.json;
        EXPECT_EQ(event->y, c.y) << c.json;
        EXPECT_EQ(event->right, c.right) << c.json;
        EXPECT_EQ(event->delta, c.delta) << c.json;
        EXPECT_EQ(event->key, c.key) << c.json;
        EXPECT_EQ(event->text, c.text) << c.json;
    }
}

TEST(ViewerEventTest, RefusesWhatIsNoEvent) {
    // 16385 characters are one more than 16 × 1024. The string is a named variable because the
    // list below keeps only a pointer into it, which must stay valid through the loop.
    const std::string tooLong = R"({"type":"text","text":")" + std::string(16385, 'a') + "\"}";
    // Several cases sit just past a limit: key 255 follows 254, which the test above accepts, and
    // delta 32768 is one more than a signed 16-bit value holds. Numbers in quotes, missing fields
    // and text after the closing brace must be refused too, not repaired or ignored.
    const char* cases[] = {
        "",
        "[]",
        "{}",
        R"({"type":"click","x":1,"y":1})",
        R"({"type":"down","x":1,"y":1})",  // no button
        R"({"type":"down","x":1,"y":1,"button":"middle"})",
        R"({"type":"move","x":1.5,"y":1})",  // not whole
        R"({"type":"move","x":"1","y":1})",
        R"({"type":"move","x":100001,"y":1})",
        R"({"type":"move","x":1})",
        R"({"type":"wheel","x":1,"y":1,"delta":32768})",
        R"({"type":"wheel","x":1,"y":1})",
        R"({"type":"keydown","key":0})",
        R"({"type":"keydown","key":255})",
        R"({"type":"keydown","key":-13})",
        R"({"type":"text","text":""})",
        "{\"type\":\"text\",\"text\":\"\xff\xfe\"}",  // not UTF-8
        R"({"type":"text","text":7})",
        R"({"type":"move","x":1,"y":1} trailing)",
        tooLong.c_str(),
    };
    for (const char* json : cases) {
        EXPECT_FALSE(ParseViewerEvent(json)) << json;
    }
}

}  // namespace
}  // namespace lumeno::win32
