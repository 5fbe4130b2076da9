/*
 * Tests the reading and saving of channel INI files. LoadChannelIni fills a record's fifteen value
 * fields from a file, SaveChannelIni writes them out, and IniEditor makes the text edits that
 * saving is built on. The fixture writes text into a scratch folder and loads it over a record in
 * which every value is 999 and the track name is "keep me", so an unread key shows as 999 and a
 * changed name shows too. Table-driven suites cover how single values are parsed, which malformed
 * files still give back what was saved over them, and what one SetValue does to a text.
 */
#include "files/ChannelIni.h"

#include "core/AppErrors.h"
#include "FilesTestSupport.h"
#include "files/IniEditor.h"

#include <climits>

namespace {

using files_test::ReadBytes;
using files_test::ScopedFileSizeLimit;
using files_test::WriteBytes;
namespace fs = std::filesystem;

// The file that saving a channel at the defaults with a vibrato rate of -12
// creates, line for line.
constexpr const char *kNewFile = "[Vibrato]\nRate=-12\nDepth=0\nDelay=0\n"
                                 "[Filter]\nCutoff=0\nResonance=0\n"
                                 "[Envelope]\nAttack=0\nDecay=0\nReleace=0\n"
                                 "[Program]\nMap=0\nVariation=0\nProgram=0\n"
                                 "[Volume]\nVolume=100\nExpression=127\n"
                                 "[Effect]\nReverb=40\nChorus=0\n";

// Every path goes through PathOf, and the failed-save test then lists folder_, so all files a test
// makes are expected to sit in that one folder.
class ChannelIniTest : public files_test::ScratchFolderTest {
  protected:
    // A record whose every field differs from the defaults, so a key that
    // is not read shows.
    static TChannelData Garbage() {
        TChannelData record;
        SetTrackName(record, "keep me");
        // 999 matches no default (kNewFile shows 0, 100, 127 and 40), so any field a load leaves
        // alone still holds 999 and fails the comparison against the expected record.
        for (ValueField field : kValueFields)
            record.*field = 999;
        return record;
    }
    // Writes the text as channel.ini, loads it over a Garbage record, and checks that loading
    // keeps the track name, so every caller gets that check for free.
    TChannelData Load(const std::string &text) {
        WriteBytes(PathOf("channel.ini"), text);
        TChannelData record = Garbage();
        LoadChannelIni(PathOf("channel.ini"), record, 0);
        EXPECT_EQ(TrackNameOf(record), "keep me");
        return record;
    }
};

TEST_F(ChannelIniTest, NewFileIsWrittenInTableOrderAndReadsBack) {
    TChannelData record = DefaultChannelValues(0);
    // One field off its default, so the expected file shows where a non-default value lands in the
    // [Vibrato] section.
    record.VibRate = -12;
    SaveChannelIni(PathOf("default.ini"), record, 0);
    // Byte for byte: sections in a fixed order, LF line ends, and every key written even at its
    // default.
    EXPECT_EQ(ReadBytes(PathOf("default.ini")), kNewFile);

    const TChannelData read = Load(kNewFile);
    for (ValueField field : kValueFields)
        EXPECT_EQ(read.*field, record.*field);
}

TEST_F(ChannelIniTest, SaveThenLoadGivesTheSameFifteenNumbers) {
    TChannelData saved;
    SetTrackName(saved, "saved name");
    // Fields get -448, -441, … up to -350 (steps of 7 from -64*7), each distinct and outside the
    // ranges the shipped templates use, so a swapped key or any clamping shows.
    int value = -64;
    for (ValueField field : kValueFields)
        saved.*field = value++ * 7;
    saved.Release = -64;
    saved.Program = -1;
    // The ends of int check that the number text survives writing and parsing with no overflow or
    // lost sign.
    saved.Map = INT_MIN;
    saved.Chorus = INT_MAX;
    SaveChannelIni(PathOf("t.ini"), saved, 0);
    // saving over an existing file takes the same way
    SaveChannelIni(PathOf("t.ini"), saved, 0);

    // Loaded over a fresh Garbage record so that every compared value must come from the file.
    TChannelData loaded = Garbage();
    LoadChannelIni(PathOf("t.ini"), loaded, 0);
    for (ValueField field : kValueFields)
        EXPECT_EQ(loaded.*field, saved.*field);
    EXPECT_EQ(TrackNameOf(loaded), "keep me");
}

// Unlike a file with absent keys, a missing file resets every field to its default instead of
// leaving it at 999.
TEST_F(ChannelIniTest, MissingFileGivesTheDefaults) {
    TChannelData record = Garbage();
    LoadChannelIni(PathOf("absent.ini"), record, 0);
    const TChannelData defaults = DefaultChannelValues(0);
    for (ValueField field : kValueFields)
        EXPECT_EQ(record.*field, defaults.*field);
    EXPECT_EQ(TrackNameOf(record), "keep me");
}

// A file's text and the numbers it gives; every field not named is at its
// default.
struct ReadCase {
    // Used as the generated test's name suffix.
    const char *what;
    std::string text;
    // Pointer to the one member that this case sets.
    ValueField field;
    int expected;
};

class IniReadTable : public ChannelIniTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTable, ReadsTheKeyOrItsDefault) {
    const TChannelData record = Load(GetParam().text);
    // Defaults with just one field replaced, so a case also fails if the text moves any other
    // field.
    TChannelData expected = DefaultChannelValues(0);
    expected.*GetParam().field = GetParam().expected;
    for (ValueField field : kValueFields)
        EXPECT_EQ(record.*field, expected.*field);
}

// Parsing rules shown here: leading digits count ("127abc" gives 127), no digits or an empty value
// gives the default, spaces around names and values are skipped, "$1F" reads as hexadecimal 31,
// names ignore case, and only the misspelt "Releace" is read while the correct "Release" is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Values, IniReadTable,
    testing::Values(
        ReadCase{"OnlyVolume", "[Volume]\nVolume=80\n", &TChannelData::Volume, 80},
        ReadCase{"CorrectlySpelledReleaseIsNotOurs", "[Envelope]\nRelease=10\n",
                 &TChannelData::Release, 0},
        ReadCase{"Releace", "[Envelope]\nReleace=-3\n", &TChannelData::Release, -3},
        ReadCase{"LettersAfterTheNumber", "[Volume]\nExpression=127abc\n",
                 &TChannelData::Expression, 127},
        ReadCase{"LettersInsteadOfNumber", "[Effect]\nReverb=loud\n", &TChannelData::Reverb, 40},
        ReadCase{"EmptyValue", "[Volume]\nVolume=\n", &TChannelData::Volume, 100},
        ReadCase{"SpacesAroundTheValue", "[Effect]\nChorus =  12  \n", &TChannelData::Chorus, 12},
        ReadCase{"HexadecimalAsInEdits", "[Program]\nProgram=$1F\n", &TChannelData::Program, 31},
        ReadCase{"NamesIgnoreCase", "[vIBRATO]\nrate=-64\n", &TChannelData::VibRate, -64},
        ReadCase{"CrLfLineEnds", "[Filter]\r\nCutoff=-20\r\n", &TChannelData::Cutoff, -20},
        ReadCase{"CommentedKey", "[Filter]\n;Resonance=5\n", &TChannelData::Resonance, 0},
        ReadCase{"KeyInAnotherSection", "[Volume]\nMap=5\n", &TChannelData::Map, 0},
        ReadCase{"TooLargeForAnInteger", "[Program]\nVariation=4294967296\n",
                 &TChannelData::Variation, 0}),
    [](const testing::TestParamInfo<ReadCase> &info) { return info.param.what; });

// Saving over an existing file edits it in place instead of rewriting it.
TEST_F(ChannelIniTest, SavingKeepsEverythingThatIsNotOurs) {
    const std::string original = "; made by hand\r\n"
                                 "[Vibrato]\r\n"
                                 "RATE = 5\r\n"
                                 "Owner=me\r\n"
                                 "\r\n"
                                 "[Envelope]\r\n"
                                 "Release=10\r\n"
                                 "[Notes]\r\n"
                                 "text=a ; b\r\n"
                                 "flag\r\n"
                                 "; the end";
    WriteBytes(PathOf("t.ini"), original);
    TChannelData record = DefaultChannelValues(0);
    record.VibRate = -7;
    record.Release = 3;
    SaveChannelIni(PathOf("t.ini"), record, 0);
    // RATE matches Rate ignoring case and keeps its spacing; missing keys go after the section's
    // last key and before the blank line; the foreign Release line stays; sections the file lacks
    // are appended in table order; line ends follow the file's CRLF, including one added to the
    // unended last line.
    const std::string expected = "; made by hand\r\n"
                                 "[Vibrato]\r\n"
                                 "RATE = -7\r\n"
                                 "Owner=me\r\n"
                                 "Depth=0\r\n"
                                 "Delay=0\r\n"
                                 "\r\n"
                                 "[Envelope]\r\n"
                                 "Release=10\r\n"
                                 "Attack=0\r\n"
                                 "Decay=0\r\n"
                                 "Releace=3\r\n"
                                 "[Notes]\r\n"
                                 "text=a ; b\r\n"
                                 "flag\r\n"
                                 "; the end\r\n"
                                 "[Filter]\r\nCutoff=0\r\nResonance=0\r\n"
                                 "[Program]\r\nMap=0\r\nVariation=0\r\nProgram=0\r\n"
                                 "[Volume]\r\nVolume=100\r\nExpression=127\r\n"
                                 "[Effect]\r\nReverb=40\r\nChorus=0\r\n";
    EXPECT_EQ(ReadBytes(PathOf("t.ini")), expected);
}

// Two failures: a folder that does not exist, and a write cut short by a size limit.
TEST_F(ChannelIniTest, FailedSaveThrowsWithThePathAndKeepsTheOldFile) {
    const TChannelData record = DefaultChannelValues(0);
    const std::string missing = PathOf("gone/default.ini");
    try {
        SaveChannelIni(missing, record, 0);
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const EIniWriteError &error) {
        // The message is the path followed by a fixed suffix.
        EXPECT_EQ(std::string(error.what()), missing + " に書き込めません");
    }

    const std::string path = PathOf("default.ini");
    WriteBytes(path, "[Volume]\nVolume=80\n");
    {
        // The limit makes the write fail partway through.
        ScopedFileSizeLimit limit(40); // far less than the fifteen keys need
        EXPECT_THROW(SaveChannelIni(path, record, 0), EIniWriteError);
    }
    // The old bytes survive and no second file remains, so a failed save neither truncates the
    // file nor leaves a partial copy behind.
    EXPECT_EQ(ReadBytes(path), "[Volume]\nVolume=80\n");
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"default.ini"});
}

// Files that a text editor, a crash or another program may leave behind.
// Whatever they hold, the values saved over them are the values read back.
struct MalformedCase {
    const char *what;
    std::string text;
};

class MalformedFileTable : public ChannelIniTest,
                           public testing::WithParamInterface<MalformedCase> {};

// Each malformed text is saved over twice; the second save writes over the file the first one
// produced.
TEST_P(MalformedFileTable, SavedValuesReadBack) {
    const std::string path = PathOf("default.ini");
    WriteBytes(path, GetParam().text);
    TChannelData saved = Garbage();
    int value = -60;
    // Fields get -51, -42, … up to 75 (steps of 9 from -60), all distinct.
    for (ValueField field : kValueFields)
        saved.*field = value += 9;
    // a second save goes over what the first one made of the file
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        SaveChannelIni(path, saved, 0);
        TChannelData loaded = Garbage();
        // LoadChannelIni reports success here; the values must match whatever the old text held.
        EXPECT_TRUE(LoadChannelIni(path, loaded, 0));
        for (ValueField field : kValueFields)
            EXPECT_EQ(loaded.*field, saved.*field);
        // Changing Volume between rounds means the second save must actually rewrite the value and
        // not just find it already present.
        saved.Volume += round;
    }
}

using namespace std::string_literals;

// The s suffix makes std::string literals that keep embedded NUL bytes; a plain char pointer would
// end the text at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Corpus, MalformedFileTable,
    testing::Values(
        MalformedCase{"Empty", ""}, MalformedCase{"OpenBracketAlone", "[\n"},
        MalformedCase{"OpenBracketAloneInOurSection", "[Volume]\n[\nVolume=1\n"},
        MalformedCase{"OpenBracketAloneAtTheEnd", "[Effect]\nReverb=1\n["},
        MalformedCase{"NameWithoutClose", "[Volume\nVolume=5\n"},
        MalformedCase{"NameWithoutCloseAfterOurSection", "[Effect]\nReverb=1\n[Notes\nChorus=7\n"},
        MalformedCase{"NameWithoutCloseBeforeOurSection", "[Notes\n[Program]\nMap=3\n"},
        MalformedCase{"NulFirst", "\0[Volume]\nVolume=1\n"s},
        MalformedCase{"NulAfterAHeader", "[Volume]\0\nVolume=1\n"s},
        MalformedCase{"NulInASectionName", "[Vol\0ume]\nVolume=3\n"s},
        MalformedCase{"NulInAKey", "[Volume]\nVol\0ume=1\n"s},
        MalformedCase{"NulInAValue", "[Volume]\nVolume=1\0 2\n"s}, MalformedCase{"NulAlone", "\0"s},
        MalformedCase{"NulsBetweenSections", "[Filter]\nCutoff=1\n\0\0\n[Envelope]\nDecay=2\n"s},
        MalformedCase{"SectionTwice", "[Volume]\nVolume=1\n[Effect]\n[volume]\nVolume=2\n"},
        MalformedCase{"KeyTwice", "[Effect]\nReverb=1\nREVERB=2\n"},
        MalformedCase{"KeysBeforeAnySection", "Volume=1\n[Volume]\n"},
        MalformedCase{"LoneCarriageReturns", "[Volume]\rVolume=1\r[\r"},
        MalformedCase{"MixedLineEnds", "[Volume]\r\nVolume=1\n[Effect\rReverb=2"},
        MalformedCase{"SignatureThenBracket", "\xEF\xBB\xBF[\nVolume=1\n"},
        MalformedCase{"SignatureOnly", "\xEF\xBB\xBF"},
        MalformedCase{"TextAfterTheHeader", "[Volume] Volume=9\nVolume=1"},
        MalformedCase{"EmptyKeys", "[Volume]\n=5\n = 6\nVolume=\n"},
        MalformedCase{"CommentedHeader", ";[Volume]\nVolume=4\n# [Effect]\n"},
        MalformedCase{"ClosingBracketAlone", "]\n[Volume]]\nVolume=4\n"},
        MalformedCase{"BinaryBytes", "\x01\x02\xFF\xFE=\x80\n[\x81\n"},
        MalformedCase{"VeryLongLine", std::string(100000, 'k') + "=1\n[Volume]\n"}),
    [](const testing::TestParamInfo<MalformedCase> &info) { return info.param.what; });

// The editor underneath saving: one SetValue on a text and the text after it.
struct EditCase {
    // Generated test name suffix.
    const char *what;
    // Text given to the IniEditor constructor.
    std::string before;
    const char *section;
    const char *key;
    // Expected result of Text() after setting the key to "9".
    std::string after;
};

class IniEditTable : public testing::TestWithParam<EditCase> {};

// Uses the editor on its own, with no file, so each case isolates one editing rule.
TEST_P(IniEditTable, ChangesOnlyTheValueOrAddsTheKey) {
    IniEditor editor(GetParam().before);
    editor.SetValue(GetParam().section, GetParam().key, "9");
    EXPECT_EQ(editor.Text(), GetParam().after);
}

// Shown rules: a replaced value keeps its indent and the spacing before it but loses any trailing
// comment; a new key goes after the section's last key, ahead of blank and comment lines; section
// names match ignoring case and every copy of the key is replaced; a missing section is appended,
// first ending an unended last line; "[A" and keys before any header belong to no section; a
// leading signature is kept.
INSTANTIATE_TEST_SUITE_P(
    Edits, IniEditTable,
    testing::Values(EditCase{"EmptyText", "", "A", "k", "[A]\nk=9\n"},
                    EditCase{"ValueReplacedInPlace", "[A]\n  k =  1 ; x\nz=2\n", "A", "k",
                             "[A]\n  k =  9\nz=2\n"},
                    EditCase{"NewKeyAfterTheLastKeyOfTheSection", "[A]\nx=1\n\n; about B\n[B]\n",
                             "A", "k", "[A]\nx=1\nk=9\n\n; about B\n[B]\n"},
                    EditCase{"NewKeyInAnEmptySection", "[A]\n[B]\n", "a", "k", "[A]\nk=9\n[B]\n"},
                    EditCase{"EveryCopyOfTheKeyIsReplaced", "[A]\nk=1\n[B]\n[a]\nK=2\n", "A", "k",
                             "[A]\nk=9\n[B]\n[a]\nK=9\n"},
                    EditCase{"UnendedLastLine", "[B]\nx=1", "A", "k", "[B]\nx=1\n[A]\nk=9\n"},
                    EditCase{"CommentIsNoKey", "[A]\n# k=1\n", "A", "k", "[A]\nk=9\n# k=1\n"},
                    EditCase{"BracketWithoutCloseIsNoSection", "[B]\n[A\nk=1\n", "A", "k",
                             "[B]\n[A\nk=1\n[A]\nk=9\n"},
                    EditCase{"SignatureBeforeTheFirstSection", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k",
                             "\xEF\xBB\xBF[A]\nk=9\n"},
                    EditCase{"KeyBeforeAnySectionIsNotInIt", "k=1\n[A]\n", "A", "k",
                             "k=1\n[A]\nk=9\n"}),
    [](const testing::TestParamInfo<EditCase> &info) { return info.param.what; });

} // namespace
