// Any UTF-16 text (the input's bytes in pairs) as a Windows command line: splitting must end
// without a crash, give no argument longer than the line, and quoting the arguments again
// must split back into the same arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "win32/kernel32/CommandLine.h"
#include "win32/kernel32/CommandLineSplitter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using lumeno::win32::CommandLineSplitter;
    std::u16string line;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        line.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const lumeno::win32::SplitCommandLine split = CommandLineSplitter::Split(line);
    const auto arguments = CommandLineSplitter::SplitArguments(line);
    if (split.program.size() > line.size()) std::abort();
    std::u16string quoted;
    for (const std::u16string& argument : arguments) {
        if (argument.size() > line.size()) std::abort();
        quoted += lumeno::win32::ProcessCommandLine::QuoteArgument(argument) + u" ";
    }
    if (CommandLineSplitter::SplitArguments(quoted) != arguments) std::abort();
    return 0;
}
