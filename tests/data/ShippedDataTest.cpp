// The data files that the build writes beside the program, read the way the
// program reads them.

#include "core/Conversion.h"
#include "tools/DataEncoding.h"
#include "core/LineList.h"

#include <QString>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = SONVARA_DATA_DIR;
constexpr int kPrograms = 128;
constexpr int kDataMax = 127;
constexpr int kCm64Map = 1;
constexpr int kPcmVariation = 126;
constexpr int kLaVariation = 127;
constexpr int kPcmSounds = 64;

std::string FromSjis(const std::string &bytes) {
    QStringDecoder decoder("windows-31j");
    const QString text = decoder.decode(QByteArrayView(bytes.data(), bytes.size()));
    EXPECT_FALSE(decoder.hasError()) << "not Shift-JIS: " << bytes;
    return text.toStdString();
}

std::vector<std::string> ListLines(const std::string &file) {
    return LoadLines((kDataDir / file).string());
}

// A list line without its number: "001 Piano 1" gives "Piano 1".
std::string NameOf(const std::string &line) {
    return line.substr(4);
}

struct Tone {
    int variation;
    int map;
    int program;
    std::string name; // Shift-JIS

    auto Key() const { return std::tie(map, program, variation); }
};

std::vector<Tone> ReadTones() {
    const std::string bytes = ReadFileBytes((kDataDir / "tones.dat").string());
    EXPECT_EQ(bytes.size() % kToneRecordBytes, 0u);
    std::vector<Tone> tones;
    for (std::size_t at = 0; at + kToneRecordBytes <= bytes.size(); at += kToneRecordBytes) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
        const std::string field = bytes.substr(at + 4, kToneNameBytes);
        const std::string name = field.substr(0, field.find('\0'));
        EXPECT_EQ(field.find_first_not_of('\0', name.size()), std::string::npos)
            << "bytes after the name's end in record " << at / kToneRecordBytes;
        EXPECT_EQ(byte(3), 0);
        tones.push_back({byte(0), byte(1), byte(2), name});
    }
    return tones;
}

} // namespace

class NameList : public testing::TestWithParam<std::string> {};

TEST_P(NameList, HasOneNumberedLineForEachProgram) {
    const auto lines = ListLines(GetParam());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kPrograms));
    for (int program = 0; program < kPrograms; ++program) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d ", program + 1);
        const std::string &line = lines[program];
        EXPECT_TRUE(line.starts_with(number)) << GetParam() << " line " << program << ": " << line;
        EXPECT_GT(line.size(), 4u) << GetParam() << " line " << program << " names nothing";
        FromSjis(line);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, NameList,
                         testing::Values("program.dat", "cm-64pcm.dat", "cm-64la.dat", "0-drum.dat",
                                         "1-drum.dat", "2-drum.dat"));

struct KnownName {
    std::string file;
    int program;
    std::string name;
};

void PrintTo(const KnownName &known, std::ostream *os) {
    *os << known.file << " program " << known.program;
}

class KnownNames : public testing::TestWithParam<KnownName> {};

// Programs whose place in the lists musicians know by heart: a line lost or
// added anywhere before them shifts every later name to the wrong program.
TEST_P(KnownNames, StandAtTheirProgramNumber) {
    const auto &known = GetParam();
    EXPECT_EQ(FromSjis(NameOf(ListLines(known.file).at(known.program))), known.name);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, KnownNames,
    testing::Values(
        KnownName{"program.dat", 0, "Piano 1"}, KnownName{"program.dat", 24, "Nylon-str.Gt"},
        KnownName{"program.dat", 48, "Strings"}, KnownName{"program.dat", 127, "Gun Shot"},
        KnownName{"cm-64la.dat", 0, "Acou Piano 1"}, KnownName{"cm-64la.dat", 48, "Str Sect 1"},
        KnownName{"cm-64la.dat", 127, "Jungle Tune"}, KnownName{"cm-64pcm.dat", 63, "OrchestraHit"},
        KnownName{"cm-64pcm.dat", 64, "(未使用)"}, KnownName{"cm-64la.dat", 115, "Elec Perc 1"},
        KnownName{"0-drum.dat", 0, "STANDARD 1"}, KnownName{"0-drum.dat", 1, "STANDARD 2"},
        KnownName{"0-drum.dat", 25, "TR-808/909"}, KnownName{"0-drum.dat", 127, "CM-64/32L"},
        KnownName{"1-drum.dat", 0, "STANDARD"}, KnownName{"1-drum.dat", 1, "(未使用)"},
        KnownName{"1-drum.dat", 25, "TR-808"}, KnownName{"1-drum.dat", 56, "SFX"},
        KnownName{"1-drum.dat", 127, "CM-64/32L"}, KnownName{"2-drum.dat", 1, "STANDARD 2"},
        KnownName{"2-drum.dat", 50, "KICK&SNARE"}, KnownName{"2-drum.dat", 57, "RHYTHM FX"}));

// The module plays map 0 from its SC-88 map, so the drum channel on map 0
// names the SC-88 kits, not the SC-55 ones.
TEST(DrumLists, DefaultMapNamesTheSc88MapKits) {
    EXPECT_EQ(ListLines("0-drum.dat"), ListLines("2-drum.dat"));
}

TEST(MapList, EveryItemIsASeparatorOrStartsWithItsMapNumber) {
    std::set<int> numbers;
    int separators = 0;
    for (const auto &line : ListLines("map.dat")) {
        if (line == "-") {
            ++separators;
            continue;
        }
        // The menu takes the map from the first three characters, which must
        // convert the way an edit's text does.
        const auto number = TryStrToInt(line.substr(0, 3));
        ASSERT_TRUE(number) << line;
        EXPECT_GE(*number, 0);
        EXPECT_LE(*number, kDataMax);
        EXPECT_TRUE(numbers.insert(*number).second) << "map " << *number << " listed twice";
        FromSjis(line);
    }
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, kPcmVariation, kLaVariation}));
    EXPECT_EQ(separators, 1);
}

TEST(ToneCatalogue, RecordsAreInRangeInOrderAndNamed) {
    const auto tones = ReadTones();
    EXPECT_GT(tones.size(), 500u);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const Tone &tone = tones[i];
        EXPECT_LE(tone.map, 2);
        EXPECT_LE(tone.variation, kDataMax);
        EXPECT_LE(tone.program, kDataMax);
        EXPECT_FALSE(tone.name.empty()) << "record " << i;
        FromSjis(tone.name);
        if (i > 0) {
            EXPECT_LT(tones[i - 1].Key(), tone.Key())
                << "record " << i << " out of order or repeated";
        }
    }
}

// Every program of every map lists its capital tone, so the variation menu
// always offers the way back to variation 0; a variation without its capital
// would leave the user no way back.
TEST(ToneCatalogue, EveryMapProgramAndVariationHasItsCapitalTone) {
    std::set<std::pair<int, int>> capitals;
    const auto tones = ReadTones();
    for (const Tone &tone : tones)
        if (tone.variation == 0)
            capitals.insert({tone.map, tone.program});
    for (int map = 0; map <= 2; ++map)
        for (int program = 0; program < kPrograms; ++program)
            EXPECT_TRUE(capitals.contains({map, program}))
                << "map " << map << " program " << program;
    for (const Tone &tone : tones)
        EXPECT_TRUE(capitals.contains({tone.map, tone.program}))
            << "variation " << tone.variation << " of map " << tone.map << " program "
            << tone.program << " has no capital tone";
}

namespace {

struct KnownTone {
    int map;
    int program; // counted from 0
    int variation;
    std::string name; // as the module displays it
};

void PrintTo(const KnownTone &known, std::ostream *os) {
    *os << "map " << known.map << " program " << known.program + 1 << " variation "
        << known.variation << " " << known.name;
}

const Tone *FindTone(const std::vector<Tone> &tones, int map, int program, int variation) {
    const auto found = std::find_if(tones.begin(), tones.end(), [&](const Tone &tone) {
        return tone.Key() == std::tie(map, program, variation);
    });
    return found == tones.end() ? nullptr : &*found;
}

} // namespace

class KnownTones : public testing::TestWithParam<KnownTone> {};

// Names as the Sound Canvas shows them on its display; program numbers count
// from 0 here (program 93 is the tone charts' 094).
TEST_P(KnownTones, AreListedUnderTheModulesName) {
    const auto &known = GetParam();
    const auto tones = ReadTones();
    const Tone *tone = FindTone(tones, known.map, known.program, known.variation);
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(FromSjis(tone->name), known.name);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, KnownTones,
    testing::Values(
        // SC-88 map
        KnownTone{2, 93, 0, "Metal Pad"}, KnownTone{2, 93, 1, "Tine Pad"},
        KnownTone{2, 93, 2, "Panner Pad"}, KnownTone{2, 109, 0, "Bag Pipe"},
        KnownTone{2, 124, 2, "DoorCreaking"}, KnownTone{2, 124, 5, "Wind Chimes"},
        KnownTone{2, 98, 7, "ChristmasBel"}, KnownTone{2, 60, 0, "French Horns"},
        KnownTone{2, 34, 0, "Picked Bass"}, KnownTone{2, 34, 8, "Mute PickBs."},
        KnownTone{2, 66, 8, "BreathyTenor"}, KnownTone{2, 16, 16, "60's Organ 1"},
        KnownTone{2, 31, 8, "Gt.Feedback"}, KnownTone{2, 30, 1, "Dist.Gt2"},
        KnownTone{2, 118, 9, "Elec Perc"}, KnownTone{2, 127, 3, "Explosion"},
        // the default map plays the SC-88 map
        KnownTone{0, 93, 1, "Tine Pad"}, KnownTone{0, 93, 2, "Panner Pad"},
        KnownTone{0, 98, 7, "ChristmasBel"},
        // SC-55 map
        KnownTone{1, 0, 0, "Piano 1"}, KnownTone{1, 109, 0, "Bag Pipe"},
        KnownTone{1, 124, 2, "DoorCreaking"}, KnownTone{1, 124, 5, "Windchime"},
        KnownTone{1, 60, 0, "French Horns"}, KnownTone{1, 34, 0, "Picked Bs."},
        KnownTone{1, 16, 16, "60's Organ1"}, KnownTone{1, 31, 8, "Gt. Feedback"},
        // CM-64 sets of the SC-55 map
        KnownTone{1, 115, 127, "Elec Perc 1"}, KnownTone{1, 63, 126, "OrchestraHit"}));

// The program list holds the GS capital names; a map spells a few of its
// capital tones its own way. Any other difference is a slip in one of the two
// files.
TEST(ToneCatalogue, CapitalTonesFollowTheProgramListButForTheMapsOwnSpellings) {
    const std::map<std::pair<int, int>, std::string> ownSpellings{{{1, 60}, "French Horns"},
                                                                  {{1, 109}, "Bag Pipe"},
                                                                  {{2, 34}, "Picked Bass"},
                                                                  {{2, 60}, "French Horns"},
                                                                  {{2, 109}, "Bag Pipe"}};
    const auto programs = ListLines("program.dat");
    for (const Tone &tone : ReadTones()) {
        if (tone.variation != 0)
            continue;
        const int spellingMap = tone.map == 0 ? 2 : tone.map;
        const auto own = ownSpellings.find({spellingMap, tone.program});
        const std::string expected =
            own != ownSpellings.end() ? own->second : FromSjis(NameOf(programs[tone.program]));
        EXPECT_EQ(FromSjis(tone.name), expected)
            << "map " << tone.map << " program " << tone.program;
    }
}

TEST(ToneCatalogue, DefaultMapOffersTheSc88MapTones) {
    std::vector<std::tuple<int, int, std::string>> map0, map2;
    for (const Tone &tone : ReadTones()) {
        if (tone.map == 0)
            map0.emplace_back(tone.program, tone.variation, tone.name);
        if (tone.map == 2)
            map2.emplace_back(tone.program, tone.variation, tone.name);
    }
    EXPECT_FALSE(map0.empty());
    EXPECT_EQ(map0, map2);
}

// The CM-64 sounds are named twice, in their own lists and as variations 126
// and 127 of the SC-55 map; both places must agree.
TEST(ToneCatalogue, Cm64VariationsMatchTheCm64Lists) {
    const auto pcm = ListLines("cm-64pcm.dat");
    const auto la = ListLines("cm-64la.dat");
    int pcmCount = 0;
    int laCount = 0;
    for (const Tone &tone : ReadTones()) {
        if (tone.map != kCm64Map)
            continue;
        if (tone.variation == kPcmVariation) {
            ++pcmCount;
            EXPECT_LT(tone.program, kPcmSounds);
            EXPECT_EQ(tone.name, NameOf(pcm[tone.program])) << "program " << tone.program;
        } else if (tone.variation == kLaVariation) {
            ++laCount;
            EXPECT_EQ(tone.name, NameOf(la[tone.program])) << "program " << tone.program;
        }
    }
    EXPECT_EQ(pcmCount, kPcmSounds);
    EXPECT_EQ(laCount, kPrograms);
}

namespace {

struct IniKey {
    std::string section;
    std::string key;
    int min;
    int max;
};

// The fifteen keys of a channel INI file in the order the program writes
// them; the release key is spelt "Releace" there.
const std::vector<IniKey> kChannelKeys{
    {"Vibrato", "Rate", -64, 63},     {"Vibrato", "Depth", -64, 63},
    {"Vibrato", "Delay", -64, 63},    {"Filter", "Cutoff", -64, 63},
    {"Filter", "Resonance", -64, 63}, {"Envelope", "Attack", -64, 63},
    {"Envelope", "Decay", -64, 63},   {"Envelope", "Releace", -64, 63},
    {"Program", "Map", 0, 127},       {"Program", "Variation", 0, 127},
    {"Program", "Program", 0, 127},   {"Volume", "Volume", 0, 127},
    {"Volume", "Expression", 0, 127}, {"Effect", "Reverb", 0, 127},
    {"Effect", "Chorus", 0, 127}};

std::vector<fs::path> ShippedTemplates() {
    std::vector<fs::path> found;
    for (const auto &entry : fs::recursive_directory_iterator(kDataDir / "template"))
        if (entry.is_regular_file())
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

TEST(Templates, SomeShipInSubFolders) {
    const auto templates = ShippedTemplates();
    EXPECT_GE(templates.size(), 5u);
    EXPECT_TRUE(std::any_of(templates.begin(), templates.end(), [](const fs::path &p) {
        return p.parent_path() != kDataDir / "template";
    }));
}

// Each template names all fifteen keys with a value in range, so choosing it
// sets the channel completely instead of leaving defaults by accident.
TEST(Templates, EveryTemplateIsAListedCompleteChannelIni) {
    for (const fs::path &path : ShippedTemplates()) {
        SCOPED_TRACE(path.string());
        // The template menu lists only files ending in exactly ".ini".
        EXPECT_EQ(path.extension(), ".ini");
        EXPECT_FALSE(path.filename().string().starts_with('.'));

        std::map<std::pair<std::string, std::string>, int> values;
        std::string section;
        for (const auto &line : LoadLines(path.string())) {
            if (line.starts_with('[') && line.ends_with(']')) {
                section = line.substr(1, line.size() - 2);
                continue;
            }
            const auto equals = line.find('=');
            ASSERT_NE(equals, std::string::npos) << line;
            const auto value = TryStrToInt(line.substr(equals + 1));
            ASSERT_TRUE(value) << line;
            EXPECT_TRUE(values.emplace(std::pair{section, line.substr(0, equals)}, *value).second)
                << line;
        }
        EXPECT_EQ(values.size(), kChannelKeys.size());
        for (const IniKey &key : kChannelKeys) {
            const auto found = values.find({key.section, key.key});
            ASSERT_NE(found, values.end()) << key.section << "/" << key.key;
            EXPECT_GE(found->second, key.min) << key.key;
            EXPECT_LE(found->second, key.max) << key.key;
        }
    }
}
