// The string table of the program.
#include "win32/Windows.h"

namespace {

const lumeno::win32::ResourceRegistration strings([](lumeno::win32::ResourceTable& table) {
    table.AddString(100,
                    u"OLE를 초기화할 수 없습니다. OLE 라이브러리 버전이 올바른지 확인하십시오.");
    table.AddString(104, u"Windows 소켓을 초기화하지 못했습니다.");
    table.AddString(57344, u"루메노넷");  // the application name
});

}  // namespace
