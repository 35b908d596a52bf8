/*
 * Ties one engine page to a desktop window and to the interfaces the program calls, and takes them
 * together from Creating through Open to Closed. Requests from the program mostly do nothing
 * unless the browser is open. Work that may run client code or end the browser is often posted
 * through Later with a counted reference held, and looks at the state again when it runs. An
 * opened browser ends in Destroy, which tells the client; one that never opened, or whose engine
 * stopped, ends in Abandon, which does not. Both finish in LetGo, which cuts the links to page,
 * client and backend.
 */
#include "cef/chromium/adapter/ChromiumCefBrowser.h"

#include <algorithm>

#include "cef/CefMenuModel.h"
#include "cef/chromium/adapter/ChromiumBackend.h"
#include "win32/Windows.h"
#include "win32/base/RunLoop.h"
#include "win32/gdi32/PngCodec.h"

namespace lumeno::cef::chromium {
namespace {

// Puts the task on this thread's run loop, so that it runs there and not inside the current call.
void Later(std::function<void()> task) { win32::RunLoop::Current().PostTask(std::move(task)); }

}  // namespace

ChromiumCefBrowser::ChromiumCefBrowser(ChromiumBackend& backend, Options options)
    : backend_(&backend), options_(std::move(options)), mainFrame_(new ChromiumCefFrame(*this)) {}

// The page is shared and the frame is counted, so either may outlive the browser; their links back
// to it are cut here.
ChromiumCefBrowser::~ChromiumCefBrowser() {
    if (page_) page_->SetClient(nullptr);
    mainFrame_->Detach();
}

// Needed before any navigation or window. No later step clears page_, so code that has seen the
// browser open uses it without a check.
void ChromiumCefBrowser::Bind(std::shared_ptr<ChromiumBrowser> page) {
    page_ = std::move(page);
    identifier_ = page_->Identifier();
    page_->SetClient(this);
}

// Skips the IsOpen test that Navigate makes, because the browser is still Creating at this point.
void ChromiumCefBrowser::LoadFirstPage(const std::string& url) {
    StartNavigation(&ChromiumBrowser::Navigate, url);
}

bool ChromiumCefBrowser::MakeWindow() {
    window_ = BrowserWindow::Create(options_.windowInfo, *this);
    if (!window_) return false;
    // A resize reported while Create runs finds window_ still null and is ignored, so the first
    // fit is made here.
    FitPageToWindow();
    return true;
}

void ChromiumCefBrowser::Abandon() {
    // LetGo makes the backend drop its reference, which may be the last one besides this.
    CefRefPtr<ChromiumCefBrowser> self(this);
    // Set before the window goes: if its destruction is still reported, OnWindowDestroyed finds a
    // closed browser and does nothing more.
    state_ = State::Closed;
    if (HWND window = std::exchange(window_, nullptr)) {
        BrowserWindow::Detach(window);
        DestroyWindow(window);
    }
    LetGo();
}

CefRefPtr<CefFrame> ChromiumCefBrowser::FrameShowing(const std::string& url) {
    if (url == url_) return mainFrame_;
    // Any other address gets a new frame object that is given the address and no browser.
    return new ChromiumCefFrame(CefString(url).ToString16());
}

bool ChromiumCefBrowser::Shows(HWND window) const {
    // Both handles have to be set: GetParent returns null for a window without a parent or owner,
    // which would otherwise match a browser that has no window yet.
    return window && window_ && (window == window_ || GetParent(window) == window_);
}

void ChromiumCefBrowser::OnDevToolsClosed() {
    // Back to 0, so that ShowDevTools can open them again.
    devToolsId_ = 0;
    if (page_) page_->CloseDevTools();
}

void ChromiumCefBrowser::Navigate(const std::string& url) {
    if (IsOpen()) StartNavigation(&ChromiumBrowser::Navigate, url);
}

void ChromiumCefBrowser::RunScript(const std::string& code) {
    if (IsOpen()) page_->ExecuteScript(code);
}

CefString ChromiumCefBrowser::MainFrameUrl() const { return CefString(url_); }

bool ChromiumCefBrowser::IsLoading() {
    // The flag covers the time between the request and the engine's answer, when the page itself
    // may not count as loading yet.
    return IsOpen() && (navigationPending_ || page_->IsLoading());
}

bool ChromiumCefBrowser::HasDocument() { return IsOpen() && page_->HasDocument(); }

void ChromiumCefBrowser::Reload() {
    if (IsOpen()) StartReload(&ChromiumBrowser::Reload);
}

void ChromiumCefBrowser::ReloadIgnoreCache() {
    if (IsOpen()) StartReload(&ChromiumBrowser::ReloadIgnoringCache);
}

bool ChromiumCefBrowser::SendProcessMessage(CefProcessId target_process,
                                            CefRefPtr<CefProcessMessage> message) {
    // The script side is the only sender; nothing on it receives messages.
    if (IsClosed() || !message || target_process != PID_BROWSER) return false;
    // A copy, so that changes the sender makes to its message afterwards do not reach the
    // receiver.
    CefRefPtr<CefProcessMessage> copy = message->Copy();
    // Neither closed nor open means Creating; OnCreated sends the held messages on.
    if (!IsOpen()) {
        heldMessages_.push_back(std::move(copy));
        return true;
    }
    Deliver(std::move(copy));
    return true;
}

void ChromiumCefBrowser::CloseBrowser(bool) {
    // Target.closeTarget skips unload handlers either way; a forced close is the same.
    if (!IsOpen()) return;
    CefRefPtr<ChromiumCefBrowser> self(this);
    Later([self] { self->HandleCloseRequest(); });
}

void ChromiumCefBrowser::ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                      const CefBrowserSettings& settings, const CefPoint&) {
    if (!IsOpen() || devToolsId_ != 0) return;
    // The two browsers know each other by identifier: devToolsId_ on this side, inspectedId on the
    // other. Destroy uses whichever is set to end or inform the other one.
    auto tools = backend_->OpenBrowser({windowInfo, std::move(client), settings, true, identifier_},
                                       ChromiumBackend::kDevToolsUrl);
    if (!tools) return;
    devToolsId_ = tools->GetIdentifier();
    page_->ShowDevTools();
}

void ChromiumCefBrowser::CloseDevTools() {
    if (!IsOpen()) return;
    if (auto tools = backend_->FindBrowser(devToolsId_)) tools->CloseBrowser(true);
}

void ChromiumCefBrowser::SetFocus(bool focus) {
    if (!IsOpen()) return;
    // Only gaining focus touches the desktop's focus; on a loss just the page is told.
    if (focus) BrowserWindow::FocusPage(window_);
    page_->SetPageFocus(focus);
}

void ChromiumCefBrowser::SendMouseClickEvent(const CefMouseEvent& event,
                                             cef_mouse_button_type_t type, bool mouseUp,
                                             int clickCount) {
    if (!IsOpen()) return;
    InputCommand command = ChromiumInput::MouseClick(event, type, mouseUp, clickCount);
    page_->DispatchInput(command.method, std::move(command.params));
}

void ChromiumCefBrowser::SendMouseMoveEvent(const CefMouseEvent& event, bool) {
    // The protocol has no leave: the page hears the next move, wherever it is.
    if (!IsOpen()) return;
    InputCommand command = ChromiumInput::MouseMove(event);
    page_->DispatchInput(command.method, std::move(command.params));
}

void ChromiumCefBrowser::SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) {
    if (!IsOpen()) return;
    InputCommand command = ChromiumInput::MouseWheel(event, deltaX, deltaY);
    page_->DispatchInput(command.method, std::move(command.params));
}

void ChromiumCefBrowser::SendKeyEvent(const CefKeyEvent& event) {
    if (!IsOpen()) return;
    // A key event that yields no command is dropped.
    if (std::optional<InputCommand> command = input_.Key(event)) {
        page_->DispatchInput(command->method, std::move(command->params));
    }
}

void ChromiumCefBrowser::OnCreated(ChromiumBrowser&) {
    // Opens a browser once; a report after it has opened or been abandoned changes nothing.
    if (state_ != State::Creating) return;
    // An accepted popup has its window from OfferPopup already; other browsers get theirs here.
    if (!window_ && !MakeWindow()) {
        Abandon();
        return;
    }
    FitPageToWindow();
    // Open before the client hears of it, so that calls it makes from OnAfterCreated, such as
    // GetWindowHandle or a navigation, take effect.
    state_ = State::Open;
    CefRefPtr<ChromiumCefBrowser> self(this);
    if (auto handler = LifeSpanHandler()) handler->OnAfterCreated(this);
    // The list is emptied before the loop, and Deliver only posts, so the client receives these
    // after OnAfterCreated has returned.
    for (auto& message : std::exchange(heldMessages_, {})) Deliver(std::move(message));
}

void ChromiumCefBrowser::OnCreateFailed(ChromiumBrowser&, const std::string&) {
    if (state_ == State::Creating) Abandon();
}

void ChromiumCefBrowser::OnAddressChange(ChromiumBrowser& page, const std::string& url) {
    if (page.HasDocument()) url_ = url;
}

void ChromiumCefBrowser::OnTitleChange(ChromiumBrowser& page, const std::string& title) {
    // The blank page every target starts with has a title too; it is not the browser's.
    if (!IsOpen() || !page.HasDocument() || !options_.client) return;
    if (auto handler = options_.client->GetDisplayHandler()) handler->OnTitleChange(this, title);
}

void ChromiumCefBrowser::OnPageFrame(ChromiumBrowser&, const std::vector<std::uint8_t>& png) {
    if (window_ == nullptr) return;
    std::optional<win32::Bitmap> picture =
        win32::DecodePng(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    // A picture that cannot be decoded is skipped, and the window is not given a new one.
    if (picture) BrowserWindow::ShowPicture(window_, std::move(*picture));
}

void ChromiumCefBrowser::OnContextMenu(ChromiumBrowser&, int x, int y,
                                       const std::string& frameUrl) {
    if (!IsOpen()) return;
    CefRefPtr<ChromiumCefBrowser> self(this);
    CefRefPtr<CefFrame> frame = FrameShowing(frameUrl);
    CefRefPtr<CefMenuModel> model = BrowserContextMenu::Build(this, options_.client, frame);
    // Building the menu involves the client, which may have ended the browser by now.
    if (!IsOpen()) return;
    menu_.Show(*model, frame);
    // The menu waits for its choice: from the loop, not inside the pipe's input.
    if (menu_.Shown()) Later([self, x, y] { self->ShowContextMenu(POINT{x, y}); });
}

void ChromiumCefBrowser::ShowContextMenu(POINT at) {
    if (!IsOpen() || !window_) return;
    std::optional<BrowserContextMenu::Choice> choice = menu_.Track(window_, at);
    // The browser may have closed while the menu waited, even if something was chosen.
    if (!choice || !IsOpen()) return;
    CefRefPtr<ChromiumCefBrowser> self(this);
    Later([self, choice = *choice] { self->RunMenuCommand(choice.commandId, choice.frame); });
}

void ChromiumCefBrowser::OnPopup(ChromiumBrowser&, ChromiumBrowser& popup,
                                 const PopupFeatures& features) {
    if (!IsOpen()) {
        // Without a client the popup's own closing is reported to no one.
        popup.SetClient(nullptr);
        popup.Close();
        return;
    }
    backend_->OfferPopup(*this, popup, features);
}

void ChromiumCefBrowser::OnClosed(ChromiumBrowser&) {
    // From inside the engine's own bookkeeping: the browser ends right after.
    if (IsClosed()) return;
    CefRefPtr<ChromiumCefBrowser> self(this);
    // End settles how to finish: an open browser goes through its window, one still Creating is
    // abandoned.
    Later([self] { self->End(); });
}

bool ChromiumCefBrowser::OnWindowClose() {
    if (close_.WindowMayClose(IsOpen())) return true;
    // The window waits for the browser's close sequence, which sends WM_CLOSE again.
    CloseBrowser(false);
    return false;
}

void ChromiumCefBrowser::OnWindowDestroyed() {
    // The handle is dead from here on; clearing it first keeps Destroy and Abandon from destroying
    // the window a second time.
    window_ = nullptr;
    if (IsOpen()) {
        Destroy();
    } else if (!IsClosed()) {
        Abandon();
    }
}

void ChromiumCefBrowser::OnWindowResized(int, int) {
    if (page_) FitPageToWindow();
}

CefRefPtr<CefLifeSpanHandler> ChromiumCefBrowser::LifeSpanHandler() const {
    return options_.client ? options_.client->GetLifeSpanHandler() : nullptr;
}

void ChromiumCefBrowser::FitPageToWindow() {
    RECT client{};
    if (!window_ || !GetClientRect(window_, &client)) return;
    // A minimised window keeps the page at its last size.
    if (client.right <= 0 || client.bottom <= 0) return;
    // A client rectangle starts at 0,0, so right and bottom are its width and height. At 800 by
    // 600 on a page of that size nothing is sent; at 1024 by 600 the page is resized.
    if (client.right == page_->Width() && client.bottom == page_->Height()) return;
    page_->Resize(client.right, client.bottom);
}

// The request is a member of ChromiumBrowser chosen by the caller. NavigationAnswer runs before
// the request is made, so the browser counts as loading even if the engine answers at once.
void ChromiumCefBrowser::StartNavigation(void (ChromiumBrowser::*request)(const std::string&,
                                                                          ReplyHandler),
                                         const std::string& url) {
    ((*page_).*request)(url, NavigationAnswer());
}

void ChromiumCefBrowser::StartReload(void (ChromiumBrowser::*request)(ReplyHandler)) {
    ((*page_).*request)(NavigationAnswer());
}

ReplyHandler ChromiumCefBrowser::NavigationAnswer() {
    navigationPending_ = true;
    // Only the newest request may end the loading state. If a navigation takes number 1 and a
    // reload takes 2 before any answer, the answer to 1 finds navigation_ at 2 and leaves the flag
    // set; the answer to 2 clears it.
    const std::uint64_t navigation = ++navigation_;
    CefRefPtr<ChromiumCefBrowser> self(this);
    // The engine answers once the navigation has started loading, or could not start.
    return [self, navigation](const DevToolsReply&) {
        if (self->navigation_ == navigation) self->navigationPending_ = false;
    };
}

void ChromiumCefBrowser::Deliver(CefRefPtr<CefProcessMessage> message) {
    CefRefPtr<ChromiumCefBrowser> self(this);
    Later([self, message] {
        // Looked at on delivery, not on sending: a message still waiting when the browser closes
        // is dropped.
        if (self->IsOpen() && self->options_.client) {
            self->options_.client->OnProcessMessageReceived(self, PID_RENDERER, message);
        }
    });
}

void ChromiumCefBrowser::RunMenuCommand(int commandId, const CefRefPtr<CefFrame>& frame) {
    if (!IsOpen()) return;
    // A true result asks for the engine's own reload. Reload checks the state itself, in case the
    // client closed the browser during the command.
    if (BrowserContextMenu::RunCommand(this, options_.client, frame, commandId)) Reload();
}

void ChromiumCefBrowser::HandleCloseRequest() {
    // The browser may have ended since CloseBrowser posted this.
    if (IsOpen()) close_.Run(this, LifeSpanHandler(), window_);
}

// Callers hold a reference, since the browser may give up its others in here.
void ChromiumCefBrowser::End() {
    if (IsOpen() && window_) {
        DestroyWindow(window_);  // ends the browser: OnWindowDestroyed
    } else if (!IsClosed()) {
        Abandon();
    }
}

void ChromiumCefBrowser::Destroy() {
    CefRefPtr<ChromiumCefBrowser> self(this);
    // Done while this browser is still open and has its backend: open developer tools run their
    // own Destroy inside this call, find this browser by inspectedId and call OnDevToolsClosed on
    // it.
    if (auto tools = backend_->FindBrowser(devToolsId_)) tools->End();
    if (options_.inspectedId != 0) {
        if (auto inspected = backend_->FindBrowser(options_.inspectedId)) {
            inspected->OnDevToolsClosed();
        }
    }
    // Closed before OnBeforeClose, so that navigations, scripts or messages the handler asks for
    // are ignored. The client itself is let go only afterwards, in LetGo, as it is still needed
    // for this call.
    state_ = State::Closed;
    menu_.Dismiss();
    if (auto handler = LifeSpanHandler()) handler->OnBeforeClose(this);
    if (HWND window = std::exchange(window_, nullptr)) {
        BrowserWindow::Detach(window);
        DestroyWindow(window);
    }
    LetGo();
}

void ChromiumCefBrowser::LetGo() {
    heldMessages_.clear();
    menu_.Dismiss();
    mainFrame_->Detach();
    if (page_) {
        // Cleared before Close, so that the page's end does not come back as OnClosed.
        page_->SetClient(nullptr);
        page_->Close();
    }
    // A client that holds its browser would otherwise keep both alive through each other.
    options_.client = nullptr;
    // Last, because Forget may release the list's reference. With backend_ null from here on,
    // methods that use it have to test IsOpen first.
    if (ChromiumBackend* backend = std::exchange(backend_, nullptr)) backend->Forget(*this);
}

}  // namespace lumeno::cef::chromium
