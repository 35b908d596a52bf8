// Shared pieces of the tests that run a real chromium: a temporary folder, a loopback HTTP
// server for test pages, a recording client and a bounded wait on the real run loop.
#pragma once

#include <httplib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cef/chromium/ChromiumBrowser.h"
#include "cef/chromium/ChromiumBrowserClient.h"
#include "cef/chromium/ChromiumEngine.h"
#include "support/ProcFiles.h"
#include "win32/base/Clock.h"
#include "win32/base/RunLoop.h"

namespace lumeno::cef::chromium::testing {

using procfs::ProcessStrings;

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/lumeno-chromium-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Serves pages on 127.0.0.1 from a thread of its own. Pages may be added while it runs;
// an endless path answers only once the server stops (or after a minute).
class PageServer {
public:
    explicit PageServer(std::map<std::string, std::string> pages = {}) : pages_(std::move(pages)) {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            if (endless_.count(req.path)) {
                stopping_.wait_for(lock, std::chrono::minutes(1), [this] { return stopped_; });
                res.status = 204;
                return;
            }
            auto page = pages_.find(req.path);
            if (page == pages_.end()) {
                res.status = 404;
                return;
            }
            std::string body = page->second;
            for (std::size_t at; (at = body.find("$PORT")) != std::string::npos;) {
                body.replace(at, 5, std::to_string(port_));
            }
            res.set_content(body, "text/html; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PageServer() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stopping_.notify_all();
        server_.stop();
        thread_.join();
    }
    void Add(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        pages_[path] = std::move(body);
    }
    void AddEndless(const std::string& path) {
        std::lock_guard lock(mutex_);
        endless_.insert(path);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Port() const { return port_; }

private:
    std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::string, std::string> pages_;
    std::set<std::string> endless_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// One wait of the thread's loop, ending within about `ms` at the latest. The tick posts
// itself again whenever it runs: a tick already due when the wait begins runs in the
// wait's first step, and without another one pending the wait would sleep for good.
inline void WaitAWhile(win32::TimeMs ms) {
    win32::RunLoop& loop = win32::RunLoop::Current();
    win32::TaskId pending = 0;
    std::function<void()> tick = [&] { pending = loop.PostDelayedTask(ms, [&] { tick(); }); };
    tick();
    loop.WaitForWork(false);
    loop.CancelTask(pending);
}

// Runs the real loop until `done` or `timeoutMs` of real time; returns `done()`.
inline bool RunUntil(const std::function<bool()>& done, win32::TimeMs timeoutMs = 10000) {
    win32::TimeMs deadline = win32::Clock::Now() + timeoutMs;
    while (!done() && win32::Clock::Now() < deadline) WaitAWhile(20);
    return done();
}

struct RecordingClient : ChromiumBrowserClient {
    int created = 0;
    int closed = 0;
    int crashed = 0;
    std::vector<std::string> failures;
    std::vector<std::string> titles;
    std::vector<std::string> urls;
    std::vector<bool> loading;
    struct Menu {
        int x, y;
        std::string frameUrl;
    };
    std::vector<Menu> menus;
    struct Popup {
        std::shared_ptr<ChromiumBrowser> opener, popup;
        PopupFeatures features;
        bool popupCreatedYet;
    };
    std::vector<Popup> popups;

    void OnCreated(ChromiumBrowser&) override { ++created; }
    void OnCreateFailed(ChromiumBrowser&, const std::string& why) override {
        failures.push_back(why);
    }
    void OnAddressChange(ChromiumBrowser&, const std::string& url) override {
        urls.push_back(url);
    }
    void OnTitleChange(ChromiumBrowser&, const std::string& title) override {
        titles.push_back(title);
    }
    void OnLoadingStateChange(ChromiumBrowser&, bool isLoading) override {
        loading.push_back(isLoading);
    }
    void OnContextMenu(ChromiumBrowser&, int x, int y, const std::string& frameUrl) override {
        menus.push_back({x, y, frameUrl});
    }
    void OnPopup(ChromiumBrowser& opener, ChromiumBrowser& popup,
                 const PopupFeatures& features) override {
        popups.push_back(
            {opener.shared_from_this(), popup.shared_from_this(), features, popup.IsCreated()});
    }
    void OnRendererCrashed(ChromiumBrowser&) override { ++crashed; }
    void OnClosed(ChromiumBrowser&) override { ++closed; }
};

struct RecordedCall {
    int browser;
    NativeCall call;
};

// Settings for a test engine: its own profile folder, no GPU.
inline ChromiumEngineSettings TestSettings(const std::string& profile) {
    ChromiumEngineSettings settings;
    settings.launch.userDataDir = profile;
    settings.launch.extraSwitches = {"--disable-gpu"};
    return settings;
}

inline bool Contains(const std::vector<std::string>& strings, const std::string& wanted) {
    return std::find(strings.begin(), strings.end(), wanted) != strings.end();
}

// Keeps chromium's own files (certificate store, caches) out of the user's home.
inline void UseTemporaryHome(const std::string& home) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
}

}  // namespace lumeno::cef::chromium::testing
