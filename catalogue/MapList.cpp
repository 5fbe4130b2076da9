/*
 * Turns the lines of the map list into menu items, reading the map number from the first three
 * UTF-8 characters of each line.
 */
#include "catalogue/MapList.h"

#include "core/Conversion.h"

namespace {
constexpr int kNumberWidth = 3;
}

std::string FirstCharacters(const std::string &utf8, int count) {
    std::size_t pos = 0;
    for (int taken = 0; pos < utf8.size() && taken < count; ++taken) {
        ++pos;
        // Continuation bytes (10xxxxxx) are skipped, so a character of several bytes counts once.
        while (pos < utf8.size() && (static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return utf8.substr(0, pos);
}

MapMenuLine ParseMapLine(const std::string &utf8Line) {
    MapMenuLine item{utf8Line};
    item.separator = utf8Line == "-";
    if (!item.separator)
        item.tag = StrToInt(FirstCharacters(utf8Line, kNumberWidth));
    return item;
}
