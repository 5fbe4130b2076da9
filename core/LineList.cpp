/*
 * Turns a file into lines for the name lists. ReadFileBytes reads through ReadRegularFile and
 * raises EFOpenError on any status but Ok; SplitLines does the cutting.
 */
#include "core/LineList.h"

#include "core/AppErrors.h"
#include "core/RegularFile.h"

#include <utility>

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
        // Only a CR directly followed by LF is one line end. "a\r\rb" gives "a", "" and "b", since
        // the first CR is followed by another CR.
        const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
    return lines;
}

std::string ReadFileBytes(const std::string &path) {
    RegularFileRead file = ReadRegularFile(path);
    if (file.status != RegularFileRead::Status::Ok)
        throw EFOpenError(FileOpenErrorText(path));
    return std::move(file.bytes);
}

std::vector<std::string> LoadLines(const std::string &path) { return SplitLines(ReadFileBytes(path)); }
