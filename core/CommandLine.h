#pragma once
// The program's own command line: a settings file to open at start, and the
// options that answer without starting the window.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// --help (or -h) and --version, which both programs answer wherever they
// stand, even beside arguments they would refuse (options meant for Qt, a
// file that is not there); --help wins over --version.
enum class InfoOption { None, Help, Version };
InfoOption FindInfoOption(const std::vector<std::string> &arguments);

// What --version prints: the program's name and its version, one line.
std::string VersionLine(std::string_view program);

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::string settingsFile; // empty: start as usual
    std::string soundFont;    // empty: the built-in synthesizer's own choice
    std::string problem;      // why the arguments were refused
};

// `arguments` without the program's name.
CommandLine ParseCommandLine(const std::vector<std::string> &arguments);

// Prints what Help, Version and Error ask for and returns the exit status.
int ReportCommandLine(const CommandLine &commandLine, std::ostream &out, std::ostream &err);
