// sonvara-encode-data: the build step that writes the program's data files.
//
//   sonvara-encode-data lines IN OUT
//   sonvara-encode-data tones IN OUT [--default-map N]
//
// On any fault it names the file and line, writes nothing and exits 1, so a
// bad name in the sources stops the build instead of shipping a broken list.

#include "tools/DataEncoding.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Arguments {
    std::string mode;
    std::string input;
    std::string output;
    std::optional<int> defaultMap;
};

void Usage() {
    std::fputs("usage: sonvara-encode-data lines IN OUT\n"
               "       sonvara-encode-data tones IN OUT [--default-map N]\n",
               stderr);
}

std::optional<Arguments> ParseArguments(int argc, char **argv) {
    if (argc != 4 && argc != 6)
        return std::nullopt;
    Arguments args{argv[1], argv[2], argv[3], std::nullopt};
    if (args.mode != "lines" && args.mode != "tones")
        return std::nullopt;
    if (argc == 6) {
        if (args.mode != "tones" || std::string_view(argv[4]) != "--default-map")
            return std::nullopt;
        char *end = nullptr;
        const long map = std::strtol(argv[5], &end, 10);
        if (*argv[5] == '\0' || *end != '\0' || map < 1 || map > 127)
            return std::nullopt;
        args.defaultMap = static_cast<int>(map);
    }
    return args;
}

std::optional<std::string> ReadAll(const std::string &path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

// Through a temporary file, so an interrupted build never leaves half a list.
bool WriteAll(const std::string &path, const std::string &bytes) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return file.commit();
}

} // namespace

int main(int argc, char **argv) {
    const auto args = ParseArguments(argc, argv);
    if (!args) {
        Usage();
        return 2;
    }
    const auto source = ReadAll(args->input);
    if (!source) {
        std::fprintf(stderr, "%s: cannot be read\n", args->input.c_str());
        return 1;
    }
    const EncodeResult result =
        args->mode == "lines" ? EncodeLines(*source) : EncodeTones(*source, args->defaultMap);
    if (result.error) {
        if (result.error->line > 0)
            std::fprintf(stderr, "%s:%d: %s\n", args->input.c_str(), result.error->line,
                         result.error->message.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", args->input.c_str(), result.error->message.c_str());
        return 1;
    }
    if (!WriteAll(args->output, result.bytes)) {
        std::fprintf(stderr, "%s: cannot be written\n", args->output.c_str());
        return 1;
    }
    return 0;
}
