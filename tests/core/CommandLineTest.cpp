/*
 * ParseCommandLine turns an argument list, with no program name in it, into one CommandLine
 * holding an action, a settings file, a soundfont and a problem text. ReportCommandLine then turns
 * that result into printed text and an exit status. The table checks each parse on its own. The
 * report tests check that help and version write only to the output stream and return 0, while a
 * refusal writes only to the error stream and returns 2.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// One parse expectation. Error rows also expect both file fields to stay empty.
struct CommandLineCase {
    std::vector<std::string> arguments;
    Action action;
    std::string settingsFile;
    std::string soundFont;
};

// Names a case by its arguments in test output.
void PrintTo(const CommandLineCase &c, std::ostream *out) {
    *out << "sonvara";
    // Each argument is quoted, so empty or spaced arguments stay visible, for example sonvara
    // '--soundfont' 'gs.sf2' 'song.nn'.
    for (const std::string &argument : c.arguments)
        *out << " '" << argument << "'";
}

class CommandLineTable : public testing::TestWithParam<CommandLineCase> {};

} // namespace

TEST_P(CommandLineTable, ReadsTheArguments) {
    const CommandLineCase &c = GetParam();
    const CommandLine result = ParseCommandLine(c.arguments);
    // Streaming the problem text shows the parser's own reason when the action differs.
    EXPECT_EQ(result.action, c.action) << result.problem;
    EXPECT_EQ(result.settingsFile, c.settingsFile);
    EXPECT_EQ(result.soundFont, c.soundFont);
    // The problem text must be empty exactly when the action is not Error.
    EXPECT_EQ(result.problem.empty(), c.action != Action::Error);
}

// "-" is a file name, not an option, and "--" ends option reading, so "-odd.nn" is a file.
// --soundfont takes the next argument or the text after "=". A second file name, an unknown
// option, or --soundfont with no value or an empty one is an Error. When --version and --help both
// appear, Help is chosen.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTable,
    testing::Values(
        CommandLineCase{{}, Action::Run, "", ""},
        CommandLineCase{{"song.nn"}, Action::Run, "song.nn", ""},
        CommandLineCase{{"/home/me/My Songs/曲.nn"}, Action::Run, "/home/me/My Songs/曲.nn", ""},
        CommandLineCase{{"-"}, Action::Run, "-", ""},
        CommandLineCase{{"--", "-odd.nn"}, Action::Run, "-odd.nn", ""},
        CommandLineCase{{"--soundfont", "gs.sf2", "song.nn"}, Action::Run, "song.nn", "gs.sf2"},
        CommandLineCase{{"song.nn", "--soundfont=gs.sf2"}, Action::Run, "song.nn", "gs.sf2"},
        // --help and --version answer whatever else is there, so that they
        // work beside options meant for Qt.
        CommandLineCase{{"--help"}, Action::Help, "", ""},
        CommandLineCase{{"-h"}, Action::Help, "", ""},
        CommandLineCase{{"-platform", "xcb", "--help"}, Action::Help, "", ""},
        CommandLineCase{{"--version", "--help"}, Action::Help, "", ""},
        CommandLineCase{{"--version"}, Action::Version, "", ""},
        CommandLineCase{{"song.nn", "--version"}, Action::Version, "", ""},
        // ...but after "--" a name is a file's.
        CommandLineCase{{"--", "--help"}, Action::Run, "--help", ""},
        // refused
        CommandLineCase{{"--soundfont"}, Action::Error, "", ""},
        CommandLineCase{{"--soundfont="}, Action::Error, "", ""},
        CommandLineCase{{"--bogus"}, Action::Error, "", ""},
        CommandLineCase{{"-x", "song.nn"}, Action::Error, "", ""},
        CommandLineCase{{"a.nn", "b.nn"}, Action::Error, "", ""}));

TEST(CommandLineReport, HelpAndVersionPrintToStandardOutputAndSucceed) {
    for (const char *option : {"--help", "--version"}) {
        std::ostringstream out, err;
        // A refusal is never the outcome here, so the status must be 0, the error stream empty,
        // and the output newline-terminated.
        EXPECT_EQ(ReportCommandLine(ParseCommandLine({option}), out, err), 0) << option;
        EXPECT_TRUE(err.str().empty()) << option;
        EXPECT_TRUE(out.str().ends_with("\n")) << option;
    }
    std::ostringstream out, err;
    ReportCommandLine(ParseCommandLine({"--version"}), out, err);
    // SONVARA_VERSION must expand to a string literal, because the compiler joins it with the
    // literals around it.
    EXPECT_EQ(out.str(), "sonvara " SONVARA_VERSION "\n");
    std::ostringstream help, none;
    ReportCommandLine(ParseCommandLine({"--help"}), help, none);
    // Each fragment only has to appear somewhere in the help text, not at a fixed place.
    for (const char *named : {"Usage: sonvara", "FILE.nn", "--soundfont FILE", "--version"})
        EXPECT_NE(help.str().find(named), std::string::npos) << named;
}

TEST(CommandLineReport, RefusalNamesTheProblemOnStandardErrorWithStatusTwo) {
    std::ostringstream out, err;
    // The whole refusal goes to the error stream: the problem with the option quoted, then a
    // pointer to --help.
    EXPECT_EQ(ReportCommandLine(ParseCommandLine({"--bogus"}), out, err), 2);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(err.str(),
              "sonvara: unknown option '--bogus'\nTry 'sonvara --help' for more information.\n");
}
