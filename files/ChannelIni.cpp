#include "ChannelIni.h"

#include "AppErrors.h"
#include "Conversion.h"
#include "IniEditor.h"
#include "SafeFileWriter.h"

#include <SimpleIni.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>

namespace {

// The file's bytes; an empty text for a file that does not exist, and none
// for one that exists but cannot be read.
std::optional<std::string> ReadExisting(const std::string &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? std::optional<std::string>{""} : std::nullopt;
    if (S_ISDIR(info.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

void LoadChannelIni(const std::string &fullPath, TChannelData &record) {
    CSimpleIniA ini; // case-insensitive names, as Windows profile files have
    ini.SetMultiLine(false);
    const std::string text = ReadExisting(fullPath).value_or("");
    ini.LoadData(text.data(), text.size());
    const TChannelData defaults = DefaultChannelValues();
    for (const ChannelIniKey &entry : kChannelIniKeys) {
        const char *value = ini.GetValue(entry.section, entry.key, nullptr);
        const std::optional<int> number = value ? TryStrToInt(value) : std::nullopt;
        record.*entry.field = number.value_or(defaults.*entry.field);
    }
}

void SaveChannelIni(const std::string &fullPath, const TChannelData &record) {
    // A file we cannot read cannot be rewritten without losing what it holds.
    const std::optional<std::string> existing = ReadExisting(fullPath);
    if (!existing)
        throw EIniWriteError(IniWriteErrorText(fullPath));
    IniEditor editor(*existing);
    for (const ChannelIniKey &entry : kChannelIniKeys)
        editor.SetValue(entry.section, entry.key, std::to_string(record.*entry.field));
    if (!WriteFileSafely(fullPath, editor.Text()))
        throw EIniWriteError(IniWriteErrorText(fullPath));
}
