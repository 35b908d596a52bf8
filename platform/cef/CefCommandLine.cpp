/*
 * Keeps a process's switches in a map keyed by UTF-16 name, filled from argv or by appending.
 * Parsing clears the map first, so switches appended earlier are lost.
 */
#include "cef/CefCommandLine.h"

#include <string_view>

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() { return new CefCommandLine; }

void CefCommandLine::InitFromArgv(int argc, const char* const* argv) {
    switches_.clear();
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == "--") break;
        if (arg.size() < 2 || arg[0] != '-') continue;
        arg.remove_prefix(arg[1] == '-' ? 2 : 1);
        const auto equals = arg.find('=');
        // Splits at the first '=': "--a=b=c" gives name "a", value "b=c". Without one, find
        // returns npos and substr takes the whole argument as the name.
        const std::string name(arg.substr(0, equals));
        if (name.empty()) continue;
        const std::string value(equals == arg.npos ? "" : arg.substr(equals + 1));
        switches_[CefString(name).ToString16()] = CefString(value).ToString16();
    }
}

bool CefCommandLine::HasSwitch(const CefString& name) const {
    return switches_.count(name.ToString16()) != 0;
}

CefString CefCommandLine::GetSwitchValue(const CefString& name) const {
    const auto it = switches_.find(name.ToString16());
    return it == switches_.end() ? CefString() : CefString(it->second);
}

void CefCommandLine::GetSwitches(SwitchMap& switches) const { switches = switches_; }

// Also clears a value set earlier: the switch stays present, with an empty value.
void CefCommandLine::AppendSwitch(const CefString& name) { AppendSwitchWithValue(name, {}); }

void CefCommandLine::AppendSwitchWithValue(const CefString& name, const CefString& value) {
    switches_[name.ToString16()] = value.ToString16();
}
