/*
 * The data encoder has two modes. EncodeLines turns a UTF-8 source into Shift-JIS lines, each
 * ending in CRLF. EncodeTones turns tab-separated variation, map, program and name rows into
 * fixed-size records, which can be led by a copy of one map written as map 0. A rejected source
 * yields an error holding a line and a message, and no bytes. The tool built on these is run as a
 * separate process, so its exit status, its messages, and whether it leaves an output file can be
 * checked.
 */
#include "tools/DataEncoding.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// "ﾃﾞﾌｫﾙﾄ" and "(未使用)" in CP932: half-width katakana are one byte each.
const std::string kDefaultSjis = "\xC3\xDE\xCC\xAB\xD9\xC4";
const std::string kUnusedSjis = "(\x96\xA2\x8E\x67\x97\x70)";

// One tone record: variation, map and program bytes, a zero byte, then the name padded with NULs
// to kToneNameBytes. Names used here must fit in kToneNameBytes.
std::string Record(int variation, int map, int program, const std::string &name) {
    std::string record{static_cast<char>(variation), static_cast<char>(map),
                       static_cast<char>(program), '\0'};
    return record + name + std::string(kToneNameBytes - name.size(), '\0');
}

} // namespace

struct LinesCase {
    std::string name;
    std::string source;
    std::string expected;
};

class EncodeLinesTable : public testing::TestWithParam<LinesCase> {};

TEST_P(EncodeLinesTable, WritesEveryLineAsShiftJisWithCrLf) {
    const EncodeResult result = EncodeLines(GetParam().source);
    // On failure, the error's message is printed.
    ASSERT_FALSE(result.error) << result.error->message;
    EXPECT_EQ(result.bytes, GetParam().expected);
}

// A final line end adds no line, a last line without one still gets CRLF, and a lone CR ends a
// line. A leading UTF-8 byte order mark is dropped.
INSTANTIATE_TEST_SUITE_P(
    Sources, EncodeLinesTable,
    testing::Values(LinesCase{"Empty", "", ""},
                    LinesCase{"FinalLineEndAddsNoLine", "001 Piano 1\n002 Piano 2\n",
                              "001 Piano 1\r\n002 Piano 2\r\n"},
                    LinesCase{"LastLineWithoutEnd", "-\n126 PCM", "-\r\n126 PCM\r\n"},
                    LinesCase{"EveryKindOfLineEnd", "a\r\nb\rc\n", "a\r\nb\r\nc\r\n"},
                    LinesCase{"EmptyLineKeepsItsPlace", "a\n\nb\n", "a\r\n\r\nb\r\n"},
                    LinesCase{"ByteOrderMarkDropped",
                              "\xEF\xBB\xBF"
                              "000 x\n",
                              "000 x\r\n"},
                    LinesCase{"HalfWidthKatakana", "000 ﾃﾞﾌｫﾙﾄ\n", "000 " + kDefaultSjis + "\r\n"},
                    LinesCase{"Kanji", "003 (未使用)\n", "003 " + kUnusedSjis + "\r\n"}),
    [](const auto &info) { return info.param.name; });

// A rejected source names its line and the reason, and yields no bytes.
void ExpectRejected(const EncodeResult &result, int line, const std::string &messagePart) {
    // ASSERT_TRUE in a void helper ends only the helper, which stops it from reading a missing
    // error.
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, line);
    EXPECT_NE(result.error->message.find(messagePart), std::string::npos) << result.error->message;
    EXPECT_TRUE(result.bytes.empty());
}

struct BadSourceCase {
    std::string name;
    std::string source;
    int line;
    std::string messagePart;
};

class EncodeLinesRejects : public testing::TestWithParam<BadSourceCase> {};

TEST_P(EncodeLinesRejects, NamesTheLineAndWritesNothing) {
    ExpectRejected(EncodeLines(GetParam().source), GetParam().line, GetParam().messagePart);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, EncodeLinesRejects,
    testing::Values(BadSourceCase{"AccentedLetter", "001 ok\n002 Café\n", 2, "Shift-JIS"},
                    BadSourceCase{"Emoji", "\xF0\x9F\x98\x80\n", 1, "Shift-JIS"},
                    BadSourceCase{"NulWouldEndTheList", "001 a\n002 b\0c\n"s, 2, "NUL"},
                    BadSourceCase{"NulStartingALine", "001 a\r\n\0"s, 2, "NUL"},
                    BadSourceCase{"NotUtf8", "001 \x83\x73\x83\x41\x83\x6D\n", 0, "UTF-8"}),
    [](const auto &info) { return info.param.name; });

TEST(EncodeTones, WritesSixteenByteRecordsWithNamesPaddedByNul) {
    // Comment lines and blank lines produce no record, and each remaining row becomes one record
    // in source order.
    const EncodeResult result = EncodeTones("# notes are skipped\n"
                                            "\n"
                                            "0\t1\t0\tPiano 1\n"
                                            "8\t1\t0\tPiano 1w\n"
                                            "126\t1\t4\tDetuned EP 1\n"
                                            "0\t2\t127\tﾃﾞﾌｫﾙﾄ\n");
    ASSERT_FALSE(result.error) << result.error->message;
    EXPECT_EQ(result.bytes, Record(0, 1, 0, "Piano 1") + Record(8, 1, 0, "Piano 1w") +
                                Record(126, 1, 4, "Detuned EP 1") +
                                Record(0, 2, 127, kDefaultSjis));
}

TEST(EncodeTones, DefaultMapIsWrittenFirstFromItsSourceMap) {
    const EncodeResult result = EncodeTones("0\t1\t0\tA\n"
                                            "0\t2\t0\tB\n"
                                            "8\t2\t0\tC\n"
                                            "0\t2\t1\tD\n",
                                            2);
    ASSERT_FALSE(result.error) << result.error->message;
    // The map-2 tones B, C and D are written first with map 0, followed by every tone in source
    // order.
    EXPECT_EQ(result.bytes, Record(0, 0, 0, "B") + Record(8, 0, 0, "C") + Record(0, 0, 1, "D") +
                                Record(0, 1, 0, "A") + Record(0, 2, 0, "B") + Record(8, 2, 0, "C") +
                                Record(0, 2, 1, "D"));
}

struct BadToneCase {
    std::string name;
    std::string source;
    int line;
    std::string messagePart;
};

class EncodeTonesRejects : public testing::TestWithParam<BadToneCase> {};

TEST_P(EncodeTonesRejects, NamesTheLineAndWritesNothing) {
    ExpectRejected(EncodeTones(GetParam().source, 2), GetParam().line, GetParam().messagePart);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, EncodeTonesRejects,
    testing::Values(
        BadToneCase{"NameOverTwelveBytes", "0\t2\t0\tPiano 1\n1\t2\t0\tThirteen char\n", 2,
                    "13 bytes"},
        // 7 kanji take 14 bytes though the name has 7 characters
        BadToneCase{"NameOverTwelveBytesInShiftJis", "0\t2\t0\t未使用未使用未\n", 1, "14 bytes"},
        BadToneCase{"Unmappable", "0\t2\t0\tCafé\n", 1, "Shift-JIS"},
        BadToneCase{"NumberOver255", "256\t2\t0\tX\n", 1, "variation '256'"},
        BadToneCase{"NegativeNumber", "0\t2\t-1\tX\n", 1, "program '-1'"},
        BadToneCase{"NumberWithText", "0\t2x\t0\tX\n", 1, "map '2x'"},
        BadToneCase{"SpacesForTabs", "0 2 0 Piano 1\n", 1, "four fields"},
        BadToneCase{"TooManyFields", "0\t2\t0\tA\tB\n", 1, "four fields"},
        BadToneCase{"NoName", "0\t2\t0\t\n", 1, "no name"},
        BadToneCase{"Repeated", "0\t2\t0\tA\n0\t2\t0\tB\n", 2, "line 1 comes before"},
        BadToneCase{"OutOfOrder", "0\t2\t5\tA\n0\t2\t4\tB\n", 2, "out of order"},
        BadToneCase{"NamesTheDefaultMapItself", "0\t0\t0\tA\n0\t2\t0\tB\n", 1, "map 0"},
        BadToneCase{"DefaultMapSourceMissing", "0\t1\t0\tA\n", 0, "no tone of that map"}),
    [](const auto &info) { return info.param.name; });

// The build runs the tool: a bad source must fail the build with the file and
// line, and must not leave a file behind that a later build takes as current.
class EncoderTool : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep each run's directory apart.
        dir = std::filesystem::temp_directory_path() /
              ("sonvara-encode-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void Write(const std::string &name, const std::string &text) {
        // Binary mode writes the text with no line-end translation.
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // Exit status and what the tool printed on standard error.
    std::pair<int, std::string> Run(const std::string &arguments) {
        // SONVARA_ENCODER must be a string literal naming the tool. Standard error is merged into
        // the pipe so messages are captured.
        const std::string command = "'" SONVARA_ENCODER "' " + arguments + " 2>&1";
        FILE *pipe = ::popen(command.c_str(), "r");
        std::string output;
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            output += buffer.data();
        const int status = ::pclose(pipe);
        // A status not from a normal exit, such as a signal, is reported as -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    std::filesystem::path dir;
};

TEST_F(EncoderTool, FailsOnABadLineNamingFileAndLineAndWritesNothing) {
    Write("tones.tsv", "0\t2\t0\tPiano 1\n0\t2\t1\tFar too long a name\n");
    const auto [status, output] = Run("tones '" + (dir / "tones.tsv").string() + "' '" +
                                      (dir / "tones.dat").string() + "' --default-map 2");
    // A bad line gives status 1, a "file:line:" prefix in the message, and no output file.
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("tones.tsv:2:"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dir / "tones.dat"));
}

TEST_F(EncoderTool, WritesTheEncodedFile) {
    Write("map.txt", "000 ﾃﾞﾌｫﾙﾄ\n-\n");
    const auto [status, output] =
        Run("lines '" + (dir / "map.txt").string() + "' '" + (dir / "map.dat").string() + "'");
    ASSERT_EQ(status, 0) << output;
    std::ifstream in(dir / "map.dat", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The lines mode writes the Shift-JIS bytes with CRLF after each line.
    EXPECT_EQ(bytes, "000 " + kDefaultSjis + "\r\n-\r\n");
}

TEST_F(EncoderTool, RefusesUnknownModesAndMissingInput) {
    // An unknown mode, --default-map outside tones mode, or a default map of 0 is refused with
    // status 2.
    EXPECT_EQ(Run("names a b").first, 2);
    EXPECT_EQ(Run("lines a b --default-map 2").first, 2);
    EXPECT_EQ(Run("tones a b --default-map 0").first, 2);
    const auto [status, output] =
        Run("lines '" + (dir / "none.txt").string() + "' '" + (dir / "x").string() + "'");
    // An unreadable input gives status 1, not 2, with the file named in the message.
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("none.txt: cannot be read"), std::string::npos) << output;
}
