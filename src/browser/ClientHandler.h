// The one client of every browser the program shows (ClientApp holds it).
//
// Two kinds of browser reach it, told apart by IsPopup:
// - a child browser, made by ClientApp::CreateBrowser inside a program window, its owner
//   (a chat view or a popup browser window): the owner hears of the new browser
//   (UWM_BROWSER_CREATED, sent) and gets every packet the page sends (UWM_PACKET,
//   posted; the new record is the owner's, to take from PostedPackets);
// - an engine popup, made when a page opens a window: its top-level window is made
//   borderless with the program's icon, and its page's packets are acted on here (window
//   commands of GBN 9000) or sent to the controller (UWM_PACKET; a copy valid during the
//   call: lParam 0 for commands not known here, 2 for other kinds).
// Page titles title the owner or popup window; a title starting with "TOP|" makes it
// topmost. With DEVSHOW 1 the context menu offers the developer tools; otherwise pages
// get no context menu. Every browser's close ends the engine's message loop and blocks the
// UI thread for one second.
//
// Packets are obeyed only from the chat service's own pages: the frame that called
// Vamoro.jsPacket is judged by its address (argument 2 of the process message, added by
// CMyV8Handler), and a packet from any other origin is dropped without a trace
// (see PageOrigins).
//
// Thread: the UI thread, from the engine's work. Holds the allowed origins and its count.
#pragma once

#include "browser/PageOrigins.h"
#include "cef/Cef.h"
#include "packet/PacketText.h"

class ClientHandler : public CefClient,
                      public CefLifeSpanHandler,
                      public CefContextMenuHandler,
                      public CefDisplayHandler,
                      public CefRefCounted {
public:
    static constexpr int kShowDevTools = 26501;
    static constexpr int kCloseDevTools = 26502;
    // How long a browser's close holds the UI thread.
    static constexpr DWORD kCloseHoldMs = 1000;

    explicit ClientHandler(PageOrigins origins) : m_origins(std::move(origins)) {}

    // CefClient methods:
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    // Always true; only "jsPacket" does anything.
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;

    // CefLifeSpanHandler methods:
    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& target_url, const CefString& target_frame_name,
                       CefWindowInfo& windowInfo, CefRefPtr<CefClient>& client,
                       CefBrowserSettings& settings) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // CefContextMenuHandler methods:
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params,
                             CefRefPtr<CefMenuModel> model) override;
    bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefContextMenuParams> params, int command_id,
                              EventFlags event_flags) override;

    // CefDisplayHandler methods:
    void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;

private:
    // The window a browser's title and commands act on: the owner of a child browser, the
    // top-level window of an engine popup.
    static HWND TargetWindow(CefRefPtr<CefBrowser> browser);
    static void DecoratePopupWindow(HWND popup);
    static void ExecutePopupPacket(HWND popup, const PacketText& packet);
    static void ExecutePopupCommand(HWND popup, int command, const PacketText& packet);

    const PageOrigins m_origins;
};
