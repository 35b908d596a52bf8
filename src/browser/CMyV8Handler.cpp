#include "browser/CMyV8Handler.h"

bool CMyV8Handler::Execute(const CefString& name, CefRefPtr<CefV8Value> /*object*/,
                           const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& /*retval*/,
                           CefString& /*exception*/) {
    if (name != "jsPacket") return false;
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr;
    if (arguments.empty() || arguments[0]->GetStringValue().empty()) return true;

    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        list->SetString(i, arguments[i]->GetStringValue());
    }
    if (browser) browser->SendProcessMessage(PID_BROWSER, message);
    return true;
}
