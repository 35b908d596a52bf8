// The program's menus: 312, the tray icon's menu (its first popup, "TRAY"), and 128, the
// frame resource's menu, which the program removes from its windows at once.
#include "win32/Windows.h"
#include "win32/user32/ResourceTable.h"

namespace {

using lumeno::win32::MenuTemplateItem;

const lumeno::win32::ResourceRegistration menus([](lumeno::win32::ResourceTable& table) {
    table.AddMenu(312, {MenuTemplateItem{u"TRAY",
                                         0,
                                         MF_POPUP,
                                         {
                                             {u"숨기기", 32776, 0, {}},
                                             {u"새로고침", 32781, 0, {}},
                                             {u"", 0, MF_SEPARATOR, {}},
                                             {u"종료", 32773, 0, {}},
                                             {u"", 0, MF_SEPARATOR, {}},
                                         }}});
    table.AddMenu(128, {MenuTemplateItem{u"파일(&F)", 0, MF_POPUP, {{u"끝내기(&X)", 57665, 0, {}}}}});
});

}  // namespace
