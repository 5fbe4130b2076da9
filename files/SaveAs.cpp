/*
 * Maps the Save As filter index and file extensions to a SaveAsKind, renders the channel bank as
 * that kind in memory and passes the whole bytes to WriteFileSafely. It also builds the texts
 * around a save: the MML track-name warning, and the list of part settings a .nn file cannot hold,
 * with its question.
 */
#include "files/SaveAs.h"

#include "files/FileMessages.h"
#include "files/MmlWriter.h"
#include "files/SafeFileWriter.h"
#include "files/SettingsFile.h"
#include "files/SmfWriter.h"
#include "gs/PartParameters.h"

#include <algorithm>
#include <sstream>
#include <vector>

// The filter index is taken as the enum value itself; any other index gives none, and the caller
// saves nothing.
std::optional<SaveAsKind> SaveAsKindFromFilterIndex(int filterIndex) {
    switch (filterIndex) {
    case static_cast<int>(SaveAsKind::Mml):
    case static_cast<int>(SaveAsKind::Smf):
    case static_cast<int>(SaveAsKind::Settings):
    case static_cast<int>(SaveAsKind::FullSetUp):
        return static_cast<SaveAsKind>(filterIndex);
    default:
        return std::nullopt;
    }
}

const char *SaveAsExtension(SaveAsKind kind) {
    switch (kind) {
    case SaveAsKind::Mml:
        return "mml";
    case SaveAsKind::Smf:
        return "mid";
    case SaveAsKind::Settings:
        return "nn";
    case SaveAsKind::FullSetUp:
        return "nnx";
    }
    return "";
}

std::optional<SaveAsKind> SaveAsKindOfExtension(std::string_view extension) {
    std::string lowered(extension);
    // Only ASCII letters are lowered, so "MID" and "Mid" both give Smf.
    std::ranges::transform(lowered, lowered.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    for (SaveAsKind kind : kSaveAsKinds)
        if (lowered == SaveAsExtension(kind))
            return kind;
    return std::nullopt;
}

std::optional<SaveAsKind> SaveAsKindOfName(std::string_view path) {
    // Without a "/", npos + 1 wraps to 0 and the whole path is the name; a dot in a folder such as
    // "v1.2/song" is never taken.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    return SaveAsKindOfExtension(name.substr(dot + 1));
}

namespace {

bool IsKnownKind(SaveAsKind kind) {
    // Round-trips through the filter-index check, so a kind cast from an unchecked number is
    // refused.
    return SaveAsKindFromFilterIndex(static_cast<int>(kind)).has_value();
}

} // namespace

std::string SaveAsBytes(SaveAsKind kind, const ChannelBank &channels) {
    std::ostringstream out(std::ios::binary);
    switch (kind) {
    case SaveAsKind::Mml:
        WriteMml(out, channels);
        break;
    case SaveAsKind::Smf:
        WriteSmf(out, channels);
        break;
    case SaveAsKind::Settings:
        WriteSettingsFile(out, channels);
        break;
    case SaveAsKind::FullSetUp:
        WriteFullSetUp(out, channels);
        break;
    }
    return std::move(out).str();
}

bool SaveBankAs(SaveAsKind kind, const std::string &path, const ChannelBank &channels) {
    // The kind is checked first because SaveAsBytes gives empty bytes for an unknown kind, which
    // would otherwise replace the target with an empty file.
    return IsKnownKind(kind) && WriteFileSafely(path, SaveAsBytes(kind, channels));
}

std::string SaveAsWarning(SaveAsKind kind, const ChannelBank &channels) {
    return kind == SaveAsKind::Mml ? MmlTrackNameWarning(FindMmlTrackNameProblems(channels))
                                   : std::string();
}

bool HoldsTheSet(SaveAsKind kind) {
    return kind == SaveAsKind::Settings || kind == SaveAsKind::FullSetUp;
}

std::string SettingsLossList(SaveAsKind kind, const ChannelBank &channels) {
    // FullSetUp holds every setting, so only the plain settings kind can list losses.
    if (kind != SaveAsKind::Settings)
        return {};
    std::string lines;
    for (int index = 0; index < kChannelCount; ++index) {
        const std::vector<const PartParameter *> lost =
            PartSettingsOffDefault(channels[index], index);
        if (lost.empty())
            continue;
        std::string names;
        for (const PartParameter *row : lost)
            names += (names.empty() ? "" : ", ") + std::string(row->caption);
        std::string line(kSettingsLossLine);
        // %d is replaced before %s, so a caption holding "%d" is left alone; channel index 4 fills
        // in 5.
        line.replace(line.find("%d"), 2, std::to_string(index + 1));
        line.replace(line.find("%s"), 2, names);
        lines += line + "\n";
    }
    return lines.empty() ? std::string() : std::string(kSettingsLossTitle) + "\n" + lines;
}

std::string SettingsLossQuestion(SaveAsKind kind, const ChannelBank &channels) {
    const std::string list = SettingsLossList(kind, channels);
    // The list ends in "\n", so the question stands on its own line; empty means write without
    // asking.
    return list.empty() ? list : list + std::string(kSettingsLossQuestion);
}
