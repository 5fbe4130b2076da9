#include "song/ConvertCommand.h"

#include "FilesTestSupport.h"
#include "files/SaveAs.h"
#include "song/SmfReader.h"
#include "song/SongSetUp.h"

#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

using files_test::ReadBytes;
using files_test::WorkedExampleChannels;
using files_test::WriteBytes;
namespace fs = std::filesystem;

class ConvertTest : public files_test::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_TRUE(SaveBankAs(SaveAsKind::Settings, PathOf("song.nn"), WorkedExampleChannels()));
        WriteBytes(PathOf("song.mml"), SaveAsBytes(SaveAsKind::Mml, WorkedExampleChannels()));
        WriteBytes(PathOf("kept.mid"), "old output");
        WriteBytes(PathOf("bad.mid"), "not a song");
    }
    // Arguments name files in the scratch folder; options and the value of
    // --type pass as they are.
    int Run(const std::vector<std::string> &arguments) {
        std::vector<std::string> full;
        for (const std::string &argument : arguments) {
            const bool raw =
                argument.starts_with('-') || (!full.empty() && full.back() == "--type");
            full.push_back(raw ? argument : PathOf(argument));
        }
        out_.str("");
        err_.str("");
        return RunConvert(full, out_, err_);
    }

    std::ostringstream out_;
    std::ostringstream err_;
};

struct ConvertCase {
    const char *what;
    std::vector<std::string> arguments;
    const char *output;
    SaveAsKind kind;
};

class ConvertTable : public ConvertTest, public testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertTable, WritesWhatSaveAsWrites) {
    ASSERT_EQ(Run(GetParam().arguments), kConvertOk) << err_.str();
    EXPECT_EQ(ReadBytes(PathOf(GetParam().output)),
              SaveAsBytes(GetParam().kind, WorkedExampleChannels()));
    EXPECT_EQ(err_.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ConvertTable,
    testing::Values(
        ConvertCase{"Mml", {"song.nn", "out.mml"}, "out.mml", SaveAsKind::Mml},
        ConvertCase{"UpperCaseMid", {"song.nn", "out.MID"}, "out.MID", SaveAsKind::Smf},
        ConvertCase{"Settings", {"song.nn", "copy.Nn"}, "copy.Nn", SaveAsKind::Settings},
        ConvertCase{"OverSelf", {"song.nn", "song.nn"}, "song.nn", SaveAsKind::Settings},
        ConvertCase{"Replaces", {"song.nn", "kept.mid"}, "kept.mid", SaveAsKind::Smf},
        ConvertCase{
            "ForcedType", {"--type", "mid", "song.nn", "out.txt"}, "out.txt", SaveAsKind::Smf},
        ConvertCase{
            "ForcedOverExtension", {"song.nn", "--type=mml", "out.nn"}, "out.nn", SaveAsKind::Mml}),
    [](const testing::TestParamInfo<ConvertCase> &info) { return info.param.what; });

struct RefusalCase {
    const char *what;
    std::vector<std::string> arguments;
    int status;
    const char *message;
};

class RefusalTable : public ConvertTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTable, FailsWithTheMessageAndWritesNothing) {
    const auto before = NamesIn(folder_);
    EXPECT_EQ(Run(GetParam().arguments), GetParam().status);
    EXPECT_NE(err_.str().find(GetParam().message), std::string::npos) << err_.str();
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(NamesIn(folder_), before);
    EXPECT_EQ(ReadBytes(PathOf("kept.mid")), "old output");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTable,
    testing::Values(
        RefusalCase{"MissingInput", {"absent.nn", "kept.mid"}, kConvertFailed, "ロードできません"},
        RefusalCase{"InputIsNoSettingsFile",
                    {"song.mml", "kept.mid"},
                    kConvertFailed,
                    "このファイルは開けません"},
        RefusalCase{
            "OutputFolderMissing", {"song.nn", "gone/out.mid"}, kConvertFailed, "セーブできません"},
        RefusalCase{"UnknownExtension", {"song.nn", "out.txt"}, kConvertBadUsage, "Usage:"},
        RefusalCase{"NoExtension", {"song.nn", "out"}, kConvertBadUsage, "Usage:"},
        RefusalCase{
            "UnknownType", {"--type", "wav", "song.nn", "kept.mid"}, kConvertBadUsage, "Usage:"},
        RefusalCase{
            "TypeWithoutValue", {"song.nn", "kept.mid", "--type"}, kConvertBadUsage, "Usage:"},
        RefusalCase{
            "UnknownOption", {"--verbose", "song.nn", "kept.mid"}, kConvertBadUsage, "Usage:"},
        RefusalCase{"InputIsNoSong", {"bad.mid", "kept.mid"}, kConvertFailed,
                    "Standard MIDI File ではありません"},
        RefusalCase{"SetUpIntoNoSong", {"--setup", "song.nn", "bad.mid", "kept.mid"}, kConvertFailed,
                    "Standard MIDI File ではありません"},
        RefusalCase{"SetUpFromNoSettingsFile", {"--setup", "song.mml", "bad.mid", "kept.mid"},
                    kConvertFailed, "このファイルは開けません"},
        RefusalCase{"SetUpWithoutOutput", {"--setup", "song.nn", "bad.mid"}, kConvertBadUsage, "Usage:"},
        RefusalCase{"SetUpWithType", {"--setup", "song.nn", "--type", "mid", "bad.mid", "kept.mid"},
                    kConvertBadUsage, "Usage:"},
        RefusalCase{"OneFile", {"song.nn"}, kConvertBadUsage, "Usage:"},
        RefusalCase{"ThreeFiles", {"song.nn", "a.mid", "b.mid"}, kConvertBadUsage, "Usage:"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return info.param.what; });

// --help and --version answer as sonvara's do: wherever they stand, beside
// arguments that would be refused, and before any file is read or written.
struct InfoCase {
    const char *what;
    std::vector<std::string> arguments;
    const char *printed; // the start of standard output
};

class InfoTable : public ConvertTest, public testing::WithParamInterface<InfoCase> {};

TEST_P(InfoTable, AnswersAndTouchesNoFile) {
    const auto before = NamesIn(folder_);
    EXPECT_EQ(Run(GetParam().arguments), kConvertOk);
    EXPECT_TRUE(out_.str().starts_with(GetParam().printed)) << out_.str();
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(NamesIn(folder_), before);
    EXPECT_EQ(ReadBytes(PathOf("kept.mid")), "old output");
}

constexpr const char *kUsageLine = "Usage: sonvara-convert [--type mml|mid|nn|nnx] INPUT OUTPUT\n";
constexpr const char *kVersionLine = "sonvara-convert " SONVARA_VERSION "\n";

INSTANTIATE_TEST_SUITE_P(
    Options, InfoTable,
    testing::Values(InfoCase{"Help", {"--help"}, kUsageLine},
                    InfoCase{"ShortHelp", {"-h"}, kUsageLine},
                    InfoCase{"Version", {"--version"}, kVersionLine},
                    InfoCase{"VersionAfterAConversion", {"song.nn", "kept.mid", "--version"},
                             kVersionLine},
                    InfoCase{"HelpBesideAnUnknownOption", {"--verbose", "--help"}, kUsageLine},
                    InfoCase{"HelpOverVersion", {"--version", "--help"}, kUsageLine}),
    [](const testing::TestParamInfo<InfoCase> &info) { return info.param.what; });

// The installed program itself: its exit status and what it prints.
int RunProgram(const std::string &arguments, const std::string &errFile) {
    const std::string command =
        std::string(SONVARA_CONVERT_EXE) + " " + arguments + " 2>" + errFile;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ConvertTest, ProgramExitsNonZeroWithItsMessageOnFailure) {
    EXPECT_EQ(RunProgram(PathOf("song.nn") + " " + PathOf("out.mid"), PathOf("err")), 0);
    EXPECT_EQ(ReadBytes(PathOf("out.mid")), SaveAsBytes(SaveAsKind::Smf, WorkedExampleChannels()));
    EXPECT_EQ(ReadBytes(PathOf("err")), "");

    EXPECT_EQ(RunProgram(PathOf("song.mml") + " " + PathOf("kept.mid"), PathOf("err")),
              kConvertFailed);
    EXPECT_EQ(ReadBytes(PathOf("err")),
              "sonvara-convert: " + PathOf("song.mml") + ": このファイルは開けません\n");
    EXPECT_EQ(ReadBytes(PathOf("kept.mid")), "old output");

    EXPECT_EQ(RunProgram("", PathOf("err")), kConvertBadUsage);
}

// A song's set-up becomes a settings file, and a settings file's set-up goes
// into a copy of the song.
TEST_F(ConvertTest, TakesASongsSetUpAndWritesOneIntoASong) {
    ChannelBank unnamed = WorkedExampleChannels();
    for (TChannelData &record : unnamed)
        std::ranges::fill(record.TrackName, '\0'); // our .mid export holds no names
    WriteBytes(PathOf("tune.mid"), SaveAsBytes(SaveAsKind::Smf, unnamed));
    ASSERT_EQ(Run({"tune.mid", "out.nn"}), kConvertOk) << err_.str();
    EXPECT_EQ(ReadBytes(PathOf("out.nn")), SaveAsBytes(SaveAsKind::Settings, unnamed));

    ChannelBank edited = unnamed;
    edited[4].Program = 99;
    edited[4].Cutoff = -20;
    ASSERT_TRUE(SaveBankAs(SaveAsKind::Settings, PathOf("edited.nn"), edited));
    ASSERT_EQ(Run({"--setup", "edited.nn", "tune.mid", "new.mid"}), kConvertOk) << err_.str();
    ASSERT_EQ(Run({"new.mid", "back.nn"}), kConvertOk) << err_.str();
    EXPECT_EQ(ReadBytes(PathOf("back.nn")), SaveAsBytes(SaveAsKind::Settings, edited));
    EXPECT_EQ(ReadBytes(PathOf("tune.mid")), SaveAsBytes(SaveAsKind::Smf, unnamed));
}

// A song that plays at once gets a bar before it for the set-up, and the
// converter says so as the window does.
TEST_F(ConvertTest, SaysWhenASongGetsALeadInForItsSetUp) {
    const std::string noteAtOnce =
        std::string("MThd\0\0\0\6\0\1\0\1\0\x60", 14) +
        std::string("MTrk\0\0\0\x0b\0\xc0\x01\0\x90\x3c\x40\x60\xff\x2f\0", 19);
    WriteBytes(PathOf("prompt.mid"), noteAtOnce);
    ASSERT_EQ(Run({"--setup", "song.nn", "prompt.mid", "new.mid"}), kConvertOk) << err_.str();
    EXPECT_EQ(err_.str(), "sonvara-convert: " + PathOf("new.mid") +
                              ": warning: ｾｯﾄｱｯﾌﾟのために先頭に1小節を入れました\n");
}

// The real MML2MID compiler reads a Japanese name as no track at all.
TEST_F(ConvertTest, MmlWithAnUnusableTrackNameIsWrittenWithAWarning) {
    ChannelBank channels = WorkedExampleChannels();
    SetTrackName(channels[0], "\x82\xa0"); // あ
    SetTrackName(channels[5], "0C");       // the same track as channel 3's
    ASSERT_TRUE(SaveBankAs(SaveAsKind::Settings, PathOf("named.nn"), channels));

    EXPECT_EQ(Run({"named.nn", "named.mml"}), kConvertOk);
    EXPECT_EQ(ReadBytes(PathOf("named.mml")), SaveAsBytes(SaveAsKind::Mml, channels));
    const std::string where = "sonvara-convert: " + PathOf("named.mml") + ": warning: ";
    EXPECT_EQ(err_.str(), where + "ﾁｬﾈﾙ 1 のﾄﾗｯｸ名はMML2MIDで使えません\n" + where +
                              "ﾁｬﾈﾙ 3, 6 のﾄﾗｯｸ名が同じです\n");

    EXPECT_EQ(Run({"named.nn", "named.mid"}), kConvertOk);
    EXPECT_EQ(err_.str(), ""); // track names mean nothing to a .mid
}

// Bytes of a hand-made song, its chunks and events spaced apart.
std::string SongBytes(std::string_view hex) {
    std::string bytes;
    for (std::size_t at = 0; at < hex.size();) {
        if (hex[at] == ' ') {
            ++at;
            continue;
        }
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16)));
        at += 2;
    }
    return bytes;
}

// Format 0: a note, a text, the note's end under the running status from
// before the text, a timing clock byte, the end.
const std::string kRepairedSong = SongBytes("4d546864 00000006 0000 0001 0060"
                                            "4d54726b 00000012 00903c64 00ff010178 103c00 00f8"
                                            " 00ff2f00");

// Every repair the reader made is a warning, and the output is written.
TEST_F(ConvertTest, ARepairedSongIsWrittenWithAWarningPerRepair) {
    WriteBytes(PathOf("old.mid"), kRepairedSong);
    const std::string where = "sonvara-convert: " + PathOf("old.mid") + ": warning: ";
    const std::string warnings = where + "ﾄﾗｯｸ 1: ﾒﾀｲﾍﾞﾝﾄの後のﾗﾝﾆﾝｸﾞｽﾃｰﾀｽを続けました\n" + where +
                                 "ﾄﾗｯｸ 1: ｼｽﾃﾑｺﾓﾝ/ﾘｱﾙﾀｲﾑﾒｯｾｰｼﾞを読み飛ばしました\n";

    EXPECT_EQ(Run({"old.mid", "out.nn"}), kConvertOk);
    EXPECT_EQ(err_.str(), warnings);
    const ChannelBank setUp = song::ReadSetUp(*song::ParseSmf(kRepairedSong).song).channels;
    EXPECT_EQ(ReadBytes(PathOf("out.nn")), SaveAsBytes(SaveAsKind::Settings, setUp));

    EXPECT_EQ(Run({"--setup", "song.nn", "old.mid", "new.mid"}), kConvertOk);
    EXPECT_EQ(err_.str(), warnings + "sonvara-convert: " + PathOf("new.mid") +
                              ": warning: ｾｯﾄｱｯﾌﾟのために先頭に1小節を入れました\n")
        << "the notes start at once: the set-up needs a bar before them";
    EXPECT_EQ(Run({"new.mid", "back.nn"}), kConvertOk);
    EXPECT_EQ(err_.str(), "") << "a written song needs no repair";
}

// The window asks before a settings file loses a part setting; the
// converter writes it and says what was lost, in the same lines.
TEST_F(ConvertTest, ASettingsFileThatLosesPartSettingsIsWrittenWithTheirList) {
    ChannelBank channels = WorkedExampleChannels();
    channels[1].Pan = 0;
    channels[1].KeyShift = 2;
    ASSERT_TRUE(SaveBankAs(SaveAsKind::FullSetUp, PathOf("full.nnx"), channels));
    EXPECT_EQ(Run({"full.nnx", "out.nn"}), kConvertOk);
    EXPECT_EQ(ReadBytes(PathOf("out.nn")), SaveAsBytes(SaveAsKind::Settings, channels));
    const std::string where = "sonvara-convert: " + PathOf("out.nn") + ": warning: ";
    EXPECT_EQ(err_.str(), where + "設定ﾌｧｲﾙ(*.nn)には次の設定を保存できません\n" + where +
                              "ﾁｬﾈﾙ2: ﾊﾟﾝ, ｷｰｼﾌﾄ\n");

    EXPECT_EQ(Run({"full.nnx", "out.nnx"}), kConvertOk);
    EXPECT_EQ(err_.str(), "") << "a full set-up keeps them";

    // A song's pan on channel 3.
    WriteBytes(PathOf("panned.mid"), SongBytes("4d546864 00000006 0000 0001 0060"
                                               "4d54726b 00000008 00b20a00 00ff2f00"));
    EXPECT_EQ(Run({"panned.mid", "out.nn"}), kConvertOk);
    EXPECT_EQ(err_.str(), where + "設定ﾌｧｲﾙ(*.nn)には次の設定を保存できません\n" + where +
                              "ﾁｬﾈﾙ3: ﾊﾟﾝ\n");
}

// The program started as a shell starts it, after `setup` (shell commands).
struct HostileStartCase {
    const char *what;
    const char *setup;
    const char *input;
    const char *output;
    const char *message;
};

class HostileStartTable : public ConvertTest,
                          public testing::WithParamInterface<HostileStartCase> {};

TEST_P(HostileStartTable, ProgramFailsWithItsOwnMessageAndLeavesNothing) {
    ASSERT_EQ(::mkfifo(PathOf("pipe.nn").c_str(), 0644), 0);
    const auto before = NamesIn(folder_);
    // `timeout` ends a program that waits on the FIFO; it would exit with 124.
    const std::string command = std::string(GetParam().setup) + "; exec timeout 10 " +
                                SONVARA_CONVERT_EXE + " " + PathOf(GetParam().input) + " " +
                                PathOf(GetParam().output) + " 2>" + PathOf("err");
    const int status = std::system(("/bin/sh -c '" + command + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), kConvertFailed);
    EXPECT_EQ(ReadBytes(PathOf("err")), "sonvara-convert: " + PathOf(GetParam().message) + "\n");
    fs::remove(PathOf("err"));
    EXPECT_EQ(NamesIn(folder_), before);
    EXPECT_EQ(ReadBytes(PathOf("kept.mid")), "old output");
}

INSTANTIATE_TEST_SUITE_P(
    Starts, HostileStartTable,
    testing::Values(HostileStartCase{"InputIsAFifo", "true", "pipe.nn", "out.mid",
                                     "pipe.nn: ロードできません"},
                    // 512-byte blocks: the 2186-byte file cannot be written whole
                    HostileStartCase{"FileSizeLimit", "trap - XFSZ; ulimit -f 1", "song.nn",
                                     "kept.mid", "kept.mid: セーブできません"}),
    [](const testing::TestParamInfo<HostileStartCase> &info) { return info.param.what; });

// The window's program cannot be driven from here; it must at least have
// set the signal aside by the time it runs.
TEST(SonvaraProgram, IgnoresTheFileSizeSignal) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execl(SONVARA_EXE, SONVARA_EXE, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    const std::string status = "/proc/" + std::to_string(child) + "/status";
    const auto ignored = [&] {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("SigIgn:"))
                return (std::stoull(line.substr(7), nullptr, 16) >> (SIGXFSZ - 1) & 1) != 0;
        return false;
    };
    bool seen = false;
    for (int wait = 0; wait < 400 && !(seen = ignored()); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(seen);
}

} // namespace
