// Menu 312, the tray icon's menu: its first popup is what a right click on the icon shows.
// The controller appends one entry per trading-program account after the last separator.
#include "win32/Windows.h"

namespace {

using lumeno::win32::MenuTemplateItem;

const lumeno::win32::ResourceRegistration trayMenu([](lumeno::win32::ResourceTable& table) {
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
