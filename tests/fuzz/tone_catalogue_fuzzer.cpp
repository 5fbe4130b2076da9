// The tone catalogue: every whole 16-byte record becomes one entry with its
// numbers from bytes 0 to 2 and its name from bytes 4 to 15, and the
// variation menu finds each entry under its own map and program.

#include "FuzzSupport.h"
#include "catalogue/ToneCatalogue.h"

#include <algorithm>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    const std::vector<TToneEntry> catalogue = ParseToneCatalogue(bytes);
    // Integer division drops a trailing partial record: with 16-byte records, 40 bytes give 2
    // entries and the last 8 bytes are ignored.
    fuzz::Require(catalogue.size() == size / kToneRecordSize, "one entry per whole record");

    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const TToneEntry &entry = catalogue[i];
        const std::string_view record = bytes.substr(i * kToneRecordSize, kToneRecordSize);
        // The expected numbers come from data as unsigned bytes, so a byte 0xFF must show up as
        // 255 in the entry.
        fuzz::Require(entry.Variation == data[i * kToneRecordSize] &&
                          entry.Map == data[i * kToneRecordSize + 1] &&
                          entry.Program == data[i * kToneRecordSize + 2],
                      "variation, map and program are bytes 0 to 2");
        // Byte 3 is not checked; the name is the 12 bytes from byte 4, and when they hold no NUL,
        // find gives npos and all 12 are kept.
        const std::string_view nameBytes = record.substr(4);
        const std::string_view name = nameBytes.substr(0, nameBytes.find('\0'));
        fuzz::Require(std::string_view(entry.ToneName) == name,
                      "the name is bytes 4 to 15 up to a NUL");

        // Three zero-padded digits and then a colon: variation 7 gives "007:" and 255 gives
        // "255:", five bytes with the NUL.
        char number[8];
        std::snprintf(number, sizeof number, "%03d:", entry.Variation);
        fuzz::Require(VariationCaption(entry) == number + std::string(name),
                      "the caption is the variation and the name");

        // The matches are pointers into catalogue, so the search finds this very entry by its
        // address, not another entry with the same numbers.
        const auto matches = MatchingTones(catalogue, entry.Map, entry.Program);
        fuzz::Require(std::ranges::find(matches, &entry) != matches.end(),
                      "an entry is listed under its own map and program");
        fuzz::Require(std::ranges::all_of(matches,
                                          [&](const TToneEntry *m) {
                                              return m->Map == entry.Map &&
                                                     m->Program == entry.Program;
                                          }),
                      "only entries of that map and program are listed");
    }
    // Program -1 must list nothing, even when the catalogue holds entries of map 0.
    fuzz::Require(MatchingTones(catalogue, 0, -1).empty(), "no selected program lists nothing");
    return 0;
}
