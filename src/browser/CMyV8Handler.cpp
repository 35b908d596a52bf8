/*
 * Turns a page's jsPacket call into a process message for the browser process, using fixed
 * argument slots that ClientHandler reads by the same constants.
 */
#include "browser/CMyV8Handler.h"

bool CMyV8Handler::Execute(const CefString& name, CefRefPtr<CefV8Value> /*object*/,
                           const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& /*retval*/,
                           CefString& /*exception*/) {
    if (name != "jsPacket") return false;
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr;
    // True marks the call as handled although nothing is sent.
    if (arguments.empty() || arguments[0]->GetStringValue().empty()) return true;

    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    list->SetString(kTextArgument, arguments[0]->GetStringValue());
    // A call with the text alone leaves this slot unset; the frame address keeps its own slot,
    // whatever the number of arguments.
    if (arguments.size() > kCallbackArgument) {
        list->SetString(kCallbackArgument, arguments[kCallbackArgument]->GetStringValue());
    }
    // The program obeys only its service's pages, judged by the calling frame.
    CefRefPtr<CefFrame> frame = context ? context->GetFrame() : nullptr;
    list->SetString(kFrameAddressArgument, frame ? frame->GetURL() : CefString());
    if (browser) browser->SendProcessMessage(PID_BROWSER, message);
    return true;
}
