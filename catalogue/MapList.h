#pragma once
// The lines of the map list, one map menu item each.

#include <string>

struct MapMenuLine {
    std::string caption; // the whole line, UTF-8
    bool separator = false;
    int tag = 0; // the map number, or 126/127 for the CM-64 sets
};

// A line of exactly "-" is a separator; every other line starts with a number
// in its first three characters ("001", "  1"), else EConvertError.
MapMenuLine ParseMapLine(const std::string &utf8Line);

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string &utf8, int count);
