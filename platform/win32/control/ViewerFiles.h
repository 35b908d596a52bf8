// The viewer's page and script (the files of viewer/ beside this header), compiled into the
// tool by the build.
//
// Thread: any; the bytes live as long as the program.
#pragma once

#include <optional>
#include <string_view>

namespace lumeno::win32 {

// The bytes of viewer/<name>, or nullopt when there is no such file.
std::optional<std::string_view> ViewerFile(std::string_view name);

}  // namespace lumeno::win32
