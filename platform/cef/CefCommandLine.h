// A process's command line as the engine reads it: the program and its switches
// ("--name" or "--name=value"; a single dash works too; "--" ends the switches).
// Only switches are kept; other arguments are not the engine's.
//
// Thread: not shared between threads.
#pragma once

#include <map>
#include <string>

#include "cef/CefRefCounted.h"
#include "cef/CefRefPtr.h"
#include "cef/CefString.h"

class CefCommandLine final : public CefRefCounted {
public:
    using SwitchMap = std::map<std::u16string, std::u16string>;

    static CefRefPtr<CefCommandLine> CreateCommandLine();

    // Replaces the contents with `argv` (argv[0] is the program), UTF-8.
    void InitFromArgv(int argc, const char* const* argv);

    bool HasSwitch(const CefString& name) const;
    // The switch's value; empty when it has none or is absent.
    CefString GetSwitchValue(const CefString& name) const;
    void GetSwitches(SwitchMap& switches) const;

    // A switch given twice keeps the later value.
    void AppendSwitch(const CefString& name);
    void AppendSwitchWithValue(const CefString& name, const CefString& value);

private:
    CefCommandLine() = default;

    SwitchMap switches_;
};
