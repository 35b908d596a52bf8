/*
 * Carries calls and notices from a page's script to the engine as JSON text. Rewrite turns "native
 * function NAME();" declarations into functions that call __lumenoNative, which the Prelude script
 * defines and which sends the name and arguments through the binding; Parse reads the payload
 * back. The one-letter keys written in Prelude and read in Parse (u, f, a, t, m) must stay in
 * step. A name missing from the list given to Prelude is dropped in the page, so that list has to
 * cover the rewritten sources.
 */
#include "cef/chromium/PageScript.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace lumeno::cef::chromium {
namespace {

using Json = nlohmann::json;

bool IsIdentifierChar(char c) {
    // The cast matters: isalnum is undefined for negative char values, which non-ASCII bytes can
    // be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// The half-open range of one declaration in its source: "native function f();" at 0 has begin 0
// and end 20.
struct Declaration {
    std::size_t begin;
    std::size_t end;  // one past the ';'
    std::string name;
};

int ToPixel(const Json& n) {
    double v = n.get<double>();
    // Clamped first, because converting a double outside int's range is undefined. Fractions are
    // cut toward zero: 12.7 gives 12.
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<int>(v);
}

std::size_t SkipSpace(const std::string& s, std::size_t at) {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    return at;
}

// "native function NAME ( ) ;" with any spacing, "native" standing alone as a word.
std::optional<Declaration> DeclarationAt(const std::string& s, std::size_t at) {
    static const std::string kNative = "native";
    static const std::string kFunction = "function";
    if (s.compare(at, kNative.size(), kNative) != 0) return {};
    if (at > 0 && IsIdentifierChar(s[at - 1])) return {};
    std::size_t p = at + kNative.size();
    if (p >= s.size() || !std::isspace(static_cast<unsigned char>(s[p]))) return {};
    p = SkipSpace(s, p);
    // SkipSpace stops at the end of the text at the latest, so compare never gets a position
    // beyond it, which would throw.
    if (s.compare(p, kFunction.size(), kFunction) != 0) return {};
    p += kFunction.size();
    if (p >= s.size() || !std::isspace(static_cast<unsigned char>(s[p]))) return {};
    p = SkipSpace(s, p);
    std::size_t nameBegin = p;
    while (p < s.size() && IsIdentifierChar(s[p])) ++p;
    if (p == nameBegin || std::isdigit(static_cast<unsigned char>(s[nameBegin]))) return {};
    std::string name = s.substr(nameBegin, p - nameBegin);
    // Nothing but space may stand between the parentheses: "native function f(x);" does not match
    // and stays in the source as it is.
    for (char expected : {'(', ')', ';'}) {
        p = SkipSpace(s, p);
        if (p >= s.size() || s[p] != expected) return {};
        ++p;
    }
    return Declaration{at, p, name};
}

std::vector<Declaration> Declarations(const std::string& source) {
    std::vector<Declaration> found;
    for (std::size_t at = source.find("native"); at != std::string::npos;
         at = source.find("native", at + 1)) {
        if (auto d = DeclarationAt(source, at)) {
            found.push_back(*d);
            // The loop adds 1, so the next search starts right after the ';'.
            at = d->end - 1;
        }
    }
    return found;
}

}  // namespace

// A second run in the same global object finds __lumenoArm and only arms again; adding the same
// listener twice has no effect, so nothing is reported double. The first run takes the binding and
// deletes it from the global object, and does nothing more without it. Arguments that are not
// strings are sent as "", which keeps their positions and satisfies Parse. Titles come from the
// top window only, and only when they differ from the last one sent.
std::string PageScript::Prelude(const std::vector<std::string>& nativeNames) {
    // Dumped as JSON, the names become quoted and escaped script literals, so a quote in one
    // cannot end its string. dump throws on invalid UTF-8.
    std::string names = Json(nativeNames).dump();
    std::string binding = Json(kBindingName).dump();
    // Everything the calls need is taken now, before any page script could replace it.
    // A window that keeps its global object for a new document (a popup's first page
    // replacing its blank one) drops the listeners of the old document and may run this
    // again, without the binding, or not at all: the listeners are then armed again from
    // here or by the engine once the new document is in.
    // An untitled document is titled by its address only once it has been parsed, so a
    // page whose title comes with its head reports that title alone.
    return "(function(){"
           "var g=globalThis;"
           "if(typeof g.__lumenoArm==='function'){g.__lumenoArm();return;}"
           "var send=g[" + binding + "];"
           "try{delete g[" + binding + "];}catch(e){}"
           "if(typeof send!=='function')return;"
           "var names=" + names + ",stringify=JSON.stringify,loc=g.location,isTop=g.top===g;"
           "function here(){return String(loc.href);}"
           "Object.defineProperty(g,'__lumenoNative',{value:function(name,args){"
           "if(names.indexOf(name)<0)return;"
           "var a=[];for(var i=0;i<args.length;i++)"
           "a.push(typeof args[i]==='string'?args[i]:'');"
           "send(stringify({f:name,a:a,u:here()}));}});"
           "function menu(e){send(stringify({m:[e.clientX,e.clientY],u:here()}));}"
           "var last=null,watched=null,Observer=MutationObserver;"
           "function title(){var d=g.document,t=d.title;"
           "if(!t){if(d.readyState==='loading')return;t=here();}"
           "if(t!==last){last=t;send(stringify({t:t,u:here()}));}}"
           "function watch(){if(watched!==g.document){watched=g.document;"
           "new Observer(title).observe(watched,"
           "{subtree:true,childList:true,characterData:true});}title();}"
           "function arm(){g.addEventListener('contextmenu',menu,true);"
           "if(isTop){g.addEventListener('DOMContentLoaded',watch,true);watch();}}"
           "Object.defineProperty(g,'__lumenoArm',{value:arm});"
           "arm();"
           "})();";
}

// Copies the text between declarations unchanged; copied marks how far the source is done.
// "a;native function f();b" becomes "a;function f(){return __lumenoNative("f",arguments);}b". The
// page gets undefined from such a call, as __lumenoNative returns nothing.
std::string PageScript::Rewrite(const std::string& source) {
    std::string out;
    std::size_t copied = 0;
    for (const Declaration& d : Declarations(source)) {
        out.append(source, copied, d.begin - copied);
        out += "function " + d.name + "(){return __lumenoNative(" + Json(d.name).dump() +
               ",arguments);}";
        copied = d.end;
    }
    out.append(source, copied, std::string::npos);
    return out;
}

// Uses the same scan as Rewrite, so both agree on what is a declaration. Names come in source
// order, repeats included.
std::vector<std::string> PageScript::NativeNames(const std::string& source) {
    std::vector<std::string> names;
    for (const Declaration& d : Declarations(source)) names.push_back(d.name);
    return names;
}

std::optional<PageScript::Message> PageScript::Parse(const std::string& payload) {
    // Bad JSON gives a discarded value instead of an exception, and fails the object test.
    Json j = Json::parse(payload, nullptr, false);
    if (!j.is_object()) return {};
    Message m;
    auto url = j.find("u");
    if (url == j.end() || !url->is_string()) return {};
    m.frameUrl = url->get<std::string>();
    // The first key found among f, t and m decides the kind; if its value has the wrong shape, the
    // whole message is refused and the other keys are not tried.
    if (auto f = j.find("f"); f != j.end()) {
        auto a = j.find("a");
        if (!f->is_string() || a == j.end() || !a->is_array()) return {};
        m.kind = Message::Kind::NativeCall;
        m.function = f->get<std::string>();
        for (const Json& arg : *a) {
            if (!arg.is_string()) return {};
            m.arguments.push_back(arg.get<std::string>());
        }
        return m;
    }
    if (auto title = j.find("t"); title != j.end()) {
        if (!title->is_string()) return {};
        m.kind = Message::Kind::Title;
        m.title = title->get<std::string>();
        return m;
    }
    if (auto menu = j.find("m"); menu != j.end()) {
        if (!menu->is_array() || menu->size() != 2 || !(*menu)[0].is_number() ||
            !(*menu)[1].is_number()) {
            return {};
        }
        m.kind = Message::Kind::ContextMenu;
        // {"m":[12.7,40],"u":"about:blank"} gives x 12 and y 40.
        m.x = ToPixel((*menu)[0]);
        m.y = ToPixel((*menu)[1]);
        return m;
    }
    return {};
}

}  // namespace lumeno::cef::chromium
