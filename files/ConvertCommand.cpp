/*
 * Runs the converter. It answers --help and --version first, then parses the arguments into one
 * input, one output and an optional forced type. It then reads the settings file and writes it in
 * the chosen format. Bad usage prints the problem and the usage text with kConvertBadUsage. A read
 * or write failure prints the path and a message with kConvertFailed. After a successful write,
 * the lines of SaveAsWarning are printed and kConvertOk is returned.
 */
#include "files/ConvertCommand.h"

#include "core/CommandLine.h"
#include "files/FileMessages.h"
#include "files/SaveAs.h"
#include "files/SettingsFile.h"

#include <optional>

namespace {

constexpr const char *kProgramName = "sonvara-convert";
constexpr const char *kUsage =
    "Usage: sonvara-convert [--type mml|mid|nn] INPUT.nn OUTPUT\n"
    "Writes the sixteen channels of the settings file INPUT.nn as MML2MID source\n"
    "(.mml), a Standard MIDI File (.mid) or a settings file (.nn). The type follows\n"
    "the extension of OUTPUT unless --type gives it. An existing OUTPUT is replaced.\n"
    "\n"
    "  --type TYPE  mml, mid or nn, whatever the extension of OUTPUT\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

struct ConvertRequest {
    std::optional<std::string> forcedType;
    std::vector<std::string> files;
    std::string problem; // why the arguments make no request
};

ConvertRequest ParseArguments(const std::vector<std::string> &arguments) {
    ConvertRequest request;
    bool optionsEnded = false;
    // The loop stops at the first problem, so only one is reported.
    for (std::size_t i = 0; i < arguments.size() && request.problem.empty(); ++i) {
        const std::string &argument = arguments[i];
        // A lone "-" and anything after "--" are file names, so a file whose name starts with "-"
        // can be given after "--".
        if (optionsEnded || argument == "-" || !argument.starts_with('-'))
            request.files.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (argument == "--type" && i + 1 < arguments.size())
            request.forcedType = arguments[++i];
        else if (argument == "--type")
            request.problem = "--type needs mml, mid or nn";
        else if (argument.starts_with("--type="))
            request.forcedType = argument.substr(std::string_view("--type=").size());
        else
            request.problem = "unknown option '" + argument + "'";
    }
    // Checked only after every argument is seen: one file or three give the same message.
    if (request.problem.empty() && request.files.size() != 2)
        request.problem = "expected an input and an output file";
    return request;
}

int BadUsage(std::ostream &err, const std::string &problem) {
    err << kProgramName << ": " << problem << "\n" << kUsage;
    return kConvertBadUsage;
}

int Failure(std::ostream &err, const std::string &path, std::string_view message) {
    err << kProgramName << ": " << path << ": " << message << "\n";
    return kConvertFailed;
}

// Each line of a warning on its own; the file is written all the same.
void Warn(std::ostream &err, const std::string &path, const std::string &warning) {
    std::size_t start = 0;
    while (start < warning.size()) {
        // find gives npos when no newline is left, and min turns it into the end. "a\nb" prints
        // two warning lines, "a\n" prints one, and an empty warning prints none.
        const std::size_t end = std::min(warning.find('\n', start), warning.size());
        err << kProgramName << ": " << path << ": warning: " << warning.substr(start, end - start)
            << "\n";
        start = end + 1;
    }
}

} // namespace

int RunConvert(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err) {
    switch (FindInfoOption(arguments)) {
    case InfoOption::Help:
        out << kUsage;
        return kConvertOk;
    case InfoOption::Version:
        out << VersionLine(kProgramName);
        return kConvertOk;
    case InfoOption::None:
        break;
    }
    const ConvertRequest request = ParseArguments(arguments);
    if (!request.problem.empty())
        return BadUsage(err, request.problem);
    const std::string &input = request.files[0];
    const std::string &output = request.files[1];
    // A forced type wins over the output's extension, so "--type nn x.mid" writes a settings file.
    const std::optional<SaveAsKind> kind =
        request.forcedType ? SaveAsKindOfExtension(*request.forcedType) : SaveAsKindOfName(output);
    if (!kind)
        return BadUsage(err, request.forcedType ? "unknown type '" + *request.forcedType + "'"
                                                : "cannot tell the type from '" + output + "'");

    const SettingsReadResult read = ReadSettingsFile(input);
    if (read.status != SettingsReadStatus::Ok)
        return Failure(err, input, MessageFor(read.status));
    // The output is touched only after the whole input has been read without error.
    if (!SaveBankAs(*kind, output, read.channels))
        return Failure(err, output, kCannotSaveMessage);
    Warn(err, output, SaveAsWarning(*kind, read.channels));
    return kConvertOk;
}
