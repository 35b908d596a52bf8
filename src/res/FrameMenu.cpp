// Menu 128, the shared frame menu the class library loads with every frame made from
// resource 128. The program's frames show no menu bar: their creators take it off at once.
#include "win32/Windows.h"

namespace {

const lumeno::win32::ResourceRegistration frameMenu([](lumeno::win32::ResourceTable& table) {
    table.AddMenu(128, {{u"파일(&F)", 0, MF_POPUP, {{u"끝내기(&X)", 0xE141, 0, {}}}}});
});

}  // namespace
