#include "files/ChannelIni.h"

#include "core/AppErrors.h"
#include "core/Conversion.h"
#include "core/RegularFile.h"
#include "files/IniEditor.h"
#include "files/SafeFileWriter.h"
#include "gs/PartParameters.h"

#include <optional>

namespace {

// The file's bytes; an empty text for a file that does not exist, and none
// for one that is there but is no regular file that we can read.
std::optional<std::string> ReadExisting(const std::string &path) {
    RegularFileRead file = ReadRegularFile(path);
    switch (file.status) {
    case RegularFileRead::Status::Ok:
        return std::move(file.bytes);
    case RegularFileRead::Status::Missing:
        return std::string();
    case RegularFileRead::Status::NotReadable:
        break;
    }
    return std::nullopt;
}

} // namespace

bool LoadChannelIni(const std::string &fullPath, TChannelData &record, int channel) {
    const std::optional<std::string> text = ReadExisting(fullPath);
    // The same rules that saving follows, so that what was saved reads back.
    const IniEditor ini(text.value_or(""));
    const TChannelData defaults = DefaultChannelValues(channel);
    for (const PartParameter &row : kPartParameters) {
        const std::optional<std::string> value = ini.Value(IniSection(row.group), row.iniKey);
        const std::optional<int> number = value ? TryStrToInt(*value) : std::nullopt;
        record.*row.field = number.value_or(defaults.*row.field);
    }
    return text.has_value();
}

void SaveChannelIni(const std::string &fullPath, const TChannelData &record, int channel) {
    // A file we cannot read cannot be rewritten without losing what it holds.
    const std::optional<std::string> existing = ReadExisting(fullPath);
    if (!existing)
        throw EIniWriteError(IniWriteErrorText(fullPath));
    IniEditor editor(*existing);
    for (const PartParameter &row : kPartParameters) {
        // A part setting at its default is written only over a key that is
        // already there, so that a file of the fifteen numbers stays as it was.
        const bool unsaid = row.group == PartGroup::Part &&
                            record.*row.field == DefaultOn(row, channel) &&
                            !editor.Value(IniSection(row.group), row.iniKey);
        if (!unsaid)
            editor.SetValue(IniSection(row.group), row.iniKey, std::to_string(record.*row.field));
    }
    if (!WriteFileSafely(fullPath, editor.Text()))
        throw EIniWriteError(IniWriteErrorText(fullPath));
}
