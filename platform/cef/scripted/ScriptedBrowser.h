// A browser of the scripted engine: a page (ScriptedPage) that loads on the layer clock,
// with its frames, title, loading state and document, and a record of what was done to
// it and what it did. One object is both the browser and its host.
//
// Life: created by ScriptedEngine (Creating) → its window made, OnAfterCreated (Open) →
// OnBeforeClose (Closed). Closing goes as the engine documents it: CloseBrowser asks the
// client's DoClose; unless the client takes over, the browser's top-level window is sent
// WM_CLOSE, and the browser ends when its window is destroyed (by that, or by anyone
// destroying the window or its parent). The engine keeps the browser until it closes; a
// closed browser does nothing. A browser whose window cannot be made never opens.
//
// Thread: UI thread. Client handlers are called only from the engine's work queue.
#pragma once

#include <cstdint>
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
#include "cef/scripted/ScriptedFrame.h"
#include "cef/scripted/ScriptedPage.h"

namespace lumeno::cef::scripted {

class ScriptedEngine;

class ScriptedBrowser final : public CefBrowser,
                              public CefBrowserHost,
                              public CefRefCounted,
                              private BrowserWindow::Owner {
public:
    // The engine's own context-menu item, which it carries out when the client does not.
    static constexpr int kReloadCommand = BrowserContextMenu::kReloadCommand;

    struct ExecutedScript {
        std::u16string frameUrl;  // the frame's address when the script was given
        std::u16string code;
        std::u16string scriptUrl;
        int startLine;
    };
    enum class NavigationKind { Load, Reload, ReloadIgnoringCache };
    struct Navigation {
        std::u16string url;
        NavigationKind kind;
    };
    struct NativeCall {
        std::u16string frameUrl;
        std::u16string function;
        bool reachedHandler = false;  // false: no registered extension declares it
        bool handled = false;         // the handler's answer
        bool returnedValue = false;   // the handler set a return value
        std::u16string exception;
    };
    using MenuItem = BrowserContextMenu::Item;
    // The input the host was given, in order.
    struct Input {
        enum class Kind { MouseClick, MouseMove, MouseWheel, Key };
        Kind kind;
        CefMouseEvent mouse{};  // mouse input
        cef_mouse_button_type_t button = MBT_LEFT;
        bool mouseUp = false;  // clicks: released; moves: left the view
        int clickCount = 0;
        int deltaX = 0;
        int deltaY = 0;
        CefKeyEvent key{};  // keys
    };

    struct Options {
        CefWindowInfo windowInfo;
        CefRefPtr<CefClient> client;
        CefBrowserSettings settings;
        bool popup = false;
        int openerIdentifier = 0;
    };

    ScriptedBrowser(ScriptedEngine& engine, int identifier, Options options);
    ~ScriptedBrowser() override;

    // Test side: what the browser was made with and what happened to it.
    const CefWindowInfo& WindowInfo() const { return options_.windowInfo; }
    const CefBrowserSettings& Settings() const { return options_.settings; }
    // The browser whose page opened this popup; 0 for others.
    int OpenerIdentifier() const { return options_.openerIdentifier; }
    bool IsOpen() const { return state_ == State::Open; }
    bool IsClosed() const { return state_ == State::Closed; }
    const std::u16string& Title() const { return title_; }
    const std::vector<ExecutedScript>& ExecutedScripts() const { return scripts_; }
    const std::vector<Navigation>& Navigations() const { return navigations_; }
    const std::vector<NativeCall>& NativeCalls() const { return nativeCalls_; }
    int MoveOrResizeNotices() const { return moveOrResizeNotices_; }
    // Whether the page was last told it has the focus (SetFocus); false at first.
    bool PageFocused() const { return pageFocused_; }
    const std::vector<Input>& InputGiven() const { return input_; }
    // The open developer tools' browser; 0 when none is open.
    int DevToolsIdentifier() const;
    // The frames of the current document, the main frame first.
    std::vector<CefRefPtr<ScriptedFrame>> Frames() const;

    // Test side: the page (in the frame showing `frameUrl`; empty: the main frame) does
    // `action` in the engine's next work. Nothing happens when no such frame exists then.
    void Run(const PageAction& action, const std::u16string& frameUrl = {});
    // The menu the page shows now (after the client's OnBeforeContextMenu); none when no
    // menu is open. It is the desktop's popup menu over the browser's window
    // (BrowserWindow::RunPopupMenu): the desktop's user chooses from it (a test queues
    // DesktopControl::ChooseMenuItem before the right click), and the client's
    // OnContextMenuCommand follows in the engine's work. A choice made after the document
    // changed is dropped.
    const std::optional<std::vector<MenuItem>>& ShownContextMenu() const { return menu_.Shown(); }

    // Engine side.
    void Create(const std::u16string& url);
    // The engine stopped: drop everything without calls to the client.
    void Abandon();
    void NavigateFrame(ScriptedFrame& frame, const std::u16string& url);
    void RecordScript(ScriptedFrame& frame, std::u16string code, std::u16string scriptUrl,
                      int startLine);

    // CefBrowser methods:
    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    int GetIdentifier() override { return identifier_; }
    bool IsPopup() override { return options_.popup; }
    bool IsLoading() override { return IsOpen() && loading_; }
    bool HasDocument() override { return IsOpen() && hasDocument_; }
    void Reload() override;
    void ReloadIgnoreCache() override;
    CefRefPtr<CefFrame> GetMainFrame() override { return mainFrame_; }
    bool SendProcessMessage(CefProcessId target_process,
                            CefRefPtr<CefProcessMessage> message) override;

    // CefBrowserHost methods:
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }
    void CloseBrowser(bool force_close) override;
    CefWindowHandle GetWindowHandle() override { return window_; }
    CefRefPtr<CefClient> GetClient() override { return options_.client; }
    void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                      const CefBrowserSettings& settings,
                      const CefPoint& inspect_element_at) override;
    void CloseDevTools() override;
    void NotifyMoveOrResizeStarted() override { ++moveOrResizeNotices_; }
    void SetFocus(bool focus) override;
    void SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type, bool mouseUp,
                             int clickCount) override;
    void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override;
    void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) override;
    void SendKeyEvent(const CefKeyEvent& event) override;

private:
    enum class State { Creating, Open, Closed };

    // BrowserWindow::Owner methods:
    bool OnWindowClose() override;
    void OnWindowDestroyed() override;
    CefBrowserHost& InputHost() override { return *this; }

    CefRefPtr<CefLifeSpanHandler> LifeSpanHandler() const;
    CefRefPtr<ScriptedFrame> FrameShowing(const std::u16string& url) const;

    void Navigate(const std::u16string& url, NavigationKind kind);
    void ArriveDocument(std::uint64_t navigation, const std::u16string& url, NavigationKind kind,
                        const ScriptedPage& page);
    void FinishLoading(std::uint64_t navigation, const ScriptedPage& page);
    // Runs `actions` in `frame` while the document of `navigation` stays.
    void RunAll(std::uint64_t navigation, const std::vector<PageAction>& actions,
                const CefRefPtr<ScriptedFrame>& frame);
    void Perform(const PageAction& action, const CefRefPtr<ScriptedFrame>& frame);
    void CallNative(const PageAction& action, const CefRefPtr<ScriptedFrame>& frame);
    void OpenPopup(const PageAction& action, const CefRefPtr<ScriptedFrame>& frame);
    void ChangeTitle(const std::u16string& title);
    void OpenContextMenu(const CefRefPtr<ScriptedFrame>& frame);
    void ShowContextMenu();
    void RunMenuCommand(int commandId, const CefRefPtr<CefFrame>& frame);
    void HandleCloseRequest();
    void Destroy();
    void DestroyWindowQuietly();
    void DetachFrames();

    ScriptedEngine* engine_;  // null once closed
    const int identifier_;
    Options options_;
    State state_ = State::Creating;
    CefWindowHandle window_ = nullptr;
    BrowserCloseSequence close_;

    CefRefPtr<ScriptedFrame> mainFrame_;
    std::vector<CefRefPtr<ScriptedFrame>> iframes_;
    std::u16string requestedUrl_;
    std::uint64_t navigation_ = 0;  // grows with every navigation; stale work checks it
    bool loading_ = false;
    bool hasDocument_ = false;
    std::u16string title_;

    BrowserContextMenu menu_;
    int devToolsIdentifier_ = 0;

    std::vector<ExecutedScript> scripts_;
    std::vector<Navigation> navigations_;
    std::vector<NativeCall> nativeCalls_;
    int moveOrResizeNotices_ = 0;
    bool pageFocused_ = false;
    std::vector<Input> input_;
};

}  // namespace lumeno::cef::scripted
