/*
 * Turns a backend's name into a new instance on each call; the name must match exactly, including
 * case.
 */
#include "cef/EngineBackends.h"

#include "cef/chromium/adapter/ChromiumBackend.h"
#include "cef/scripted/ScriptedEngine.h"

namespace lumeno::cef {

std::shared_ptr<EngineBackend> MakeEngineBackend(std::string_view name) {
    if (name == "scripted") return std::make_shared<scripted::ScriptedEngine>();
    if (name == "chromium") return std::make_shared<chromium::ChromiumBackend>();
    return nullptr;
}

}  // namespace lumeno::cef
