/*
 * Turns UTF-8 source text into the CP932 bytes of the data files: name lists line by line, and the
 * tone catalogue as fixed 16-byte records. Both encoders check in the same order: the whole input
 * must be UTF-8, a leading BOM is dropped, and a NUL byte is rejected at the line the loader's own
 * splitter would give it. EncodeTones parses each line that is not a note into a Tone, requires
 * strictly rising keys, and then writes the default map's tones a second time as map 0, ahead of
 * every tone. Every failure returns at the first fault met, with no bytes.
 */
#include "tools/DataEncoding.h"

#include "core/LineList.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <tuple>
#include <variant>
#include <vector>

namespace {

constexpr const char *kCp932 = "windows-31j";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr int kByteMax = 255;
// The map that the default map source fills; with a source set, the catalogue may not name it
// itself.
constexpr int kNoDefaultMap = 0;

struct SourceLine {
    int number = 0; // counted from 1
    std::string text;
};

// The lines as the program's own loader splits them, so that a source line
// is exactly one line of the written file.
std::vector<SourceLine> SourceLines(std::string_view text) {
    std::vector<SourceLine> lines;
    for (auto &line : SplitLines(text))
        lines.push_back({static_cast<int>(lines.size()) + 1, std::move(line)});
    return lines;
}

// The line that holds the first NUL byte, which the loader would take as the
// end of the whole list; 0 when there is none.
int LineOfNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos)
        return 0;
    const std::string_view before = text.substr(0, nul);
    const bool startsALine = before.empty() || before.ends_with('\n') || before.ends_with('\r');
    return static_cast<int>(SplitLines(before).size()) + (startsALine ? 1 : 0);
}

std::string_view WithoutBom(std::string_view text) {
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    return text;
}

EncodeResult Failure(int line, std::string message) {
    return {{}, EncodeError{line, std::move(message)}};
}

bool IsValidUtf8(std::string_view text) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() converts only when its result becomes a QString
    const QString decoded = decoder.decode(QByteArrayView(text.data(), text.size()));
    return !decoder.hasError();
}

// A field of a catalogue line as a number 0..255 that fills a byte.
std::optional<int> ByteField(std::string_view field) {
    int value = -1;
    // from_chars takes no sign or leading space, and the end check rejects trailing text such as
    // "12a".
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    // "256" parses but fails here.
    if (value < 0 || value > kByteMax)
        return std::nullopt;
    return value;
}

struct Tone {
    int variation = 0;
    int map = 0;
    int program = 0;
    std::string name; // CP932
    int line = 0;

    // Tuples compare map first, then program, then variation, which is the order EncodeTones
    // demands.
    auto Key() const { return std::tie(map, program, variation); }
};

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // "1\t2\t3\tx" gives four fields, a line with no tab gives one, and a trailing tab adds an
    // empty last field.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// One catalogue line as a tone, or the reason it is not one.
std::variant<Tone, std::string> ParseTone(std::string_view text) {
    const auto fields = SplitTabs(text);
    // A name that holds a tab gives five fields, so it is rejected here.
    if (fields.size() != 4)
        return std::string("expected four fields separated by tabs: variation, map, program, name");
    const std::array<const char *, 3> what{"variation", "map", "program"};
    std::array<int, 3> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto value = ByteField(fields[i]);
        if (!value)
            return std::string(what[i]) + " '" + std::string(fields[i]) +
                   "' is not a number from 0 to 255";
        numbers[i] = *value;
    }
    if (fields[3].empty())
        return std::string("the tone has no name");
    auto name = Utf8ToCp932(fields[3]);
    if (!name)
        return "the name '" + std::string(fields[3]) +
               "' has a character that Shift-JIS cannot hold";
    // The limit is counted in CP932 bytes, not in characters.
    if (name->size() > kToneNameBytes)
        return "the name '" + std::string(fields[3]) + "' takes " + std::to_string(name->size()) +
               " bytes in Shift-JIS, more than " + std::to_string(kToneNameBytes);
    // The source line is filled in by the caller.
    return Tone{numbers[0], numbers[1], numbers[2], std::move(*name), 0};
}

void AppendRecord(std::string &out, const Tone &tone, int map) {
    out.push_back(static_cast<char>(tone.variation));
    out.push_back(static_cast<char>(map));
    out.push_back(static_cast<char>(tone.program));
    out.push_back('\0'); // not used by the program
    out += tone.name;
    // 4 + 12 bytes make kToneRecordBytes. ParseTone has already rejected longer names, so this
    // count never goes below zero.
    out.append(kToneNameBytes - tone.name.size(), '\0');
}

bool IsNote(std::string_view line) {
    return line.empty() || line.starts_with('#');
}

} // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QStringEncoder encoder(kCp932);
    const QByteArray bytes = encoder.encode(text);
    // The round trip also catches a character that the encoder would only
    // approximate without calling it an error.
    QStringDecoder decoder(kCp932);
    const QString back = decoder.decode(bytes);
    // An error in either direction, or a text that changes on the way back, gives nothing.
    if (encoder.hasError() || decoder.hasError() || back != text)
        return std::nullopt;
    return bytes.toStdString();
}

EncodeResult EncodeLines(std::string_view utf8Source) {
    // The check runs before the BOM is stripped, and a BOM is itself valid UTF-8.
    if (!IsValidUtf8(utf8Source))
        return Failure(0, "the file is not UTF-8 text");
    utf8Source = WithoutBom(utf8Source);
    if (const int line = LineOfNul(utf8Source))
        return Failure(line, "the line holds a NUL byte, which would end the list there");
    EncodeResult result;
    for (const auto &line : SourceLines(utf8Source)) {
        auto bytes = Utf8ToCp932(line.text);
        if (!bytes)
            return Failure(line.number, "'" + std::string(line.text) +
                                            "' has a character that Shift-JIS cannot hold");
        result.bytes += *bytes;
        // Every line, the last included, ends in CR LF.
        result.bytes += "\r\n";
    }
    return result;
}

EncodeResult EncodeTones(std::string_view utf8Source, std::optional<int> defaultMapSource) {
    if (!IsValidUtf8(utf8Source))
        return Failure(0, "the file is not UTF-8 text");
    utf8Source = WithoutBom(utf8Source);
    if (const int line = LineOfNul(utf8Source))
        return Failure(line, "the line holds a NUL byte");
    std::vector<Tone> tones;
    for (const auto &line : SourceLines(utf8Source)) {
        if (IsNote(line.text))
            continue;
        auto parsed = ParseTone(line.text);
        if (auto *reason = std::get_if<std::string>(&parsed))
            return Failure(line.number, *reason);
        Tone tone = std::get<Tone>(std::move(parsed));
        tone.line = line.number;
        // The key must rise strictly, so an equal key counts as a repeat. After (map 1, program 0,
        // variation 0), the same key fails, while variation 1 passes.
        if (!tones.empty() && !(tones.back().Key() < tone.Key()))
            return Failure(line.number,
                           "out of order or repeated: records must rise by map, program, "
                           "then variation (line " +
                               std::to_string(tones.back().line) + " comes before it)");
        // Without a default source, records of map 0 are accepted like any others.
        if (defaultMapSource && tone.map == kNoDefaultMap)
            return Failure(line.number, "map 0 is written from map " +
                                            std::to_string(*defaultMapSource) +
                                            ", so the catalogue itself may not name it");
        tones.push_back(std::move(tone));
    }

    // Comparing with an empty optional is false for every tone, but the lambda is only used when a
    // source is set.
    const auto fromDefaultSource = [&](const Tone &tone) { return tone.map == defaultMapSource; };
    if (defaultMapSource && std::none_of(tones.begin(), tones.end(), fromDefaultSource))
        return Failure(0, "map 0 is to be written from map " + std::to_string(*defaultMapSource) +
                              ", but the catalogue names no tone of that map");

    EncodeResult result;
    // The copies keep their catalogue order, since they are the sorted tones of a single map. With
    // source 8 and tones (1,0,0), (8,0,0), (8,1,0), two map-0 records are written first, then all
    // three tones: five records, 80 bytes.
    if (defaultMapSource)
        for (const auto &tone : tones)
            if (fromDefaultSource(tone))
                AppendRecord(result.bytes, tone, kNoDefaultMap);
    for (const auto &tone : tones)
        AppendRecord(result.bytes, tone, tone.map);
    return result;
}
