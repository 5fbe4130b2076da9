// The map list as start-up reads it: Shift-JIS lines, each a separator "-"
// or an item whose number is the integer of its first three characters. The
// first line without such a number stops the list with a conversion error.

#include "core/AppErrors.h"
#include "core/Conversion.h"
#include "FuzzSupport.h"
#include "core/LineList.h"
#include "catalogue/MapList.h"
#include "core/ShiftJis.h"

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        count += IsContinuationByte(c) ? 0 : 1;
    return count;
}

void RequireFirstCharacters(const std::string &utf8) {
    for (int count = 0; count <= 4; ++count) {
        const std::string first = FirstCharacters(utf8, count);
        fuzz::Require(utf8.starts_with(first), "the first characters are a prefix");
        fuzz::Require(CharacterCount(first) == std::min<std::size_t>(count, CharacterCount(utf8)),
                      "as many characters as asked for, or all there are");
        fuzz::Require(first.size() == utf8.size() || !IsContinuationByte(utf8[first.size()]),
                      "no character is cut in two");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    for (const std::string &line : SplitLines(fuzz::AsText(data, size))) {
        const std::string utf8 = ToUtf8(FromShiftJis(line));
        RequireFirstCharacters(utf8);
        const std::optional<int> number = TryStrToInt(FirstCharacters(utf8, 3));
        if (utf8 != "-" && !number) {
            bool refused = false;
            try {
                ParseMapLine(utf8);
            } catch (const EConvertError &) {
                refused = true;
            }
            fuzz::Require(refused, "a line without a number is refused");
            break;
        }
        const MapMenuLine item = ParseMapLine(utf8);
        fuzz::Require(item.caption == utf8, "the caption is the whole line");
        fuzz::Require(item.separator == (utf8 == "-"), "only \"-\" is a separator");
        fuzz::Require(item.separator || item.tag == *number, "the tag is the line's number");
    }
    return 0;
}
