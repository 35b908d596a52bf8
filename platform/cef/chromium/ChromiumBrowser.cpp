#include "cef/chromium/ChromiumBrowser.h"

#include <array>

#include "cef/chromium/ChromiumEngine.h"
#include "cef/chromium/PageScript.h"
#include "win32/base/RunLoop.h"

namespace lumeno::cef::chromium {
namespace {

std::string Text(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
    std::array<int, 256> value;
    value.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(alphabet[i])] = i;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        int v = value[static_cast<unsigned char>(c)];
        if (v < 0) continue;  // padding and line breaks
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// Arms the page's prelude for the current document (see PageScript): its listeners, and
// the title of a top-level document reported if it is new.
constexpr const char* kArmPrelude = "typeof __lumenoArm==='function'&&__lumenoArm()";

// A reply handler that must still run when the call cannot be sent: later, from the loop.
void FailLater(ReplyHandler onReply, const char* why) {
    if (!onReply) return;
    win32::RunLoop::Current().PostTask([onReply = std::move(onReply), why] {
        onReply(DevToolsReply{false, Json::object(), why});
    });
}

}  // namespace

ChromiumBrowser::ChromiumBrowser(ChromiumEngine& engine, int identifier, bool isPopup,
                                 ChromiumBrowserClient* client, int width, int height)
    : engine_(&engine),
      identifier_(identifier),
      isPopup_(isPopup),
      client_(client),
      width_(width),
      height_(height) {}

ChromiumBrowser::~ChromiumBrowser() = default;

void ChromiumBrowser::Navigate(const std::string& url, ReplyHandler onReply) {
    Send("Page.navigate", {{"url", url}}, std::move(onReply));
}

void ChromiumBrowser::Reload(ReplyHandler onReply) {
    Send("Page.reload", {{"ignoreCache", false}}, std::move(onReply));
}

void ChromiumBrowser::ReloadIgnoringCache(ReplyHandler onReply) {
    Send("Page.reload", {{"ignoreCache", true}}, std::move(onReply));
}

void ChromiumBrowser::StopLoad() { Send("Page.stopLoading", Json::object()); }

void ChromiumBrowser::ExecuteScript(const std::string& code, ScriptResult onResult) {
    Json params = {{"expression", code}, {"returnByValue", static_cast<bool>(onResult)}};
    if (!onResult) {
        Send("Runtime.evaluate", std::move(params));
        return;
    }
    Send("Runtime.evaluate", std::move(params), [onResult](const DevToolsReply& reply) {
        if (!reply.ok) {
            onResult(false, reply.error);
            return;
        }
        if (auto thrown = reply.result.find("exceptionDetails"); thrown != reply.result.end()) {
            std::string text = Text(thrown->value("exception", Json::object()), "description");
            onResult(false, text.empty() ? Text(*thrown, "text") : text);
            return;
        }
        onResult(true, reply.result.value("result", Json::object()).value("value", Json()));
    });
}

void ChromiumBrowser::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    Send("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

void ChromiumBrowser::SetPageFocus(bool focused) {
    Send("Emulation.setFocusEmulationEnabled", {{"enabled", focused}});
}

void ChromiumBrowser::DispatchInput(const std::string& method, Json params) {
    Send(method, std::move(params));
}

void ChromiumBrowser::CaptureScreenshot(Screenshot onPicture) {
    Send("Page.captureScreenshot", {{"format", "png"}},
         [onPicture = std::move(onPicture)](const DevToolsReply& reply) {
             if (!onPicture) return;
             std::string data = reply.ok ? Text(reply.result, "data") : "";
             onPicture(!data.empty(), DecodeBase64(data));
         });
}

void ChromiumBrowser::Close() {
    if (closed_ || closing_) return;
    closing_ = true;
    if (targetId_.empty() || !engine_ || !engine_->Connection()) {
        MarkClosed();  // the engine's answer, if any, finds the browser closed
        return;
    }
    std::weak_ptr<ChromiumBrowser> self = weak_from_this();
    engine_->Connection()->Call(
        "Target.closeTarget", {{"targetId", targetId_}}, "",
        [self](const DevToolsReply&) {
            if (auto b = self.lock()) b->MarkClosed();
        },
        engine_->CallTimeout());
}

void ChromiumBrowser::Send(std::string method, Json params, ReplyHandler onReply) {
    if (closed_ || !engine_) {
        FailLater(std::move(onReply), DevToolsConnection::kClosed);
        return;
    }
    if (!session_ || (!created_ && !holdBypass_)) {
        held_.push_back([this, method = std::move(method), params = std::move(params),
                         onReply = std::move(onReply)]() mutable {
            Send(std::move(method), std::move(params), std::move(onReply));
        });
        return;
    }
    ReplyHandler kept = onReply;
    if (session_->Call(method, std::move(params), std::move(onReply), engine_->CallTimeout()) ==
        0) {
        FailLater(std::move(kept), DevToolsConnection::kClosed);
    }
}

void ChromiumBrowser::SetUpSession(DevToolsSession& session) {
    // Sent one after another without waiting: a paused target answers only once resumed,
    // and it takes commands in order, so the last one below resumes it set up.
    // Without the page domain enabled, scripts for new documents never run in a frame's
    // own target, and without the runtime domain bindings never appear.
    session.Call("Page.enable", Json::object());
    session.Call("Runtime.enable", Json::object());
    session.Call("Runtime.addBinding", {{"name", PageScript::kBindingName}});
    for (const std::string& script : engine_->Scripts()) {
        session.Call("Page.addScriptToEvaluateOnNewDocument",
                     {{"source", script}, {"runImmediately", true}});
    }
    // The page's pictures for its window: the engine sends one whenever what it shows
    // changes, at the page's size (which follows the window).
    session.Call("Page.startScreencast", {{"format", "png"}, {"everyNthFrame", 1}});
    // Frames of other sites run in their own processes and attach as targets of their own.
    session.Call("Target.setAutoAttach",
                 {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}});
}

void ChromiumBrowser::Attach(std::unique_ptr<DevToolsSession> session,
                             const std::function<void()>& beforeResume) {
    if (closed_ || session_) return;
    session_ = std::move(session);
    session_->SetEventHandler(
        [this](const std::string& m, const Json& p) { OnSessionEvent(m, p); });
    SetUpSession(*session_);
    holdBypass_ = true;  // the size and the popup's owner go out before the resume
    if (width_ > 0 && height_ > 0) Resize(width_, height_);
    if (beforeResume) beforeResume();
    holdBypass_ = false;
    if (closed_) return;

    std::weak_ptr<ChromiumBrowser> self = weak_from_this();
    session_->Call(
        "Runtime.runIfWaitingForDebugger", Json::object(),
        [self](const DevToolsReply& reply) {
            auto b = self.lock();
            if (!b || b->closed_) return;
            if (!reply.ok) {
                b->FailCreation(reply.error);
                return;
            }
            b->created_ = true;
            // Only now: a navigation sent earlier may commit in a new renderer
            // before that renderer has the scripts for new documents.
            auto held = std::move(b->held_);
            b->held_.clear();
            for (auto& command : held) command();
            if (b->client_) b->client_->OnCreated(*b);
        },
        engine_->CallTimeout());
}

void ChromiumBrowser::OnSessionEvent(const std::string& method, const Json& params) {
    std::string frameId = Text(params, "frameId");
    if (method == "Page.frameStartedLoading") {
        if (frameId != targetId_) return;
        ++loads_;
        SetLoading(true);
    } else if (method == "Page.frameStoppedLoading") {
        if (frameId == targetId_) FinishLoading();
    } else if (method == "Page.frameNavigated") {
        const Json& frame = params.value("frame", Json::object());
        if (frame.contains("parentId")) return;
        hasDocument_ = true;
        SetUrl(Text(frame, "url") + Text(frame, "urlFragment"));
        // A popup's first page may keep the global object of the blank page before it,
        // and with it the earlier prelude, which then must arm itself for the new document.
        Send("Runtime.evaluate", {{"expression", kArmPrelude}});
    } else if (method == "Page.navigatedWithinDocument") {
        if (frameId == targetId_) SetUrl(Text(params, "url"));
    } else if (method == "Page.windowOpen") {
        PopupFeatures features{Text(params, "url"), Text(params, "windowName"), {}};
        for (const Json& f : params.value("windowFeatures", Json::array())) {
            if (f.is_string()) features.features.push_back(f.get<std::string>());
        }
        windowOpens_.push_back(std::move(features));
        if (!popupsAwaitingFeatures_.empty()) {
            auto resume = std::move(popupsAwaitingFeatures_.front());
            popupsAwaitingFeatures_.pop_front();
            resume();
        }
    } else if (method == "Page.screencastFrame") {
        // Each frame is acknowledged, or the engine sends no more.
        Send("Page.screencastFrameAck", {{"sessionId", params.value("sessionId", 0)}});
        std::vector<std::uint8_t> png = DecodeBase64(Text(params, "data"));
        if (client_ && !png.empty()) client_->OnPageFrame(*this, png);
    } else if (method == "Page.javascriptDialogOpening") {
        // There is no one to answer a dialog; a page left waiting would hang for good.
        Send("Page.handleJavaScriptDialog", {{"accept", true}});
    } else if (method == "Runtime.bindingCalled") {
        OnBinding(params);
    } else if (method == "Inspector.targetCrashed") {
        OnTargetCrashed();
    } else if (method == "Target.attachedToTarget") {
        OnChildAttached(params);
    } else if (method == "Target.detachedFromTarget") {
        std::string child = Text(params, "sessionId");
        std::erase_if(frameSessions_, [&](const auto& s) { return s->SessionId() == child; });
    }
}

void ChromiumBrowser::FinishLoading() {
    // The prelude is asked once more for the document's title, so that the title is in
    // before the load is reported done: the title it sends comes ahead of the answer.
    const std::uint64_t load = loads_;
    std::weak_ptr<ChromiumBrowser> self = weak_from_this();
    Send("Runtime.evaluate", {{"expression", kArmPrelude}}, [self, load](const DevToolsReply&) {
        if (auto b = self.lock(); b && b->loads_ == load) b->SetLoading(false);
    });
}

void ChromiumBrowser::OnChildAttached(const Json& params) {
    std::string sessionId = Text(params, "sessionId");
    const Json& info = params.value("targetInfo", Json::object());
    if (sessionId.empty() || !engine_ || !engine_->Connection()) return;
    auto child = std::make_unique<DevToolsSession>(*engine_->Connection(), sessionId,
                                                   Text(info, "targetId"));
    if (Text(info, "type") == "iframe") {
        child->SetEventHandler([this, sessionId](const std::string& m, const Json& p) {
            OnChildEvent(sessionId, m, p);
        });
        SetUpSession(*child);
    }
    child->Call("Runtime.runIfWaitingForDebugger", Json::object());
    if (Text(info, "type") == "iframe") frameSessions_.push_back(std::move(child));
}

void ChromiumBrowser::OnChildEvent(const std::string& sessionId, const std::string& method,
                                   const Json& params) {
    if (method == "Runtime.bindingCalled") {
        OnBinding(params);
    } else if (method == "Target.attachedToTarget") {
        OnChildAttached(params);
    } else if (method == "Target.detachedFromTarget") {
        std::string child = Text(params, "sessionId");
        std::erase_if(frameSessions_, [&](const auto& s) {
            return s->SessionId() == child && s->SessionId() != sessionId;
        });
    }
}

void ChromiumBrowser::OnBinding(const Json& params) {
    if (Text(params, "name") != PageScript::kBindingName) return;
    auto message = PageScript::Parse(Text(params, "payload"));
    if (!message) return;
    if (message->kind == PageScript::Message::Kind::Title) {
        SetTitle(message->title);
        return;
    }
    if (message->kind == PageScript::Message::Kind::ContextMenu) {
        if (client_) client_->OnContextMenu(*this, message->x, message->y, message->frameUrl);
        return;
    }
    if (engine_) {
        engine_->OnNativeCall(
            *this, NativeCall{std::move(message->function), std::move(message->arguments),
                              std::move(message->frameUrl)});
    }
}

void ChromiumBrowser::OnTargetInfo(const Json& targetInfo) {
    std::string url = Text(targetInfo, "url");
    if (!url.empty()) SetUrl(url);
}

void ChromiumBrowser::OnTargetCrashed() {
    SetLoading(false);
    if (client_) client_->OnRendererCrashed(*this);
}

void ChromiumBrowser::FailCreation(const std::string& why) {
    if (closed_) return;
    if (client_) client_->OnCreateFailed(*this, why);
    if (!targetId_.empty() && engine_ && engine_->Connection()) {
        engine_->Connection()->Call("Target.closeTarget", {{"targetId", targetId_}}, "", {});
    }
    MarkClosed();
}

void ChromiumBrowser::MarkClosed() {
    if (closed_) return;
    closed_ = true;
    created_ = false;
    loading_ = false;
    held_.clear();
    frameSessions_.clear();
    if (session_) session_->Detach();
    if (client_) client_->OnClosed(*this);
    if (engine_) engine_->Forget(*this);
}

PopupFeatures ChromiumBrowser::TakeWindowOpen() {
    if (windowOpens_.empty()) return {};
    PopupFeatures features = std::move(windowOpens_.front());
    windowOpens_.pop_front();
    return features;
}

void ChromiumBrowser::SetLoading(bool loading) {
    if (loading == loading_) return;
    loading_ = loading;
    if (client_) client_->OnLoadingStateChange(*this, loading);
}

void ChromiumBrowser::SetUrl(const std::string& url) {
    if (url == url_) return;
    url_ = url;
    if (client_) client_->OnAddressChange(*this, url);
}

void ChromiumBrowser::SetTitle(const std::string& title) {
    if (title == title_) return;
    title_ = title;
    if (client_) client_->OnTitleChange(*this, title);
}

}  // namespace lumeno::cef::chromium
