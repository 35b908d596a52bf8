// Menu 312, the tray icon's menu: its first popup ("TRAY") holds the fixed items; the
// controller appends one item per trading-program account when it opens the menu.
#include "win32/Windows.h"

namespace {

using lumeno::win32::MenuTemplateItem;

const lumeno::win32::ResourceRegistration menu([](lumeno::win32::ResourceTable& table) {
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
});

}  // namespace
