/*
 * Reads a whole file as raw bytes and cuts it into lines. LoadLines chains ReadFileBytes, which
 * throws EFOpenError when the path is missing, unreadable or a folder, into SplitLines, which
 * keeps each line's bytes undecoded.
 */
#include "LineList.h"

#include "AppErrors.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

// Everything from the first NUL on is dropped. Lines end at CR, LF or CRLF: "a\r\nb\r\rc" gives
// "a", "b", "", "c". A final terminator adds no empty line, and empty input gives no lines.
std::vector<std::string> SplitLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
    return lines;
}

std::string ReadFileBytes(const std::string &path) {
    // A folder opens as a stream on Linux but is no file to read.
    struct stat info {};
    std::ifstream in;
    // The stream is opened only when stat succeeds, so a path that stat cannot read also leaves it
    // closed and throws.
    if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        in.open(path, std::ios::binary);
    if (!in.is_open())
        throw EFOpenError(FileOpenErrorText(path));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> LoadLines(const std::string &path) { return SplitLines(ReadFileBytes(path)); }
