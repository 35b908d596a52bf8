// Any bytes as the contents of an initialization file: parsing and every lookup must
// end without a crash, and a found value must fit what the file could hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "win32/kernel32/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const lumeno::win32::IniFile file = lumeno::win32::IniFile::Parse(bytes);
    for (const char16_t* key : {u"MUTEX", u"TIT", u"URL", u"WW", u"", u"K"}) {
        for (const char16_t* section : {u"ZINTRA", u"zintra", u"", u"Z"}) {
            const auto value = file.Find(section, key);
            if (value && value->size() > size) std::abort();
        }
    }
    return 0;
}
