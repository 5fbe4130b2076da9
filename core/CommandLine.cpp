/*
 * Reads the main program's arguments into a CommandLine and turns its action into output and an
 * exit status. FindInfoOption runs first, so --help or --version answers before any other argument
 * is judged. ParseCommandLine then walks the rest once. ReportCommandLine prints the usage, the
 * version line or the problem, returning 0, or 2 for a refusal.
 */
#include "core/CommandLine.h"

#include "core/Version.h"

#include <algorithm>
#include <ostream>

namespace {

constexpr const char *kUsage =
    "Usage: sonvara [--soundfont FILE] [FILE.nn | SONG.mid]\n"
    "Sets up the sound of the sixteen parts of a GS MIDI sound module.\n"
    "With FILE.nn, opens that settings file once the window has started,\n"
    "as File > Open does; with SONG.mid (or .midi), reads the set-up of\n"
    "that song's parts, as File > Open Song does.\n"
    "\n"
    "  --soundfont FILE  the soundfont of the built-in synthesizer (MIDI Mapper)\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Qt's own options, such as -platform NAME, are accepted as well.\n";

constexpr std::string_view kSoundFontOption = "--soundfont";

// Options end at "--": a file may have any name after it.
bool Present(const std::vector<std::string> &arguments,
             std::initializer_list<std::string_view> names) {
    // Only arguments before the first "--" count as options. With "sonvara -- --help" no help is
    // printed; "--help" becomes the settings file.
    const auto optionsEnd = std::ranges::find(arguments, std::string_view("--"));
    return std::any_of(arguments.begin(), optionsEnd, [&](const std::string &argument) {
        return std::ranges::find(names, argument) != names.end();
    });
}

CommandLine Refused(std::string problem) {
    return {CommandLine::Action::Error, {}, {}, std::move(problem)};
}

} // namespace

InfoOption FindInfoOption(const std::vector<std::string> &arguments) {
    if (Present(arguments, {"--help", "-h"}))
        return InfoOption::Help;
    if (Present(arguments, {"--version"}))
        return InfoOption::Version;
    return InfoOption::None;
}

std::string VersionLine(std::string_view program) {
    std::string line(program);
    line += ' ';
    line += ProgramVersion();
    line += '\n';
    return line;
}

CommandLine ParseCommandLine(const std::vector<std::string> &arguments) {
    switch (FindInfoOption(arguments)) {
    case InfoOption::Help:
        return {CommandLine::Action::Help, {}, {}, {}};
    case InfoOption::Version:
        return {CommandLine::Action::Version, {}, {}, {}};
    case InfoOption::None:
        break;
    }
    CommandLine result;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == kSoundFontOption) {
            // The increment takes the next argument as the file name. A "--soundfont" at the very
            // end has nothing to take and is refused.
            if (++i == arguments.size())
                return Refused("option '--soundfont' needs a file");
            result.soundFont = arguments[i];
        } else if (!optionsEnded && argument.starts_with(std::string(kSoundFontOption) + "=")) {
            // The name is what follows "=". A bare "--soundfont=" leaves it empty and is refused
            // the same way.
            result.soundFont = argument.substr(kSoundFontOption.size() + 1);
            if (result.soundFont.empty())
                return Refused("option '--soundfont' needs a file");
        } else if (!optionsEnded && argument.size() > 1 && argument.starts_with('-')) {
            return Refused("unknown option '" + argument + "'");
        } else if (!result.settingsFile.empty()) {
            return Refused("only one settings file can be opened");
        } else {
            result.settingsFile = argument;
        }
    }
    return result;
}

int ReportCommandLine(const CommandLine &commandLine, std::ostream &out, std::ostream &err) {
    switch (commandLine.action) {
    case CommandLine::Action::Run:
        return 0;
    case CommandLine::Action::Help:
        out << kUsage;
        return 0;
    case CommandLine::Action::Version:
        out << VersionLine("sonvara");
        return 0;
    case CommandLine::Action::Error:
        err << "sonvara: " << commandLine.problem << "\n"
            << "Try 'sonvara --help' for more information.\n";
        return 2;
    }
    // Reached only with a value outside the four enumerators.
    return 2;
}
