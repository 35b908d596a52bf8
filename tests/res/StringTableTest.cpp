/*
 * Loads three strings from the program's own string table and checks both the length returned and
 * the text.
 */
#include <gtest/gtest.h>

#include "win32/Windows.h"

namespace {

TEST(StringTable, HoldsTheStartupMessagesAndTheApplicationName) {
    struct Case {
        UINT id;
        std::u16string text;
    };
    const Case cases[] = {
        {100, u"OLE를 초기화할 수 없습니다. OLE 라이브러리 버전이 올바른지 확인하십시오."},
        {104, u"Windows 소켓을 초기화하지 못했습니다."},
        {57344, u"루메노넷"}};
    for (const Case& c : cases) {
        WCHAR buffer[256];
        // LoadStringW counts the characters copied without the terminating null, just as size()
        // does.
        EXPECT_EQ(LoadStringW(nullptr, c.id, buffer, 256), static_cast<int>(c.text.size()));
        EXPECT_EQ(std::u16string(buffer), c.text) << c.id;
    }
}

}  // namespace
