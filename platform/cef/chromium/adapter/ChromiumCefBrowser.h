// A browser of the Chromium backend: one page target of the engine (ChromiumBrowser) as
// the engine interface shows it, browser and host in one object, with its window on the
// emulated desktop.
//
// Life: made by ChromiumBackend for CreateBrowser, for developer tools, or for a page's
// window.open (Creating) → the target is set up: its window made (a popup's window is made
// when the popup is accepted, before its page runs), the target sized to the window's
// client area, OnAfterCreated (Open) → OnBeforeClose (Closed). Closing goes as the engine
// documents it: CloseBrowser asks the client's DoClose; unless the client takes over, the
// browser's top-level window is sent WM_CLOSE, and the browser ends when its window is
// destroyed (by that, or by anyone destroying the window or its parent), closing its
// target. A target that ends by itself (the page closed its window, the engine died)
// destroys the browser's window, which ends the browser the same way. A browser whose
// target or window cannot be made never opens and reports nothing.
//
// The page's state (address, loading, document, title) is what the engine's events last
// said; the blank page a target starts with is not a document of the browser's. A
// navigation asked for counts as loading at once. Later size changes of the window
// resize the target.
//
// Thread: UI thread. Client handlers are called from the engine's work (pipe input and
// run-loop tasks), never from inside a call the program makes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cef/BrowserCloseSequence.h"
#include "cef/BrowserContextMenu.h"
#include "cef/BrowserWindow.h"
#include "cef/CefBrowser.h"
#include "cef/CefBrowserHost.h"
#include "cef/CefClient.h"
#include "cef/CefRefCounted.h"
#include "cef/chromium/ChromiumBrowser.h"
#include "cef/chromium/ChromiumBrowserClient.h"
#include "cef/chromium/adapter/ChromiumCefFrame.h"
#include "cef/chromium/adapter/ChromiumInput.h"

namespace lumeno::cef::chromium {

class ChromiumBackend;

class ChromiumCefBrowser final : public CefBrowser,
                                 public CefBrowserHost,
                                 public CefRefCounted,
                                 public ChromiumBrowserClient,
                                 private BrowserWindow::Owner {
public:
    // The engine's own context-menu item, carried out when the client does not.
    static constexpr int kReloadCommand = BrowserContextMenu::kReloadCommand;
    using MenuItem = BrowserContextMenu::Item;

    struct Options {
        CefWindowInfo windowInfo;
        CefRefPtr<CefClient> client;
        CefBrowserSettings settings;
        bool popup = false;   // an engine popup or developer tools
        int inspectedId = 0;  // developer tools: the browser they inspect
    };
    ChromiumCefBrowser(ChromiumBackend& backend, Options options);
    ~ChromiumCefBrowser() override;

    // Backend side. The page target this browser shows; the browser becomes its client.
    void Bind(std::shared_ptr<ChromiumBrowser> page);
    // Asks for the browser's first page, before it opens.
    void LoadFirstPage(const std::string& url);
    // Makes the window now (an accepted popup, while its target waits); false when the
    // window system refuses it.
    bool MakeWindow();
    // The engine stopped or the browser never opened: drop everything without calls to
    // the client.
    void Abandon();
    bool IsOpen() const { return state_ == State::Open; }
    bool IsClosed() const { return state_ == State::Closed; }
    const std::shared_ptr<ChromiumBrowser>& Page() const { return page_; }
    const CefBrowserSettings& Settings() const { return options_.settings; }
    // The frame of this browser's page that shows `url`: the main frame when it does.
    CefRefPtr<CefFrame> FrameShowing(const std::string& url);
    // Whether `window` is this browser's window or its page's view.
    bool Shows(HWND window) const;
    // Its developer tools ended.
    void OnDevToolsClosed();

    // Frame side.
    void Navigate(const std::string& url);
    void RunScript(const std::string& code);
    CefString MainFrameUrl() const;

    // The page's context menu as shown (after the client's OnBeforeContextMenu); none
    // when no menu is open. It is the desktop's popup menu at the page's click
    // (BrowserWindow::RunPopupMenu), chosen from by the desktop's user;
    // OnContextMenuCommand follows from the engine's work.
    const std::optional<std::vector<MenuItem>>& ShownContextMenu() const { return menu_.Shown(); }

    // CefBrowser methods:
    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    int GetIdentifier() override { return identifier_; }
    bool IsPopup() override { return options_.popup; }
    bool IsLoading() override;
    bool HasDocument() override;
    void Reload() override;
    void ReloadIgnoreCache() override;
    CefRefPtr<CefFrame> GetMainFrame() override { return mainFrame_; }
    bool SendProcessMessage(CefProcessId target_process,
                            CefRefPtr<CefProcessMessage> message) override;

    // CefBrowserHost methods:
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }
    void CloseBrowser(bool force_close) override;
    CefWindowHandle GetWindowHandle() override { return IsOpen() ? window_ : nullptr; }
    CefRefPtr<CefClient> GetClient() override { return options_.client; }
    void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                      const CefBrowserSettings& settings,
                      const CefPoint& inspect_element_at) override;
    void CloseDevTools() override;
    // Headless pages open no windows of their own (drop-down lists included), so there is
    // nothing for a move or a resize to close.
    void NotifyMoveOrResizeStarted() override {}
    // The page's view takes the desktop's focus; the page's focus is the protocol's.
    void SetFocus(bool focus) override;
    // Input goes to the page as the protocol's Input commands (ChromiumInput.h).
    void SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type, bool mouseUp,
                             int clickCount) override;
    void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override;
    void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) override;
    void SendKeyEvent(const CefKeyEvent& event) override;

    // ChromiumBrowserClient methods:
    void OnCreated(ChromiumBrowser& page) override;
    void OnCreateFailed(ChromiumBrowser& page, const std::string& why) override;
    void OnAddressChange(ChromiumBrowser& page, const std::string& url) override;
    void OnTitleChange(ChromiumBrowser& page, const std::string& title) override;
    void OnPageFrame(ChromiumBrowser& page, const std::vector<std::uint8_t>& png) override;
    void OnContextMenu(ChromiumBrowser& page, int x, int y, const std::string& frameUrl) override;
    void OnPopup(ChromiumBrowser& opener, ChromiumBrowser& popup,
                 const PopupFeatures& features) override;
    void OnClosed(ChromiumBrowser& page) override;

private:
    enum class State { Creating, Open, Closed };

    // BrowserWindow::Owner methods:
    bool OnWindowClose() override;
    void OnWindowDestroyed() override;
    void OnWindowResized(int width, int height) override;
    CefBrowserHost& InputHost() override { return *this; }

    CefRefPtr<CefLifeSpanHandler> LifeSpanHandler() const;
    void FitPageToWindow();
    void StartNavigation(void (ChromiumBrowser::*request)(const std::string&, ReplyHandler),
                         const std::string& url);
    void StartReload(void (ChromiumBrowser::*request)(ReplyHandler));
    ReplyHandler NavigationAnswer();
    void Deliver(CefRefPtr<CefProcessMessage> message);
    void ShowContextMenu(POINT at);
    void RunMenuCommand(int commandId, const CefRefPtr<CefFrame>& frame);
    void HandleCloseRequest();
    // Ends the browser now, without the close sequence: its window is destroyed.
    void End();
    void Destroy();
    void LetGo();

    ChromiumBackend* backend_;  // null once closed
    int identifier_ = 0;
    Options options_;
    std::shared_ptr<ChromiumBrowser> page_;
    State state_ = State::Creating;
    HWND window_ = nullptr;
    BrowserCloseSequence close_;

    CefRefPtr<ChromiumCefFrame> mainFrame_;
    std::string url_;                 // the current document's, once there is one
    std::uint64_t navigation_ = 0;    // grows with every navigation asked for
    bool navigationPending_ = false;  // asked for, and the engine has not answered yet
    std::vector<CefRefPtr<CefProcessMessage>> heldMessages_;  // sent before OnAfterCreated

    BrowserContextMenu menu_;
    int devToolsId_ = 0;
    ChromiumInput input_;
};

}  // namespace lumeno::cef::chromium
