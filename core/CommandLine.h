#pragma once
// The program's own command line: a settings file to open at start, and the
// options that answer without starting the window.

#include <iosfwd>
#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::string settingsFile; // empty: start as usual
    std::string soundFont;    // empty: the built-in synthesizer's own choice
    std::string problem;      // why the arguments were refused
};

// `arguments` without the program's name. --help and --version win wherever
// they stand, so that they answer even beside options meant for Qt.
CommandLine ParseCommandLine(const std::vector<std::string> &arguments);

// Prints what Help, Version and Error ask for and returns the exit status.
int ReportCommandLine(const CommandLine &commandLine, std::ostream &out, std::ostream &err);
