/*
 * Runs sonvara-convert: the arguments become a request, which either writes a settings file's
 * set-up into a copy of a song or converts one input into one output type. An input that counts as
 * a song by its name is read as a Standard MIDI File whose set-up gives the sixteen channels; any
 * other input is read as a settings file. Argument problems return kConvertBadUsage with the usage
 * text, read or write failures kConvertFailed, and warnings go to err a line each while the file
 * is still written.
 */
#include "song/ConvertCommand.h"

#include "core/CommandLine.h"
#include "files/FileMessages.h"
#include "files/SaveAs.h"
#include "files/SettingsFile.h"
#include "song/SmfReader.h"
#include "song/SongSetUp.h"
#include "song/SongWriter.h"

#include <optional>

namespace {

constexpr const char *kProgramName = "sonvara-convert";
constexpr const char *kUsage =
    "Usage: sonvara-convert [--type mml|mid|nn|nnx] INPUT OUTPUT\n"
    "       sonvara-convert --setup SETTINGS.nn SONG.mid OUTPUT.mid\n"
    "Writes the sixteen channels of INPUT, a settings file (.nn), a full set-up\n"
    "(.nnx) or the set-up of a song (.mid, .midi), as MML2MID source (.mml), a\n"
    "Standard MIDI File (.mid), a settings file (.nn) or a full set-up (.nnx), which\n"
    "also keeps the part settings a .nn has no place for. The type follows the\n"
    "extension of OUTPUT unless --type gives it. With --setup, writes a copy of\n"
    "SONG.mid whose set-up is the one of SETTINGS (.nn or .nnx). An existing\n"
    "OUTPUT is replaced.\n"
    "\n"
    "  --type TYPE      mml, mid, nn or nnx, whatever the extension of OUTPUT\n"
    "  --setup SETTINGS write the settings file's set-up into a song\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n";

// A non-empty problem means the other fields must not be used.
struct ConvertRequest {
    std::optional<std::string> forcedType;
    std::optional<std::string> setUp; // the settings file whose set-up goes into a song
    std::vector<std::string> files;
    std::string problem; // why the arguments make no request
};

ConvertRequest ParseArguments(const std::vector<std::string> &arguments) {
    ConvertRequest request;
    bool optionsEnded = false;
    // Parsing stops at the first problem, so it is the one reported and later arguments are never
    // looked at.
    for (std::size_t i = 0; i < arguments.size() && request.problem.empty(); ++i) {
        const std::string &argument = arguments[i];
        // A lone '-' and everything after '--' are files; --type and --setup take the next
        // argument whatever it holds, --type also as --type=TYPE, and any other word starting with
        // a dash, --setup=FILE included, is an unknown option.
        if (optionsEnded || argument == "-" || !argument.starts_with('-'))
            request.files.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (argument == "--type" && i + 1 < arguments.size())
            request.forcedType = arguments[++i];
        else if (argument == "--type")
            request.problem = "--type needs mml, mid, nn or nnx";
        else if (argument.starts_with("--type="))
            request.forcedType = argument.substr(std::string_view("--type=").size());
        else if (argument == "--setup" && i + 1 < arguments.size())
            request.setUp = arguments[++i];
        else if (argument == "--setup")
            request.problem = "--setup needs a settings file";
        else
            request.problem = "unknown option '" + argument + "'";
    }
    // Exactly two files: the first is the song with --setup and the input otherwise, the second
    // the output.
    if (request.problem.empty() && request.files.size() != 2)
        request.problem = request.setUp ? "expected a song and an output file"
                                         : "expected an input and an output file";
    // With --setup the output is a song, so a forced type is refused rather than ignored.
    if (request.problem.empty() && request.setUp && request.forcedType)
        request.problem = "--setup writes a song; --type does not apply";
    return request;
}

int BadUsage(std::ostream &err, const std::string &problem) {
    err << kProgramName << ": " << problem << "\n" << kUsage;
    return kConvertBadUsage;
}

// Names the file concerned and, unlike BadUsage, prints no usage text.
int Failure(std::ostream &err, const std::string &path, std::string_view message) {
    err << kProgramName << ": " << path << ": " << message << "\n";
    return kConvertFailed;
}

// Each line of a warning on its own; the file is written all the same.
void Warn(std::ostream &err, const std::string &path, const std::string &warning) {
    // For 'a\nb' (size 3): end is 1 and 'a' is printed, then from 2 no newline is found, end
    // becomes 3 and 'b' is printed. An empty warning prints nothing, and a trailing newline adds
    // no empty line.
    std::size_t start = 0;
    while (start < warning.size()) {
        const std::size_t end = std::min(warning.find('\n', start), warning.size());
        err << kProgramName << ": " << path << ": warning: " << warning.substr(start, end - start)
            << "\n";
        start = end + 1;
    }
}

// What the reader repaired to read the song, a warning a line.
void WarnRepairs(std::ostream &err, const std::string &path, const song::SmfReadResult &read) {
    // Repairs are reported but never stop the conversion.
    for (const song::SmfRepair &repair : read.repairs)
        Warn(err, path, repair.text);
}

int WriteSetUpIntoSong(const std::string &settings, const std::string &songPath,
                       const std::string &output, std::ostream &err) {
    // The settings file is read before the song, so when both are bad the settings file's problem
    // is the one reported.
    const SettingsReadResult setUp = ReadSettingsFile(settings);
    if (setUp.status != SettingsReadStatus::Ok)
        return Failure(err, settings, MessageFor(setUp.status));
    const song::SmfReadResult read = song::ReadSmfFile(songPath);
    if (!read.song)
        return Failure(err, songPath, read.message);
    WarnRepairs(err, songPath, read);
    // Nothing comes back when the song cannot be written; otherwise the notes are warned about.
    const std::optional<std::string> notes =
        song::WriteSongWithSetUp(output, *read.song, setUp.channels);
    if (!notes)
        return Failure(err, output, kCannotSaveMessage);
    Warn(err, output, *notes);
    return kConvertOk;
}

} // namespace

int RunConvert(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err) {
    // Checked before parsing, so when FindInfoOption finds one, the other arguments are never
    // checked.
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
    // ParseArguments reports a problem unless there are exactly two files, so both indexes exist.
    const std::string &input = request.files[0];
    const std::string &output = request.files[1];
    if (request.setUp)
        return WriteSetUpIntoSong(*request.setUp, input, output, err);
    // A forced type is looked up as an extension such as 'mid'; otherwise the output's name
    // decides.
    const std::optional<SaveAsKind> kind =
        request.forcedType ? SaveAsKindOfExtension(*request.forcedType) : SaveAsKindOfName(output);
    if (!kind)
        return BadUsage(err, request.forcedType ? "unknown type '" + *request.forcedType + "'"
                                                : "cannot tell the type from '" + output + "'");

    // Starts zeroed and is filled from whichever input is read.
    ChannelBank channels{};
    if (song::IsSongFileName(input)) {
        const song::SmfReadResult read = song::ReadSmfFile(input);
        if (!read.song)
            return Failure(err, input, read.message);
        WarnRepairs(err, input, read);
        channels = song::ReadSetUp(*read.song).channels;
    } else {
        const SettingsReadResult read = ReadSettingsFile(input);
        // Any status but Ok fails, with the message for that status.
        if (read.status != SettingsReadStatus::Ok)
            return Failure(err, input, MessageFor(read.status));
        channels = read.channels;
    }
    // Nothing is warned about unless the write succeeded.
    if (!SaveBankAs(*kind, output, channels))
        return Failure(err, output, kCannotSaveMessage);
    Warn(err, output, SaveAsWarning(*kind, channels));
    // The window asks before it writes such a file; a script is told after.
    Warn(err, output, SettingsLossList(*kind, channels));
    return kConvertOk;
}
