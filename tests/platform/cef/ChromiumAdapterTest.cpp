// The Chromium backend's translations that need no chromium: settings and command line
// into chromium's start, window.open features into a popup's window, and how a script the
// program runs is named in the page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cef/chromium/adapter/ChromiumCefFrame.h"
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

    ChromiumEngineSettings start = ChromiumStartSettings::Make(settings, *line, "/p");
    EXPECT_EQ(start.launch.userDataDir, "/p");
    EXPECT_EQ(start.launch.language, "ko-KR");
    EXPECT_EQ(start.launch.acceptLanguages, "ko-KR,ko");
    EXPECT_THAT(start.launch.extraSwitches,
                UnorderedElementsAre("--disable-gpu", "--plugin-policy=allow",
                                     "--ppapi-flash-path=.\\ppapi\\flash.dll"));

    settings.single_process = true;
    settings.ignore_certificate_errors = true;
    settings.locale = "";
    settings.accept_language_list = "";
    start = ChromiumStartSettings::Make(settings, *CefCommandLine::CreateCommandLine(), "/p");
    EXPECT_EQ(start.launch.language, "");
    EXPECT_EQ(start.launch.acceptLanguages, "");
    EXPECT_THAT(start.launch.extraSwitches,
                ElementsAre("--single-process", "--ignore-certificate-errors"));
}

TEST(PopupWindowInfo, FeaturesPlaceAndSizeAnOverlappedWindow) {
    RECT frame{0, 0, 300, 200};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int framedWidth = frame.right - frame.left;
    const int framedHeight = frame.bottom - frame.top;
    ASSERT_GT(framedWidth, 300);

    struct Case {
        const char* name;
        std::vector<std::string> features;
        int x, y, width, height;
    };
    const int d = CW_USEDEFAULT;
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
    EXPECT_EQ(ChromiumCefFrame::NamedScript(u"f()", u"", -5), "f()");
}

}  // namespace
}  // namespace lumeno::cef::chromium
