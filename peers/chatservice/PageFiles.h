// The service's pages (the files of pages/ beside this header), compiled into the program
// by the build.
//
// Thread: any; the bytes live as long as the program.
#pragma once

#include <optional>
#include <string_view>

namespace lumeno::peers {

// The bytes of pages/<name>, or nullopt when there is no such file.
std::optional<std::string_view> PageFile(std::string_view name);

}  // namespace lumeno::peers
