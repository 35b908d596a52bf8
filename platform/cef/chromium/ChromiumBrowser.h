// One page target of the engine: a browser as the engine interface knows it.
//
// Made by ChromiumEngine (CreateBrowser, or a page's window.open). Until the target is
// attached, commands are held and sent in order once it is. Every command is bounded by
// the connection's time limit; results come back through callbacks, never by waiting.
// State (URL, title, loading) is what the page's events last said.
//
// Thread: UI thread only. Owned by shared pointer: the engine keeps one until the browser
// closes; a closed browser (or one whose engine is gone) accepts calls and does nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cef/chromium/ChromiumBrowserClient.h"
#include "cef/chromium/DevToolsConnection.h"
#include "cef/chromium/DevToolsSession.h"

namespace lumeno::cef::chromium {

class ChromiumEngine;

class ChromiumBrowser : public std::enable_shared_from_this<ChromiumBrowser> {
public:
    using ScriptResult = std::function<void(bool ok, const Json& value)>;
    using Screenshot = std::function<void(bool ok, const std::vector<std::uint8_t>& png)>;

    int Identifier() const { return identifier_; }
    bool IsPopup() const { return isPopup_; }
    // The browser whose page opened this one, while it is open; null otherwise.
    std::shared_ptr<ChromiumBrowser> Opener() const { return opener_.lock(); }
    const std::string& TargetId() const { return targetId_; }

    bool IsCreated() const { return created_; }
    bool IsClosed() const { return closed_; }
    bool IsLoading() const { return loading_; }
    bool HasDocument() const { return hasDocument_; }
    const std::string& Url() const { return url_; }
    const std::string& Title() const { return title_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    ChromiumBrowserClient* Client() const { return client_; }
    // The client must outlive the browser or be replaced first.
    void SetClient(ChromiumBrowserClient* client) { client_ = client; }

    // `onReply` (optional) gets the engine's answer to the request: an error when the
    // navigation could not even start (an address it cannot load, for instance).
    void Navigate(const std::string& url, ReplyHandler onReply = {});
    void Reload(ReplyHandler onReply = {});
    void ReloadIgnoringCache(ReplyHandler onReply = {});
    void StopLoad();
    // Runs `code` in the main frame; `onResult` (optional) gets its value or the error.
    void ExecuteScript(const std::string& code, ScriptResult onResult = {});
    // The viewport, in CSS pixels.
    void Resize(int width, int height);
    // Whether the page behaves as the focused one (its focused element, focus events,
    // document.hasFocus()), whatever the headless browser's own window focus.
    void SetPageFocus(bool focused);
    // One command of the protocol's Input domain (Input.dispatchMouseEvent …), in order
    // with the others; a person's input has no answer to wait for.
    void DispatchInput(const std::string& method, Json params);
    // PNG of the current picture at the browser's size.
    void CaptureScreenshot(Screenshot onPicture);
    // Closes the target; OnClosed follows.
    void Close();

    // The developer tools have no window here; only whether they were asked for is kept.
    void ShowDevTools() { devToolsShown_ = true; }
    void CloseDevTools() { devToolsShown_ = false; }
    bool DevToolsShown() const { return devToolsShown_; }

    ChromiumBrowser(ChromiumEngine& engine, int identifier, bool isPopup,
                    ChromiumBrowserClient* client, int width, int height);
    ~ChromiumBrowser();
    ChromiumBrowser(const ChromiumBrowser&) = delete;
    ChromiumBrowser& operator=(const ChromiumBrowser&) = delete;

private:
    friend class ChromiumEngine;

    // Engine side.
    void SetTarget(const std::string& targetId) { targetId_ = targetId; }
    void SetOpener(const std::shared_ptr<ChromiumBrowser>& opener) { opener_ = opener; }
    // The target is attached and paused: set it up, let `beforeResume` run, resume it.
    void Attach(std::unique_ptr<DevToolsSession> session,
                const std::function<void()>& beforeResume);
    void OnTargetInfo(const Json& targetInfo);
    void OnTargetCrashed();
    void OnChildAttached(const Json& params);
    void MarkClosed();
    void ForgetEngine() { engine_ = nullptr; }
    // The oldest window.open of this page whose target has not appeared yet.
    bool HasWindowOpen() const { return !windowOpens_.empty(); }
    PopupFeatures TakeWindowOpen();
    // Runs `attach` once this page's next window.open event is in (or at once if it is).
    void WhenWindowOpenKnown(std::function<void()> attach) {
        if (HasWindowOpen()) {
            attach();
        } else {
            popupsAwaitingFeatures_.push_back(std::move(attach));
        }
    }
    void FailCreation(const std::string& why);

    void Send(std::string method, Json params, ReplyHandler onReply = {});
    void SetUpSession(DevToolsSession& session);
    void OnSessionEvent(const std::string& method, const Json& params);
    void OnChildEvent(const std::string& sessionId, const std::string& method, const Json& params);
    void OnBinding(const Json& params);
    void FinishLoading();
    void SetLoading(bool loading);
    void SetUrl(const std::string& url);
    void SetTitle(const std::string& title);

    ChromiumEngine* engine_;
    int identifier_;
    bool isPopup_;
    ChromiumBrowserClient* client_;
    int width_;
    int height_;
    std::weak_ptr<ChromiumBrowser> opener_;
    std::string targetId_;
    std::unique_ptr<DevToolsSession> session_;
    std::vector<std::unique_ptr<DevToolsSession>> frameSessions_;  // out-of-process frames
    std::vector<std::function<void()>> held_;  // commands given before the session existed
    std::deque<PopupFeatures> windowOpens_;    // asked for by this page, target not yet seen
    // Popups of this page whose target came before the page's window.open event.
    std::deque<std::function<void()>> popupsAwaitingFeatures_;
    bool holdBypass_ = false;
    bool created_ = false;
    bool closed_ = false;
    bool closing_ = false;
    bool loading_ = false;
    std::uint64_t loads_ = 0;  // grows with every load of the main frame
    bool hasDocument_ = false;
    bool devToolsShown_ = false;
    std::string url_;
    std::string title_;
};

}  // namespace lumeno::cef::chromium
