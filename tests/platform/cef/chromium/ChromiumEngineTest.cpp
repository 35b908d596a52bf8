// The engine against a real headless chromium, with pages served on loopback.
#include "cef/chromium/ChromiumEngine.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/cef/chromium/ChromiumTestSupport.h"

namespace lumeno::cef::chromium {
namespace {

using namespace testing;
using procfs::ProcessesInGroup;
using procfs::ReadProcStat;

// An extension in the engine's own form: a global object whose method calls a native function.
const char* const kExtension =
    "var Vamoro;if (!Vamoro)  Vamoro = {};(function() {\tVamoro.isPC = function() {\t\treturn "
    "true;\t};\tVamoro.jsPacket = function(str, callback) {\t\tnative function jsPacket();\t\treturn "
    "jsPacket(str, callback);\t};})();";

// The pages by path. `$PORT` stands for the server's port, which is known only once it runs. The
// frame passes 7 as its second argument to show what becomes of a value that is not a string, and
// `/cross` loads that same frame under the host name localhost.
std::map<std::string, std::string> Pages() {
    return {
        {"/main",
         "<html><head><title>Main</title><script>window.seenAtHead = typeof Vamoro;"
         "Vamoro.jsPacket('from-main', function(){});</script></head>"
         "<body><iframe src='/frame'></iframe></body></html>"},
        {"/frame", "<html><body><script>Vamoro.jsPacket('from-frame', 7);</script></body></html>"},
        {"/cross", "<html><body><iframe src='http://localhost:$PORT/frame'></iframe></body></html>"},
        {"/retitle",
         "<html><head><title>첫 제목</title></head><body><script>"
         "setTimeout(function(){document.title='TOP|두번째';}, 50);</script></body></html>"},
        {"/pop",
         "<html><body><script>window.open('/popped', 'side', 'width=300,height=200');"
         "</script></body></html>"},
        {"/popped",
         "<html><head><title>Popped</title><script>Vamoro.jsPacket('popped:' + typeof Vamoro);"
         "</script></head></html>"},
        {"/red",
         "<html><body style='margin:0;background:#ff0000'></body></html>"},
        {"/menu", "<html><body style='height:500px'>right-click me</body></html>"},
    };
}

// An empty result means that no executable was found; the fixture's tests are then skipped, not
// failed.
bool HaveChromium() { return !ChromiumProcess::FindExecutable("").empty(); }

// One engine for the whole binary: starting chromium is the slow part.
class ChromiumFixture : public ::testing::Test {
protected:
    // Runs once before the first test. The extension and the call handler are in place before the
    // start, so the first page already has both.
    static void SetUpTestSuite() {
        if (!HaveChromium()) return;
        home_ = new TempDir;
        UseTemporaryHome(home_->Path());
        server_ = new PageServer(Pages());
        engine_ = new ChromiumEngine;
        engine_->RegisterExtension(kExtension);
        // The handler lives as long as the engine, across tests, so what it records goes into a
        // static list and not into a fixture object. The browser's identifier is kept with the
        // call.
        engine_->SetNativeCallHandler([](ChromiumBrowser& b, const NativeCall& call) {
            calls_.push_back({b.Identifier(), call});
        });
        std::string error;
        // A failed start is only noted here; SetUp then fails each test with the text.
        started_ = engine_->Start(TestSettings(home_->Path() + "/profile"), &error);
        startError_ = error;
    }
    static void TearDownTestSuite() {
        // The engine goes first: its pages come from the server and its profile lies in the home
        // folder. Without chromium all three are null, and deleting null does nothing.
        delete engine_;
        delete server_;
        delete home_;
        engine_ = nullptr;
        server_ = nullptr;
        home_ = nullptr;
    }
    void SetUp() override {
        if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
        ASSERT_TRUE(started_) << startError_;
        // Drops calls recorded during earlier tests, which would otherwise match the same first
        // arguments again.
        calls_.clear();
    }
    // Clients live until the fixture's browsers are closed.
    RecordingClient& NewClient() { return *clients_.emplace_back(new RecordingClient); }

    // The engine outlives the test but holds pointers to the test's clients, so the loop runs
    // until each browser in `opened_` is closed. Some tests have closed theirs already; a second
    // Close reports nothing new.
    void TearDown() override {
        for (auto& b : opened_) b->Close();
        RunUntil([&] {
            for (auto& b : opened_) {
                if (!b->IsClosed()) return false;
            }
            return true;
        });
    }

    // Null only when the engine refuses the browser. A failure reported to the client ends the
    // wait early and the browser is still returned, so tests that depend on the load check for it.
    std::shared_ptr<ChromiumBrowser> Open(const std::string& path, RecordingClient& client,
                                          int width = 640, int height = 480) {
        auto browser = engine_->CreateBrowser(server_->Url(path), width, height, &client);
        if (!browser) return nullptr;
        // Noted before the wait, so that TearDown closes the browser even if its page never loads.
        opened_.push_back(browser);
        RunUntil([&] {
            return !client.failures.empty() || (browser->IsCreated() && browser->HasDocument() &&
                                                 !browser->IsLoading());
        });
        return browser;
    }

    // Runs a script and waits for its answer. When the script throws, the returned value is the
    // error's text and `*ok` becomes false; when no answer comes, `*ok` keeps what the caller put
    // there.
    static Json Evaluate(ChromiumBrowser& browser, const std::string& code, bool* ok = nullptr) {
        bool done = false;
        Json value;
        browser.ExecuteScript(code, [&](bool success, const Json& v) {
            done = true;
            value = v;
            if (ok) *ok = success;
        });
        RunUntil([&] { return done; });
        return value;
    }

    // Picks calls by their first argument, because a page and its frames record into one list.
    // Calls without arguments are passed over.
    std::vector<RecordedCall> CallsWith(const std::string& firstArgument) {
        std::vector<RecordedCall> found;
        for (const auto& c : calls_) {
            if (!c.call.arguments.empty() && c.call.arguments[0] == firstArgument) found.push_back(c);
        }
        return found;
    }

    // The static members belong to the whole suite; the two vectors below belong to a single test.
    static inline TempDir* home_ = nullptr;
    static inline PageServer* server_ = nullptr;
    static inline ChromiumEngine* engine_ = nullptr;
    static inline bool started_ = false;
    static inline std::string startError_;
    static inline std::vector<RecordedCall> calls_;
    // Shared ownership keeps a browser usable by the test after the engine has dropped it from its
    // own list.
    std::vector<std::shared_ptr<ChromiumBrowser>> opened_;
    // Each client has its own allocation, so it stays where it is when the vector grows. The
    // references from NewClient and the pointers given to the engine depend on that.
    std::vector<std::unique_ptr<RecordingClient>> clients_;
};

TEST_F(ChromiumFixture, CreatedBrowserLoadsItsPageAtItsSizeWithTheScriptObject) {
    RecordingClient& client = NewClient();
    auto browser = Open("/main", client, 640, 480);
    ASSERT_TRUE(browser);
    EXPECT_EQ(client.created, 1);
    EXPECT_TRUE(client.failures.empty());
    EXPECT_FALSE(browser->IsPopup());
    EXPECT_EQ(browser->Url(), server_->Url("/main"));
    // The title is reported separately from the load, so a loaded page may not have it yet.
    ASSERT_TRUE(RunUntil([&] { return browser->Title() == "Main"; }));
    EXPECT_EQ(client.titles.back(), "Main");
    EXPECT_EQ(client.urls.back(), server_->Url("/main"));

    Json seen = Evaluate(*browser,
                         "[innerWidth, innerHeight, navigator.language, navigator.languages.join(),"
                         " window.seenAtHead, Vamoro.isPC(), typeof __lumenoBinding]");
    // The first `object` was noted by a script in the page's head, so the script object was there
    // before the page's own code ran. The last value shows that the binding underneath stays out
    // of the page's sight.
    EXPECT_EQ(seen, Json({640, 480, "ko-KR", "ko-KR,ko", "object", true, "undefined"}));

    // The script that follows must see the new size without a wait in between.
    browser->Resize(320, 200);
    EXPECT_EQ(Evaluate(*browser, "[innerWidth, innerHeight]"), Json({320, 200}));

    // True beforehand, so that only the answer can make it false.
    bool ok = true;
    Json thrown = Evaluate(*browser, "throw new Error('boom')", &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(thrown.get<std::string>().find("boom"), std::string::npos);
}

TEST_F(ChromiumFixture, ReloadGoesThroughLoadingAgain) {
    struct Case {
        const char* name;
        bool ignoreCache;
    };
    for (const Case c : {Case{"reload", false}, Case{"ignoring the cache", true}}) {
        SCOPED_TRACE(c.name);
        RecordingClient& client = NewClient();
        auto browser = Open("/main", client);
        ASSERT_TRUE(browser && browser->IsCreated());
        // A property of the window object goes away with its document; finding it undefined later
        // proves that a new document was loaded.
        Evaluate(*browser, "window.marker = 1");
        // Forgets the first load, so that the entries counted below come from the reload.
        client.loading.clear();
        c.ignoreCache ? browser->ReloadIgnoringCache() : browser->Reload();
        // IsLoading may still be false just after the reload was asked for, which would end the
        // wait before anything happened. Two entries, the start and the end, show that loading was
        // really gone through.
        ASSERT_TRUE(RunUntil([&] {
            return client.loading.size() >= 2 && !browser->IsLoading();
        }));
        EXPECT_EQ(client.loading.front(), true);
        EXPECT_EQ(Evaluate(*browser, "typeof window.marker"), "undefined");
        EXPECT_TRUE(browser->HasDocument());
    }
}

TEST_F(ChromiumFixture, TitleChangesAreReported) {
    RecordingClient& client = NewClient();
    auto browser = Open("/retitle", client);
    ASSERT_TRUE(browser);
    // The page replaces its title after 50 ms. The wait is for the second one, and the first must
    // be found in the record although it was soon replaced.
    ASSERT_TRUE(RunUntil([&] { return browser->Title() == "TOP|두번째"; }));
    EXPECT_NE(std::find(client.titles.begin(), client.titles.end(), "첫 제목"),
              client.titles.end());
}

TEST_F(ChromiumFixture, NativeCallsArriveFromTheMainFrameAndFromFrames) {
    RecordingClient& client = NewClient();
    auto browser = Open("/main", client);
    ASSERT_TRUE(browser);
    // The page and its frame load separately, so neither call is assumed to come first.
    ASSERT_TRUE(RunUntil([&] {
        return !CallsWith("from-main").empty() && !CallsWith("from-frame").empty();
    }));
    auto main = CallsWith("from-main").front();
    EXPECT_EQ(main.browser, browser->Identifier());
    EXPECT_EQ(main.call.function, "jsPacket");
    // A function is not a string: its string value is empty.
    EXPECT_EQ(main.call.arguments, (std::vector<std::string>{"from-main", ""}));
    // The address is that of the calling document: here the page itself, below the frame inside
    // it.
    EXPECT_EQ(main.call.frameUrl, server_->Url("/main"));
    auto frame = CallsWith("from-frame").front();
    // The number 7 is not turned into "7"; like the function above, it arrives as an empty string.
    EXPECT_EQ(frame.call.arguments, (std::vector<std::string>{"from-frame", ""}));
    EXPECT_EQ(frame.call.frameUrl, server_->Url("/frame"));

    // Called from a script the program runs, with and without the second argument.
    Evaluate(*browser, "Vamoro.jsPacket('<PKT><GBN>1</GBN></PKT>'); Vamoro.jsPacket('')");
    // Waits for the later of the two calls and then reads the earlier one at once, which relies on
    // calls arriving in the order they were made.
    ASSERT_TRUE(RunUntil([&] { return !CallsWith("").empty(); }));
    // The script gave one argument, but the extension's wrapper passes `callback` on regardless.
    // An undefined second argument still counts, so there are two.
    EXPECT_EQ(CallsWith("<PKT><GBN>1</GBN></PKT>").front().call.arguments.size(), 2u);
}

TEST_F(ChromiumFixture, NativeCallsArriveFromFramesOfAnotherSite) {
    RecordingClient& client = NewClient();
    auto browser = Open("/cross", client);
    ASSERT_TRUE(browser);
    // Chromium may run a frame of another site in a renderer of its own. Its calls must still
    // arrive, and under the identifier of the browser that shows it.
    ASSERT_TRUE(RunUntil([&] { return !CallsWith("from-frame").empty(); }));
    auto frame = CallsWith("from-frame").front();
    EXPECT_EQ(frame.browser, browser->Identifier());
    EXPECT_EQ(frame.call.frameUrl, "http://localhost:" + std::to_string(server_->Port()) + "/frame");
}

TEST_F(ChromiumFixture, WindowOpenBecomesAPopupWithTheScriptObjectInPlace) {
    RecordingClient& client = NewClient();
    auto opener = Open("/pop", client);
    ASSERT_TRUE(opener);
    ASSERT_TRUE(RunUntil([&] { return !client.popups.empty(); }));
    auto popup = client.popups.front().popup;
    // The popup did not come from Open, so it is added by hand for TearDown to close.
    opened_.push_back(popup);
    EXPECT_EQ(client.popups.front().opener, opener);
    EXPECT_FALSE(client.popups.front().popupCreatedYet);  // reported while still paused
    EXPECT_EQ(client.popups.front().features.url, server_->Url("/popped"));
    EXPECT_EQ(client.popups.front().features.windowName, "side");
    auto& features = client.popups.front().features.features;
    // The features arrive as separate `name=value` strings, not as one comma-separated text.
    EXPECT_NE(std::find(features.begin(), features.end(), "width=300"), features.end());
    EXPECT_TRUE(popup->IsPopup());
    EXPECT_EQ(popup->Opener(), opener);
    // The popup takes over its opener's client, which is why that client counts two creations at
    // the end.
    EXPECT_EQ(popup->Client(), &client);

    // The page builds this text with `typeof` as it loads, so `object` shows that pausing the
    // popup left time to put the script object in place.
    ASSERT_TRUE(RunUntil([&] { return !CallsWith("popped:object").empty(); }));
    EXPECT_EQ(CallsWith("popped:object").front().browser, popup->Identifier());
    ASSERT_TRUE(RunUntil([&] { return popup->Title() == "Popped"; }));
    EXPECT_EQ(client.created, 2);
}

TEST_F(ChromiumFixture, CloseReportsTheCloseAndLaterCallsFail) {
    RecordingClient& client = NewClient();
    auto browser = Open("/main", client);
    ASSERT_TRUE(browser && browser->IsCreated());
    browser->Close();
    ASSERT_TRUE(RunUntil([&] { return client.closed == 1; }));
    EXPECT_TRUE(browser->IsClosed());
    auto all = engine_->Browsers();
    // The engine no longer lists the browser, yet the test's own pointer keeps it callable for the
    // checks below.
    EXPECT_EQ(std::find(all.begin(), all.end(), browser), all.end());

    bool answered = false, ok = true;
    browser->ExecuteScript("1", [&](bool success, const Json&) {
        answered = true;
        ok = success;
    });
    EXPECT_FALSE(answered);  // never from inside the call
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    EXPECT_FALSE(ok);
    browser->Close();
    // A condition that is never true simply runs the loop for 100 ms, long enough for a second
    // report to show itself.
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(client.closed, 1);
}

// Covers a close that overtakes the creation: chromium may still answer with a target after the
// browser has been given up.
TEST_F(ChromiumFixture, CloseBeforeTheTargetExistsLeavesNoTarget) {
    RecordingClient& client = NewClient();
    auto browser = engine_->CreateBrowser(server_->Url("/main"), 100, 100, &client);
    ASSERT_TRUE(browser);
    browser->Close();
    // The loop has not run since the creation, so the client was told from inside Close and not by
    // an answer from chromium.
    EXPECT_EQ(client.closed, 1);
    // Gives a late target half a second to turn up; it must be neither reported nor listed.
    RunUntil([] { return false; }, 500);
    EXPECT_EQ(client.created, 0);
    // Zero for the whole shared engine, which holds because TearDown waits for the browsers of
    // earlier tests to close.
    EXPECT_EQ(engine_->Browsers().size(), 0u);
}

TEST_F(ChromiumFixture, ScreenshotIsAPngOfTheBrowserSize) {
    RecordingClient& client = NewClient();
    auto browser = Open("/red", client, 200, 120);
    ASSERT_TRUE(browser);
    bool done = false, ok = false;
    std::vector<std::uint8_t> png;
    browser->CaptureScreenshot([&](bool success, const std::vector<std::uint8_t>& bytes) {
        done = true;
        ok = success;
        png = bytes;
    });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    ASSERT_TRUE(ok);
    ASSERT_GT(png.size(), 24u);
    // The letters are bytes 1 to 3 of the signature; the byte before them is not text.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    auto be32 = [&](std::size_t at) {
        // The first byte weighs most: 00 00 00 C8 is 200.
        return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    };
    EXPECT_EQ(be32(16), 200);
    EXPECT_EQ(be32(20), 120);
}

TEST_F(ChromiumFixture, RightClickIsReportedAsAContextMenu) {
    RecordingClient& client = NewClient();
    auto browser = Open("/menu", client);
    ASSERT_TRUE(browser);
    DevToolsConnection* connection = engine_->Connection();
    ASSERT_TRUE(connection);
    // Input goes to the page's own session: find it through a script-free route, the
    // mouse event of the browser's session.
    bool done = false;
    // A press and then a release make up the right click. Each goes through its own round of
    // attaching and sending, and is answered before the next begins.
    for (const char* type : {"mousePressed", "mouseReleased"}) {
        browser->ExecuteScript("0");  // keeps order with the input below
        // The empty session addresses the browser as a whole, which is where targets are activated
        // and attached to. Nothing waits for this answer.
        connection->Call("Target.activateTarget", {{"targetId", browser->TargetId()}}, "", {});
        // Reset each time; otherwise the release would be taken as answered because the press was.
        done = false;
        // With `flatten` the new session shares this connection and is told apart by its id. The
        // id comes with the reply, so the mouse event can only be sent from inside it.
        connection->Call(
            "Target.attachToTarget", {{"targetId", browser->TargetId()}, {"flatten", true}}, "",
            [&, type](const DevToolsReply& reply) {
                // `done` is set by the inner answer, so the wait below covers both calls. The
                // handler copies `type` and takes the other locals by reference.
                std::string session = reply.result.value("sessionId", "");
                connection->Call("Input.dispatchMouseEvent",
                                 {{"type", type}, {"x", 30}, {"y", 40}, {"button", "right"},
                                  {"clickCount", 1}},
                                 session, [&](const DevToolsReply&) { done = true; });
            });
        ASSERT_TRUE(RunUntil([&] { return done; }));
    }
    ASSERT_TRUE(RunUntil([&] { return !client.menus.empty(); }));
    // The menu's position is given in page coordinates, the same 30,40 that the mouse event
    // carried.
    EXPECT_EQ(client.menus.front().x, 30);
    EXPECT_EQ(client.menus.front().y, 40);
    EXPECT_EQ(client.menus.front().frameUrl, server_->Url("/menu"));
}

TEST_F(ChromiumFixture, DevToolsStateIsKept) {
    RecordingClient& client = NewClient();
    auto browser = Open("/main", client);
    ASSERT_TRUE(browser);
    EXPECT_FALSE(browser->DevToolsShown());
    // The state must change within the call: it is read straight away, without running the loop.
    browser->ShowDevTools();
    EXPECT_TRUE(browser->DevToolsShown());
    browser->CloseDevTools();
    EXPECT_FALSE(browser->DevToolsShown());
}


// Text for failure messages: the stat line of each process still there. A process may end between
// being listed and being read; it then gives no line.
std::string Describe(const std::vector<pid_t>& pids) {
    std::string text;
    for (pid_t pid : pids)
        if (const auto stat = ReadProcStat(pid)) text += stat->line + "\n";
    return text;
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    // A folder is listed in no particular order, so the names are sorted to compare equal each
    // time.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ChromiumFixture, KilledEngineLeavesNothingBehindAndCanStartAgain) {
    // An engine of its own beside the shared one, which the other tests still need after this one
    // has been killed.
    ChromiumEngine engine;
    engine.RegisterExtension(kExtension);
    TempDir profile;
    std::string error;
    ASSERT_TRUE(engine.Start(TestSettings(profile.Path()), &error)) << error;
    pid_t group = engine.ProcessGroup();
    ASSERT_GT(group, 0);
    EXPECT_EQ(engine.ProfileFolder(), profile.Path());
    // Chromium's temporary files, configuration (its crash reporter's database) and caches
    // go to the run's own folder.
    const std::string run = engine.RunFolder();
    ASSERT_FALSE(run.empty());
    // The environment is read from the group's leader, so this checks what chromium was really
    // started with, not what the engine meant to pass.
    const std::vector<std::string> environment = ProcessStrings(group, "environ");
    for (const std::string& assignment :
         {"TMPDIR=" + run + "/tmp", "HOME=" + run + "/home", "XDG_CONFIG_HOME=" + run + "/config",
          "XDG_CACHE_HOME=" + run + "/cache"}) {
        EXPECT_TRUE(Contains(environment, assignment)) << assignment;
    }
    RecordingClient client;
    auto browser = engine.CreateBrowser(server_->Url("/main"), 300, 200, &client);
    ASSERT_TRUE(RunUntil([&] { return browser->IsCreated(); }));
    ASSERT_GT(ProcessesInGroup(group).size(), 1u);  // the renderer runs in the group too

    bool answered = false, ok = true;
    // This promise never settles, so no answer can come from the page. The one that comes is the
    // failure the engine gives when its chromium dies.
    browser->ExecuteScript("new Promise(function(){})", [&](bool success, const Json&) {
        answered = true;
        ok = success;
    });
    ASSERT_EQ(kill(-group, SIGKILL), 0);
    // The kill must have three effects: the waiting script is answered, the client hears of one
    // close, and the engine says it has stopped.
    ASSERT_TRUE(RunUntil([&] { return answered && client.closed == 1 && !engine.IsRunning(); }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(browser->IsClosed());
    // The engine may say it has stopped before the dead process has been reaped; the group turns
    // to -1 only afterwards, hence the wait of its own.
    RunUntil([&] { return engine.ProcessGroup() == -1; }, 2000);
    EXPECT_EQ(engine.ProcessGroup(), -1);  // reaped
    // The browser's own children die with it; those it had not reaped are reaped by init.
    EXPECT_TRUE(RunUntil([&] { return ProcessesInGroup(group).empty(); }, 5000))
        << Describe(ProcessesInGroup(group));
    EXPECT_EQ(kill(-group, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(std::filesystem::exists(run));
    // A stopped engine refuses a browser with null and does not start itself again.
    EXPECT_EQ(engine.CreateBrowser(server_->Url("/main"), 10, 10, &client), nullptr);

    // The same object starts again with the same profile, and no Shutdown comes between.
    ASSERT_TRUE(engine.Start(TestSettings(profile.Path()), &error)) << error;
    RecordingClient again;
    auto second = engine.CreateBrowser(server_->Url("/main"), 300, 200, &again);
    ASSERT_TRUE(RunUntil([&] { return second->IsCreated(); }));
    pid_t secondGroup = engine.ProcessGroup();
    const std::string secondRun = engine.RunFolder();
    // Each start has a new run folder, so the removal of the first says nothing about this one,
    // which is checked again below.
    EXPECT_NE(secondRun, run);
    engine.Shutdown();
    // No loop runs in between: the client has heard of the close by the time Shutdown returns.
    EXPECT_EQ(again.closed, 1);
    EXPECT_TRUE(RunUntil([&] { return ProcessesInGroup(secondGroup).empty(); }, 5000))
        << Describe(ProcessesInGroup(secondGroup));
    EXPECT_FALSE(std::filesystem::exists(secondRun));
    // Nothing of chromium's reached the home folder: only the fixture's profile is there.
    EXPECT_EQ(Entries(home_->Path()), std::vector<std::string>{"profile"});
}

// Two engines are given one profile folder. The second must still start, with a profile inside its
// own run folder, and the first must not notice.
TEST_F(ChromiumFixture, AProfileInUseByAnotherEngineIsLeftAloneForATemporaryOne) {
    TempDir dir;
    const std::string profile = dir.Path() + "/profile";
    std::string error;
    ChromiumEngine first;
    ASSERT_TRUE(first.Start(TestSettings(profile), &error)) << error;
    EXPECT_EQ(first.ProfileFolder(), profile);

    ChromiumEngine second;
    second.RegisterExtension(kExtension);
    ASSERT_TRUE(second.Start(TestSettings(profile), &error)) << error;
    const std::string run = second.RunFolder();
    EXPECT_EQ(second.ProfileFolder(), run + "/profile");
    const std::vector<std::string> arguments = ProcessStrings(second.ProcessGroup(), "cmdline");
    // Whole arguments are compared, not parts of a line, so the two folders cannot be taken for
    // each other.
    EXPECT_TRUE(Contains(arguments, "--user-data-dir=" + run + "/profile"));
    EXPECT_FALSE(Contains(arguments, "--user-data-dir=" + profile));
    RecordingClient client;
    auto browser = second.CreateBrowser(server_->Url("/main"), 300, 200, &client);
    // The title shows that the second engine really serves pages from its temporary profile and
    // did not merely start.
    ASSERT_TRUE(RunUntil([&] { return browser->IsCreated() && browser->Title() == "Main"; }));
    second.Shutdown();
    // The temporary profile lies inside the run's folder and goes with it.
    EXPECT_FALSE(std::filesystem::exists(run));
    // Ending the second engine must not touch the one that holds the profile.
    EXPECT_TRUE(first.IsRunning());

    // Once its engine has stopped, the profile is free for the next one.
    first.Shutdown();
    ChromiumEngine third;
    ASSERT_TRUE(third.Start(TestSettings(profile), &error)) << error;
    EXPECT_EQ(third.ProfileFolder(), profile);
}

TEST(ChromiumStart, FailuresAreReportedAndLeaveNothingRunning) {
    TempDir dir;
    const std::string runs = dir.Path() + "/runs";
    std::filesystem::create_directory(runs);
    // A subfolder takes the temporary files, because `dir` itself also holds the script and
    // perhaps a profile, which would spoil the check for emptiness.
    ASSERT_EQ(setenv("TMPDIR", runs.c_str(), 1), 0);
    std::string silent = dir.Path() + "/silent";
    {
        // The inner block closes the file before it is run, so the text is written out and no one
        // still has it open for writing.
        std::ofstream script(silent);
        // `exec` puts sleep in the shell's place, so there is one process and not two. It stays
        // alive for 30 seconds and says nothing, well beyond the 500 ms this case allows.
        script << "#!/bin/sh\nexec sleep 30\n";
    }
    // A file made by ofstream is not executable; without this the case would fail because it
    // cannot be run, not because of its silence.
    chmod(silent.c_str(), 0755);
    struct Case {
        const char* name;
        std::string executable;
        win32::TimeMs limit;
        // A part of the error text that tells this failure from the others, so a start that fails
        // for the wrong reason does not pass.
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"missing binary", dir.Path() + "/none", 5000, "no chromium binary"},
        {"ends at once", "/bin/false", 5000, "ended"},
        {"never answers", silent, 500, "did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChromiumEngine engine;
        ChromiumEngineSettings settings = TestSettings(dir.Path() + "/profile");
        settings.launch.executable = c.executable;
        // Kept short for the silent program, which would otherwise use up the whole limit; the
        // other two are expected to fail before theirs.
        settings.startTimeoutMs = c.limit;
        std::string error;
        EXPECT_FALSE(engine.Start(settings, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_FALSE(engine.IsRunning());
        // No group is left to signal: the silent program, still running when the limit passed, has
        // been given up too.
        EXPECT_EQ(engine.ProcessGroup(), -1);
        // Checked for each case, so leftovers are put down to the start that made them.
        EXPECT_TRUE(std::filesystem::is_empty(runs));
    }
    // Later tests in this process would otherwise use a temporary folder that no longer exists.
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace lumeno::cef::chromium
