// sonvara-convert in process, from a settings file of arbitrary bytes to each
// of the three output types: it converts exactly the files that Open takes,
// writes what Save As writes, and on a refusal names the input and leaves no
// output behind.

#include "song/ConvertCommand.h"
#include "files/FileMessages.h"
#include "FuzzSupport.h"
#include "files/MmlWriter.h"
#include "files/SaveAs.h"
#include "files/SettingsFile.h"
#include "files/SmfWriter.h"

#include <array>
#include <filesystem>
#include <sstream>

namespace {

struct OutputType {
    const char *extension;
    SaveAsKind kind;
};
constexpr std::array<OutputType, 3> kOutputs{
    {{"mml", SaveAsKind::Mml}, {"mid", SaveAsKind::Smf}, {"nn", SaveAsKind::Settings}}};

std::uint32_t Big32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// Walks the chunks and the events of every track: each chunk's length must
// match what follows, and no data byte of a channel message may look like a
// status byte, whatever numbers the records hold.
void RequireWellFormedSmf(std::string_view smf) {
    fuzz::Require(smf.size() == kSmfFileSize && smf.starts_with("MThd"),
                  "a MIDI file has its header");
    std::size_t at = 8 + Big32(smf, 4);
    int tracks = 0;
    while (at < smf.size()) {
        fuzz::Require(at + 8 <= smf.size() && smf.substr(at, 4) == "MTrk", "a track chunk follows");
        const std::size_t end = at + 8 + Big32(smf, at + 4);
        fuzz::Require(end <= smf.size(), "a track ends inside the file");
        for (at += 8; at < end;) {
            fuzz::Require(static_cast<std::uint8_t>(smf[at++]) < 0x80, "a one-byte delta time");
            const auto status = static_cast<std::uint8_t>(smf[at++]);
            if (status == 0xFF) {
                at += 2 + static_cast<std::uint8_t>(smf[at + 1]);
                continue;
            }
            const int channel = status & 0x0F;
            fuzz::Require(channel == tracks - 1, "a track sends on its own channel only");
            const int dataBytes = (status & 0xF0) == 0xC0 ? 1 : 2;
            for (int i = 0; i < dataBytes; ++i)
                fuzz::Require(static_cast<std::uint8_t>(smf[at++]) < 0x80,
                              "data bytes stay below 0x80");
        }
        fuzz::Require(at == end, "the events fill their track exactly");
        ++tracks;
    }
    fuzz::Require(tracks == 17, "a conductor track and one track per channel");
}

// What the converter says besides writing the file: the track names that
// MML2MID cannot use, one line each; nothing for the other types.
std::string ExpectedWarnings(SaveAsKind kind, const ChannelBank &channels,
                             const std::string &output) {
    if (kind != SaveAsKind::Mml)
        return {};
    std::istringstream lines(MmlTrackNameWarning(FindMmlTrackNameProblems(channels)));
    std::string expected;
    for (std::string line; std::getline(lines, line);)
        expected += "sonvara-convert: " + output + ": warning: " + line + "\n";
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    const std::filesystem::path input = fuzz::ScratchFolder() / "input.nn";
    fuzz::WriteFile(input, bytes);
    const SettingsReadResult expected = ParseSettingsFile(bytes);

    for (const OutputType &type : kOutputs) {
        const std::filesystem::path output =
            fuzz::ScratchFolder() / (std::string("out.") + type.extension);
        std::filesystem::remove(output);
        std::ostringstream out, err;
        const int status = RunConvert({input.string(), output.string()}, out, err);
        if (expected.status != SettingsReadStatus::Ok) {
            fuzz::Require(status == kConvertFailed, "a file that Open refuses is not converted");
            fuzz::Require(err.str() == "sonvara-convert: " + input.string() + ": " +
                                           std::string(kNotSettingsFileMessage) + "\n",
                          "the refusal names the input and gives Open's message");
            fuzz::Require(!std::filesystem::exists(output), "a refused input leaves no output");
            continue;
        }
        fuzz::Require(status == kConvertOk, "a file that Open takes converts");
        fuzz::Require(err.str() == ExpectedWarnings(type.kind, expected.channels, output.string()),
                      "only MML warns, and only of its track names");
        const std::string written = fuzz::ReadFile(output);
        fuzz::Require(written == SaveAsBytes(type.kind, expected.channels),
                      "the converter writes what Save As writes");
        if (type.kind == SaveAsKind::Settings)
            fuzz::Require(written == bytes.substr(0, kSettingsFileSize),
                          "a settings file converts to its own first 1167 bytes");
        if (type.kind == SaveAsKind::Smf)
            RequireWellFormedSmf(written);
    }
    return 0;
}
