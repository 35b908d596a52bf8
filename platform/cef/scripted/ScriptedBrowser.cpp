/*
 * Plays the part of a browser without loading anything: the engine supplies a ScriptedPage for
 * each address, and its delays and actions stand in for network and script. A load runs through
 * Navigate, ArriveDocument and FinishLoading, linked by tasks on the engine's work queue and
 * numbered by navigation_, so that steps of a replaced load stop. Scripts and input are only
 * recorded. Client callbacks may close the browser in the middle of a method, which is why the
 * open state is tested again after them, and posted tasks hold a reference so that the browser
 * outlives them.
 */
#include "cef/scripted/ScriptedBrowser.h"

#include <algorithm>

#include "cef/CefMenuModel.h"
#include "cef/FrameV8Context.h"
#include "cef/scripted/ScriptedEngine.h"
#include "cef/scripted/ScriptedV8Value.h"
#include "win32/Windows.h"
#include "win32/base/RunLoop.h"

namespace lumeno::cef::scripted {

ScriptedBrowser::ScriptedBrowser(ScriptedEngine& engine, int identifier, Options options)
    : engine_(&engine),
      identifier_(identifier),
      options_(std::move(options)),
      mainFrame_(new ScriptedFrame(*this, true)) {}

// Frames are reference counted and may be held elsewhere for longer than the browser they point
// to.
ScriptedBrowser::~ScriptedBrowser() { DetachFrames(); }

// The stored number is checked against the engine's browsers, so it reads as 0 once the tools have
// closed and ShowDevTools can open them again.
int ScriptedBrowser::DevToolsIdentifier() const {
    return engine_ && engine_->FindBrowser(devToolsIdentifier_) ? devToolsIdentifier_ : 0;
}

// The main frame comes first, so FrameShowing prefers it when an iframe shows the same address.
std::vector<CefRefPtr<ScriptedFrame>> ScriptedBrowser::Frames() const {
    std::vector<CefRefPtr<ScriptedFrame>> frames{mainFrame_};
    frames.insert(frames.end(), iframes_.begin(), iframes_.end());
    return frames;
}

void ScriptedBrowser::Run(const PageAction& action, const std::u16string& frameUrl) {
    if (!engine_) return;
    CefRefPtr<ScriptedBrowser> self(this);
    // The frame is looked up when the task runs, not when it is posted. An empty address means the
    // main frame, and an address that no frame shows drops the action.
    engine_->Work().Post(0, [self, action, frameUrl] {
        if (!self->IsOpen()) return;
        if (auto frame = frameUrl.empty() ? self->mainFrame_ : self->FrameShowing(frameUrl)) {
            self->Perform(action, frame);
        }
    });
}

// Works once, from the Creating state. The first load is started before OnAfterCreated, but its
// document only arrives through a posted task.
void ScriptedBrowser::Create(const std::u16string& url) {
    if (state_ != State::Creating || !engine_) return;
    window_ = BrowserWindow::Create(options_.windowInfo, *this);
    if (!window_) {
        // Abandon makes the engine forget this browser, which may drop the last other reference;
        // this one keeps the object alive until the return.
        CefRefPtr<ScriptedBrowser> self(this);
        Abandon();
        return;
    }
    state_ = State::Open;
    if (!url.empty()) Navigate(url, NavigationKind::Load);
    if (auto handler = LifeSpanHandler()) handler->OnAfterCreated(this);
}

// The way out for a browser that never opened: unlike Destroy it does not call OnBeforeClose, as
// OnAfterCreated was not called either.
void ScriptedBrowser::Abandon() {
    state_ = State::Closed;
    if (engine_) std::exchange(engine_, nullptr)->Forget(*this);
    DestroyWindowQuietly();
    loading_ = false;
    menu_.Dismiss();
    options_.client = nullptr;
    DetachFrames();
}

void ScriptedBrowser::NavigateFrame(ScriptedFrame& frame, const std::u16string& url) {
    if (!IsOpen()) return;
    if (frame.IsMain()) {
        Navigate(url, NavigationKind::Load);
        return;
    }
    // An iframe's own navigation: the new document replaces the old one in the same frame.
    const ScriptedPage page = engine_->PageFor(url);
    if (page.documentAfterMs == ScriptedPage::kNever) return;
    // Document and load are one step for an iframe: delays of 20 and 30 ms set the address and run
    // the load actions together after 50. A page that never finishes loading still shows its
    // address after 20, without the actions.
    const auto delay = page.documentAfterMs +
                       (page.loadedAfterMs == ScriptedPage::kNever ? 0 : page.loadedAfterMs);
    CefRefPtr<ScriptedBrowser> self(this);
    CefRefPtr<ScriptedFrame> target(&frame);
    const std::uint64_t navigation = navigation_;
    engine_->Work().Post(delay, [self, target, url, page, navigation] {
        // A new load of the main page, or the end of the browser, makes this navigation void.
        if (!target->IsAttached() || self->navigation_ != navigation) return;
        target->SetUrl(url);
        if (page.loadedAfterMs != ScriptedPage::kNever) {
            self->RunAll(navigation, page.onLoad, target);
        }
    });
}

// The code is not run; it is kept with the address its frame showed at the time of the call.
void ScriptedBrowser::RecordScript(ScriptedFrame& frame, std::u16string code,
                                   std::u16string scriptUrl, int startLine) {
    if (!IsOpen()) return;
    scripts_.push_back({frame.Url(), std::move(code), std::move(scriptUrl), startLine});
}

void ScriptedBrowser::Reload() {
    // Repeats the address last asked for, even if its document has not arrived.
    if (IsOpen() && !requestedUrl_.empty()) Navigate(requestedUrl_, NavigationKind::Reload);
}

void ScriptedBrowser::ReloadIgnoreCache() {
    if (IsOpen() && !requestedUrl_.empty()) {
        Navigate(requestedUrl_, NavigationKind::ReloadIgnoringCache);
    }
}

bool ScriptedBrowser::SendProcessMessage(CefProcessId target_process,
                                         CefRefPtr<CefProcessMessage> message) {
    // The script side is the only sender; nothing on it receives messages.
    if (!IsOpen() || !message || target_process != PID_BROWSER) return false;
    CefRefPtr<ScriptedBrowser> self(this);
    // The copy is made before the task is posted, so the message delivered does not depend on what
    // the sender does with its own afterwards.
    CefRefPtr<CefProcessMessage> copy = message->Copy();
    engine_->Work().Post(0, [self, copy] {
        if (self->IsOpen() && self->options_.client) {
            self->options_.client->OnProcessMessageReceived(self, PID_RENDERER, copy);
        }
    });
    return true;
}

void ScriptedBrowser::CloseBrowser(bool) {
    // No scripted page has unload handlers, so a forced close is the same as another.
    if (!IsOpen()) return;
    CefRefPtr<ScriptedBrowser> self(this);
    // Posted, so the close sequence does not run inside the caller, which may be one of the
    // client's own handlers.
    engine_->Work().Post(0, [self] { self->HandleCloseRequest(); });
}

void ScriptedBrowser::ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefBrowserSettings& settings, const CefPoint&) {
    if (!IsOpen() || DevToolsIdentifier() != 0) return;
    devToolsIdentifier_ = engine_
                              ->OpenBrowser({windowInfo, std::move(client), settings, true, 0},
                                            ScriptedEngine::kDevToolsUrl)
                              ->GetIdentifier();
}

void ScriptedBrowser::CloseDevTools() {
    if (!IsOpen()) return;
    if (auto devTools = engine_->FindBrowser(devToolsIdentifier_)) devTools->CloseBrowser(true);
}

CefRefPtr<CefLifeSpanHandler> ScriptedBrowser::LifeSpanHandler() const {
    return options_.client ? options_.client->GetLifeSpanHandler() : nullptr;
}

CefRefPtr<ScriptedFrame> ScriptedBrowser::FrameShowing(const std::u16string& url) const {
    for (const auto& frame : Frames()) {
        if (frame->Url() == url) return frame;
    }
    return nullptr;
}

void ScriptedBrowser::Navigate(const std::u16string& url, NavigationKind kind) {
    navigations_.push_back({url, kind});
    requestedUrl_ = url;
    loading_ = true;
    // The new number makes tasks of earlier loads stale. If load 1 is due in 50 ms and load 2
    // starts meanwhile, load 1 finds navigation_ at 2 when it arrives and does nothing.
    const std::uint64_t navigation = ++navigation_;
    const ScriptedPage page = engine_->PageFor(url);
    // Such a page stays loading, with the old document and title in place, until another
    // navigation.
    if (page.documentAfterMs == ScriptedPage::kNever) return;
    CefRefPtr<ScriptedBrowser> self(this);
    engine_->Work().Post(page.documentAfterMs, [self, navigation, url, kind, page] {
        self->ArriveDocument(navigation, url, kind, page);
    });
}

void ScriptedBrowser::ArriveDocument(std::uint64_t navigation, const std::u16string& url,
                                     NavigationKind kind, const ScriptedPage& page) {
    if (!IsOpen() || navigation_ != navigation) return;
    // The old iframes are detached before they are dropped, so that tasks still holding one see
    // that it is gone.
    for (const auto& frame : iframes_) frame->Detach();
    iframes_.clear();
    mainFrame_->SetUrl(url);
    for (const auto& frameUrl : page.frames) {
        iframes_.push_back(new ScriptedFrame(*this, false, frameUrl));
    }
    hasDocument_ = true;
    menu_.Dismiss();
    // A reload keeps the page's history entry, so only a different title is news.
    const std::u16string title = page.title.empty() ? url : page.title;
    if (kind == NavigationKind::Load || title != title_) ChangeTitle(title);
    // ChangeTitle calls the client, which may have closed the browser and so cleared engine_.
    if (page.loadedAfterMs == ScriptedPage::kNever || !engine_) return;
    CefRefPtr<ScriptedBrowser> self(this);
    engine_->Work().Post(page.loadedAfterMs,
                         [self, navigation, page] { self->FinishLoading(navigation, page); });
}

void ScriptedBrowser::FinishLoading(std::uint64_t navigation, const ScriptedPage& page) {
    if (!IsOpen() || navigation_ != navigation) return;
    // Frames finish before the page holding them.
    for (const auto& frame : std::vector(iframes_)) {
        RunAll(navigation, engine_->PageFor(frame->Url()).onLoad, frame);
    }
    RunAll(navigation, page.onLoad, mainFrame_);
    // An action may have closed the browser or started another load, whose loading state must not
    // be cleared here.
    if (IsOpen() && navigation_ == navigation) loading_ = false;
}

void ScriptedBrowser::RunAll(std::uint64_t navigation, const std::vector<PageAction>& actions,
                             const CefRefPtr<ScriptedFrame>& frame) {
    for (const PageAction& action : actions) {
        // Tested before each action, because the one before may have closed the browser, navigated
        // away or detached the frame.
        if (!IsOpen() || navigation_ != navigation || !frame->IsAttached()) return;
        Perform(action, frame);
    }
}

void ScriptedBrowser::Perform(const PageAction& action, const CefRefPtr<ScriptedFrame>& frame) {
    switch (action.kind) {
        case PageAction::Kind::CallNative:
            CallNative(action, frame);
            break;
        case PageAction::Kind::OpenWindow:
            OpenPopup(action, frame);
            break;
        case PageAction::Kind::SetTitle:
            ChangeTitle(action.text);
            break;
        case PageAction::Kind::ContextMenu:
            OpenContextMenu(frame);
            break;
    }
}

void ScriptedBrowser::CallNative(const PageAction& action, const CefRefPtr<ScriptedFrame>& frame) {
    NativeCall call;
    call.frameUrl = frame->Url();
    call.function = action.text;
    // Kept in a local because the handler may close the browser, which clears engine_, while the
    // context entered below must still be left.
    ScriptedEngine* engine = engine_;
    const V8Extension* extension = engine->FindNative(action.text);
    if (!extension || !extension->handler) {
        // A call to an unknown function is recorded too, with reachedHandler not set here.
        nativeCalls_.push_back(std::move(call));
        return;
    }
    call.reachedHandler = true;
    CefV8ValueList arguments;
    for (const ScriptValue& value : action.arguments) {
        arguments.push_back(new ScriptedV8Value(value));
    }
    CefRefPtr<CefV8Value> receiver = new ScriptedV8Value({ScriptValue::Kind::Object, {}});
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    engine->EnterContext(new FrameV8Context(this, frame));
    call.handled = extension->handler->Execute(action.text, receiver, arguments, retval, exception);
    engine->LeaveContext();
    call.returnedValue = static_cast<bool>(retval);
    call.exception = exception.ToString16();
    // Added only after the handler returns, so calls made inside it are listed before this one.
    nativeCalls_.push_back(std::move(call));
}

void ScriptedBrowser::OpenPopup(const PageAction& action, const CefRefPtr<ScriptedFrame>& frame) {
    // The popup starts with this browser's client and settings and carries its identifier. The
    // handler receives window info, client and settings by reference and may replace them before
    // the popup opens; returning true cancels it.
    Options popup{{}, options_.client, options_.settings, true, identifier_};
    popup.windowInfo.SetAsPopup(nullptr, CefString());
    if (auto handler = LifeSpanHandler()) {
        if (handler->OnBeforePopup(this, frame, action.text, action.target, popup.windowInfo,
                                   popup.client, popup.settings)) {
            return;
        }
    }
    // OnBeforePopup may have closed this browser.
    if (IsOpen()) engine_->OpenBrowser(std::move(popup), action.text);
}

void ScriptedBrowser::ChangeTitle(const std::u16string& title) {
    // Stored before the client is told, so a handler that asks for the title gets the new one.
    // ArriveDocument also compares against it on a reload.
    title_ = title;
    // This engine draws no pages: its view shows the page's address and title.
    if (window_ != nullptr)
        BrowserWindow::ShowAddressAndTitle(window_, mainFrame_->GetURL(), title);
    if (!options_.client) return;
    if (auto handler = options_.client->GetDisplayHandler()) handler->OnTitleChange(this, title);
}

void ScriptedBrowser::OpenContextMenu(const CefRefPtr<ScriptedFrame>& frame) {
    CefRefPtr<CefMenuModel> model = BrowserContextMenu::Build(this, options_.client, frame);
    // Building the menu involves the client, so the browser may be closed by now.
    if (!IsOpen()) return;
    menu_.Show(*model, frame);
    if (!menu_.Shown()) return;
    // The menu waits for its choice; it runs from the loop, not inside the engine's work.
    CefRefPtr<ScriptedBrowser> self(this);
    win32::RunLoop::Current().PostTask([self] { self->ShowContextMenu(); });
}

void ScriptedBrowser::ShowContextMenu() {
    if (!IsOpen() || !window_) return;
    std::optional<BrowserContextMenu::Choice> choice = menu_.Track(window_, POINT{0, 0});
    // The browser may have closed while the menu was up. The chosen command then goes back to the
    // engine's queue instead of running here.
    if (!choice || !IsOpen() || !engine_) return;
    CefRefPtr<ScriptedBrowser> self(this);
    engine_->Work().Post(
        0, [self, choice = *choice] { self->RunMenuCommand(choice.commandId, choice.frame); });
}

void ScriptedBrowser::RunMenuCommand(int commandId, const CefRefPtr<CefFrame>& frame) {
    if (!IsOpen()) return;
    // A true result asks for a reload, which is done here because RunCommand only receives the
    // browser as an argument.
    if (BrowserContextMenu::RunCommand(this, options_.client, frame, commandId)) Reload();
}

bool ScriptedBrowser::OnWindowClose() {
    if (close_.WindowMayClose(IsOpen())) return true;
    // The window waits for the browser's close sequence, which sends WM_CLOSE again.
    CloseBrowser(false);
    return false;
}

void ScriptedBrowser::OnWindowDestroyed() {
    // The window is already going, so the handle is cleared first; otherwise Destroy would destroy
    // it a second time.
    window_ = nullptr;
    Destroy();
}

void ScriptedBrowser::HandleCloseRequest() {
    if (IsOpen()) close_.Run(this, LifeSpanHandler(), window_);
}

// The order matters. The developer tools close first, while engine_ can still find them. The state
// turns Closed before any callback, so a nested call returns at once. OnBeforeClose runs while the
// client and the window are still there, since the handler is reached through the client. The
// engine forgets the browser last, and the local reference keeps the object alive to the end.
void ScriptedBrowser::Destroy() {
    if (!IsOpen()) return;
    CefRefPtr<ScriptedBrowser> self(this);
    if (auto devTools = engine_->FindBrowser(devToolsIdentifier_)) devTools->Destroy();
    state_ = State::Closed;
    loading_ = false;
    menu_.Dismiss();
    if (auto handler = LifeSpanHandler()) handler->OnBeforeClose(this);
    DestroyWindowQuietly();
    options_.client = nullptr;
    DetachFrames();
    ScriptedEngine* engine = std::exchange(engine_, nullptr);
    engine->Forget(*this);
}

void ScriptedBrowser::DestroyWindowQuietly() {
    // Clearing window_ first makes a repeated or nested call do nothing, and detaching before
    // DestroyWindow cuts the window's link to this browser.
    if (HWND window = std::exchange(window_, nullptr)) {
        BrowserWindow::Detach(window);
        DestroyWindow(window);
    }
}

void ScriptedBrowser::DetachFrames() {
    // The main frame is kept, only detached, so mainFrame_ is still valid to read after the close;
    // the iframes are let go.
    mainFrame_->Detach();
    for (const auto& frame : iframes_) frame->Detach();
    iframes_.clear();
}

void ScriptedBrowser::SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type,
                                          bool mouseUp, int clickCount) {
    if (!IsOpen()) return;
    Input input{Input::Kind::MouseClick};
    input.mouse = event;
    input.button = type;
    input.mouseUp = mouseUp;
    input.clickCount = clickCount;
    input_.push_back(input);
}

void ScriptedBrowser::SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) {
    if (!IsOpen()) return;
    Input input{Input::Kind::MouseMove};
    input.mouse = event;
    // For a move this field records that the mouse left the page, not that a button was released.
    input.mouseUp = mouseLeave;
    input_.push_back(input);
}

void ScriptedBrowser::SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) {
    if (!IsOpen()) return;
    Input input{Input::Kind::MouseWheel};
    input.mouse = event;
    input.deltaX = deltaX;
    input.deltaY = deltaY;
    input_.push_back(input);
}

void ScriptedBrowser::SetFocus(bool focus) {
    if (!IsOpen()) return;
    // Losing focus only changes the flag; the window is touched only when focus is gained.
    if (focus) BrowserWindow::FocusPage(window_);
    pageFocused_ = focus;
}

void ScriptedBrowser::SendKeyEvent(const CefKeyEvent& event) {
    if (!IsOpen()) return;
    Input input{Input::Kind::Key};
    input.key = event;
    input_.push_back(input);
}

}  // namespace lumeno::cef::scripted
