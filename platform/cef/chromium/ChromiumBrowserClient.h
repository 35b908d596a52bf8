// What a page target tells its owner. Every method has a do-nothing default.
//
// Thread: all calls arrive on the UI thread, from inside the run loop's fd callbacks (or
// from ChromiumEngine::Shutdown). A client may call any ChromiumBrowser method from them,
// but must not destroy the engine.
#pragma once

#include <string>
#include <vector>

namespace lumeno::cef::chromium {

class ChromiumBrowser;

struct PopupFeatures {
    std::string url;  // as the opener asked for it
    std::string windowName;
    std::vector<std::string> features;  // "width=300", "height=200", …
};

class ChromiumBrowserClient {
public:
    virtual ~ChromiumBrowserClient() = default;

    // The target exists, carries the script object and is sized; commands given before
    // this were held and are now sent.
    virtual void OnCreated(ChromiumBrowser&) {}
    // The target could not be made or set up; it is closed.
    virtual void OnCreateFailed(ChromiumBrowser&, const std::string& /*why*/) {}
    virtual void OnAddressChange(ChromiumBrowser&, const std::string& /*url*/) {}
    virtual void OnTitleChange(ChromiumBrowser&, const std::string& /*title*/) {}
    virtual void OnLoadingStateChange(ChromiumBrowser&, bool /*isLoading*/) {}
    // A right-click in the page, at CSS pixels of the frame that got it.
    virtual void OnContextMenu(ChromiumBrowser&, int /*x*/, int /*y*/,
                               const std::string& /*frameUrl*/) {}
    // A page of this browser opened `popup`, which is paused until this returns with the
    // script object already in place; it uses this client until given another.
    virtual void OnPopup(ChromiumBrowser& /*opener*/, ChromiumBrowser& /*popup*/,
                         const PopupFeatures&) {}
    // The page's renderer died; the browser stays and can be reloaded.
    virtual void OnRendererCrashed(ChromiumBrowser&) {}
    // A new picture of the page (PNG), sent by the engine when what the page shows changed.
    virtual void OnPageFrame(ChromiumBrowser&, const std::vector<std::uint8_t>& /*png*/) {}
    // The browser is gone (closed, or its engine ended). The last call for it.
    virtual void OnClosed(ChromiumBrowser&) {}
};

}  // namespace lumeno::cef::chromium
