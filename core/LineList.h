#pragma once
// The line-list loader behind every name list: program lists and the map list.

#include <string>
#include <string_view>
#include <vector>

// Splits raw bytes into lines. A line ends at CR LF, LF or a lone CR; a line end
// at the very end adds no empty entry; the text ends at the first NUL byte.
// The lines keep their bytes as they are (Shift-JIS in our files).
std::vector<std::string> SplitLines(std::string_view bytes);

// Reads a whole file as bytes; raises EFOpenError with the path when it cannot.
std::string ReadFileBytes(const std::string &path);

// ReadFileBytes, then SplitLines.
std::vector<std::string> LoadLines(const std::string &path);
