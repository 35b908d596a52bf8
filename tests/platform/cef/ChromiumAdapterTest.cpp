// The Chromium backend's translations that need no chromium: settings and command line
// into chromium's start, window.open features into a popup's window, and how a script the
// program runs is named in the page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cef/chromium/adapter/ChromiumCefFrame.h"
#include "cef/chromium/adapter/ChromiumInput.h"
#include "cef/chromium/adapter/ChromiumStartSettings.h"
#include "cef/chromium/adapter/PopupWindowInfo.h"
#include "win32/Windows.h"

namespace lumeno::cef::chromium {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

TEST(ChromiumStartSettings, CachePathNamesTheProfileFolder) {
    struct Case {
        const char16_t* cachePath;
        const char* folder;
    };
    // The drive prefix Z: is dropped and backslashes turn into slashes, while a path that already
    // starts with a slash passes unchanged. An empty path and a network share both give an empty
    // folder.
    for (const Case& c : {Case{u"Z:\\opt\\lumeno\\cache", "/opt/lumeno/cache"},
                          Case{u"/tmp/profile", "/tmp/profile"}, Case{u"", ""},
                          Case{u"\\\\server\\share\\cache", ""}}) {
        CefSettings settings;
        settings.cache_path = c.cachePath;
        EXPECT_EQ(ChromiumStartSettings::ProfileFolder(settings), c.folder);
    }
}

TEST(ChromiumStartSettings, SettingsAndSwitchesBecomeChromiumsStart) {
    CefSettings settings;
    settings.locale = "ko-KR,ko";
    settings.accept_language_list = "ko-KR,ko";
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    line->AppendSwitch("disable-gpu");
    line->AppendSwitchWithValue("plugin-policy", "allow");
    line->AppendSwitchWithValue("ppapi-flash-path", ".\\ppapi\\flash.dll");

    // The locale is a list, but the start takes one language: "ko-KR,ko" becomes "ko-KR". The
    // accept list keeps both entries.
    ChromiumEngineSettings start = ChromiumStartSettings::Make(settings, *line, "/p");
    EXPECT_EQ(start.launch.userDataDir, "/p");
    EXPECT_EQ(start.launch.language, "ko-KR");
    EXPECT_EQ(start.launch.acceptLanguages, "ko-KR,ko");
    // The order of the switches is left open here. A value is joined with an equals sign, and its
    // backslashes stay as they are.
    EXPECT_THAT(start.launch.extraSwitches,
                UnorderedElementsAre("--disable-gpu", "--plugin-policy=allow",
                                     "--ppapi-flash-path=.\\ppapi\\flash.dll"));

    settings.single_process = true;
    settings.ignore_certificate_errors = true;
    settings.locale = "";
    settings.accept_language_list = "";
    // An empty command line leaves the settings as the only source of switches, so the two flags
    // set above account for the whole list.
    start = ChromiumStartSettings::Make(settings, *CefCommandLine::CreateCommandLine(), "/p");
    EXPECT_EQ(start.launch.language, "");
    EXPECT_EQ(start.launch.acceptLanguages, "");
    EXPECT_THAT(start.launch.extraSwitches,
                ElementsAre("--single-process", "--ignore-certificate-errors"));
}

TEST(PopupWindowInfo, FeaturesPlaceAndSizeAnOverlappedWindow) {
    // The features give the size of the page area, so the expected window is larger by its frame.
    // The 300 by 200 rectangle is grown with the same style that the popup gets.
    RECT frame{0, 0, 300, 200};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int framedWidth = frame.right - frame.left;
    const int framedHeight = frame.bottom - frame.top;
    // Makes sure the frame really adds width; otherwise the cases could not tell the page's size
    // from the window's.
    ASSERT_GT(framedWidth, 300);

    struct Case {
        const char* name;
        std::vector<std::string> features;
        int x, y, width, height;
    };
    const int d = CW_USEDEFAULT;
    // A value counts only when the whole text is a number in range, so "1x" and "3e2" are not read
    // as 1 and 3. If one side of the size is missing or bad, both fall back to the default:
    // "width=0" also discards "height=200". With just the left edge given, the top becomes 0 and
    // not the default.
    const std::vector<Case> cases = {
        {"all four",
         {"left=30", "top=40", "width=300", "height=200", "resizable"},
         30,
         40,
         framedWidth,
         framedHeight},
        {"names in any case",
         {"LEFT=5", "Width=300", "HEIGHT=200"},
         5,
         0,
         framedWidth,
         framedHeight},
        {"none", {}, d, d, d, d},
        {"a size needs both sides", {"width=300"}, d, d, d, d},
        {"not whole numbers", {"left=1x", "top=", "width=3e2", "height=200"}, d, d, d, d},
        {"out of range", {"left=99999999999", "width=0", "height=200"}, d, d, d, d},
        {"negative place", {"left=-20", "top=-10"}, -20, -10, d, d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CefWindowInfo info = PopupWindowInfo::For({"http://h/p", "name", c.features});
        EXPECT_EQ(info.style, style);
        EXPECT_EQ(info.parent_window, nullptr);
        EXPECT_EQ(info.x, c.x);
        EXPECT_EQ(info.y, c.y);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
    }
}

TEST(ChromiumCefFrame, ScriptsAreNamedByTheirAddressAndLine) {
    EXPECT_EQ(ChromiumCefFrame::NamedScript(u"JSRecv(\"x\")", u"http://h/p", 0),
              "JSRecv(\"x\")\n//# sourceURL=http://h/p");
    EXPECT_EQ(ChromiumCefFrame::NamedScript(u"f()", u"", 1), "f()");
    EXPECT_EQ(ChromiumCefFrame::NamedScript(u"f()", u"u", 3), "\n\nf()\n//# sourceURL=u");
    // A name cannot end its comment and become code.
    EXPECT_EQ(ChromiumCefFrame::NamedScript(u"f()", u"a\nalert(1)\u2028b\rc", 0),
              "f()\n//# sourceURL=a alert(1) b c");
    // A negative line is treated like the first one and adds no padding.
    EXPECT_EQ(ChromiumCefFrame::NamedScript(u"f()", u"", -5), "f()");
}

TEST(ChromiumInput, CharactersArriveWholeAndControlCharactersOnlyAsEnter) {
    // One object serves the whole test because it remembers a first surrogate half between calls.
    ChromiumInput input;
    // Joins the method and its text for a short comparison, and turns "no command" into an empty
    // string.
    auto typed = [&](char16_t unit) {
        CefKeyEvent event;
        event.type = KEYEVENT_CHAR;
        event.windows_key_code = unit;
        event.character = unit;
        std::optional<InputCommand> command = input.Key(event);
        return command ? command->method + " " + command->params.value("text", "") : "";
    };
    EXPECT_EQ(typed(u'한'), "Input.insertText 한");
    EXPECT_EQ(typed(0xD83D), "");  // kept for its other half
    // D83D and DE00 together form U+1F600, sent as one insertText once the second half arrives.
    EXPECT_EQ(typed(0xDE00), "Input.insertText 😀");
    EXPECT_EQ(typed(0xDE00), "");  // a second half alone is nothing
    EXPECT_EQ(typed(0xD83D), "");
    EXPECT_EQ(typed(u'a'), "Input.insertText a");  // the lone first half is dropped
    // Enter goes out as a key event instead of inserted text, unlike the characters above.
    EXPECT_EQ(typed(u'\r'), "Input.dispatchKeyEvent \r");
    for (char16_t control : {u'\b', u'\t', u'\x1b', u'\x7f'}) EXPECT_EQ(typed(control), "");

    CefKeyEvent down;
    down.type = KEYEVENT_RAWKEYDOWN;
    down.windows_key_code = 'K';
    const std::optional<InputCommand> key = input.Key(down);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->params["type"], "rawKeyDown");
    // The key code 'K' gives a lower-case key because no modifier is set, while "KeyK" names the
    // physical key.
    EXPECT_EQ(key->params["key"], "k");
    EXPECT_EQ(key->params["code"], "KeyK");
    down.type = KEYEVENT_KEYUP;
    down.windows_key_code = VK_LEFT;
    EXPECT_EQ(input.Key(down)->params["key"], "ArrowLeft");
}

TEST(ChromiumInput, MouseButtonsAndTheWheelsDirection) {
    CefMouseEvent event;
    event.x = 7;
    event.y = 9;
    event.modifiers = EVENTFLAG_RIGHT_MOUSE_BUTTON;
    // The false argument marks a press, not a release. The right button appears twice in the
    // result: as bit 2 in the mask of held buttons and as the name of the button that changed.
    const InputCommand press = ChromiumInput::MouseClick(event, MBT_RIGHT, false, 1);
    EXPECT_EQ(press.params, Json({{"type", "mousePressed"},
                                  {"x", 7},
                                  {"y", 9},
                                  {"buttons", 2},
                                  {"button", "right"},
                                  {"clickCount", 1}}));
    // A move has no button of its own, so the name comes from the modifiers; once they are cleared
    // it becomes "none".
    EXPECT_EQ(ChromiumInput::MouseMove(event).params["button"], "right");  // a drag
    event.modifiers = EVENTFLAG_NONE;
    EXPECT_EQ(ChromiumInput::MouseMove(event).params["button"], "none");
    // The engine interface's wheel grows up and left, the protocol's down and right.
    const InputCommand wheel = ChromiumInput::MouseWheel(event, 0, -WHEEL_DELTA);
    // The sign is turned round: -WHEEL_DELTA going in comes out as WHEEL_DELTA.
    EXPECT_EQ(wheel.params["deltaY"], WHEEL_DELTA);
    EXPECT_EQ(wheel.params["deltaX"], 0);
}

}  // namespace
}  // namespace lumeno::cef::chromium
