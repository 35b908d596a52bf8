// The engine's backends by name: "chromium", the program's engine (chromium/adapter/), and
// "scripted", the engine tests script (scripted/). Engine::Initialize makes the one the
// environment names unless a test gave its own.
//
// Thread: any.
#pragma once

#include <memory>
#include <string_view>

#include "cef/EngineBackend.h"

namespace lumeno::cef {

// A new backend called `name`; null for an unknown name.
std::shared_ptr<EngineBackend> MakeEngineBackend(std::string_view name);

}  // namespace lumeno::cef
