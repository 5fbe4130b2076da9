// The line-list loader behind the program lists: it agrees with a plain
// byte-by-byte reading of the rules, through a real file as well.

#include "core/AppErrors.h"
#include "FuzzSupport.h"
#include "core/LineList.h"

#include <filesystem>

namespace {

// The text ends at the first NUL; CR LF, LF and a lone CR each end a line;
// a line end at the very end adds no empty line.
std::vector<std::string> ReferenceLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string current;
    bool open = false; // a line has started and not ended yet
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            continue;
        }
        current += c;
        open = true;
    }
    if (open)
        lines.push_back(current);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    const std::vector<std::string> expected = ReferenceLines(bytes);
    fuzz::Require(SplitLines(bytes) == expected, "the lines agree with the reference");

    const std::filesystem::path file = fuzz::ScratchFolder() / "program.dat";
    fuzz::WriteFile(file, bytes);
    fuzz::Require(LoadLines(file.string()) == expected, "a file loads as its bytes split");
    return 0;
}
