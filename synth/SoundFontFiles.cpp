#include "synth/SoundFontFiles.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace soundfonts {
namespace {
// FluidSynth offers a file to every loader it has until one takes it. Files
// for ours carry this prefix, which the built-in loaders cannot open, so a
// load that ours gives up is not read again from the start by another.
constexpr std::string_view kPrefix = "sonvara-cancellable:";
// A whole sample chunk is read in one request; in pieces of this size a
// cancel is noticed within a few milliseconds.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;

// The loader's callbacks take no context of their own: a load runs on one
// thread from start to end, so the flag of the load in progress is kept per
// thread.
thread_local const std::atomic<bool> *tLoadCancelled = nullptr;

struct OpenFile {
    std::FILE *file;
    const std::atomic<bool> *cancelled;
};

bool Cancelled(const OpenFile &open) {
    return open.cancelled && open.cancelled->load();
}

void *OpenSoundFont(const char *name) {
    const std::string_view text(name);
    if (!text.starts_with(kPrefix))
        return nullptr;
    std::FILE *file = std::fopen(std::string(text.substr(kPrefix.size())).c_str(), "rb");
    if (!file)
        return nullptr;
    return new OpenFile{file, tLoadCancelled};
}

int ReadSoundFont(void *buffer, fluid_long_long_t count, void *handle) {
    auto &open = *static_cast<OpenFile *>(handle);
    auto *bytes = static_cast<char *>(buffer);
    auto left = static_cast<std::size_t>(count);
    while (left > 0) {
        if (Cancelled(open))
            return FLUID_FAILED;
        const std::size_t piece = left < kReadPiece ? left : kReadPiece;
        if (std::fread(bytes, 1, piece, open.file) != piece)
            return FLUID_FAILED;
        bytes += piece;
        left -= piece;
    }
    return FLUID_OK;
}

int SeekSoundFont(void *handle, fluid_long_long_t offset, int origin) {
    auto &open = *static_cast<OpenFile *>(handle);
    if (Cancelled(open))
        return FLUID_FAILED;
    return fseeko(open.file, static_cast<off_t>(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
}

fluid_long_long_t TellSoundFont(void *handle) {
    return ftello(static_cast<OpenFile *>(handle)->file);
}

int CloseSoundFont(void *handle) {
    auto *open = static_cast<OpenFile *>(handle);
    std::fclose(open->file);
    delete open;
    return FLUID_OK;
}
} // namespace

void AddCancellableLoader(fluid_settings_t *settings, fluid_synth_t *synth) {
    fluid_sfloader_t *loader = new_fluid_defsfloader(settings);
    if (!loader)
        return;
    fluid_sfloader_set_callbacks(loader, OpenSoundFont, ReadSoundFont, SeekSoundFont, TellSoundFont,
                                 CloseSoundFont);
    fluid_synth_add_sfloader(synth, loader);
}

int LoadCancellable(fluid_synth_t *synth, const std::string &path,
                    const std::atomic<bool> &cancelled) {
    tLoadCancelled = &cancelled;
    const int id = fluid_synth_sfload(synth, (std::string(kPrefix) + path).c_str(), 1);
    tLoadCancelled = nullptr;
    return id;
}

// Only a regular file is opened: opening a FIFO waits for a writer, and a
// device may do anything. stat() tells without opening.
std::string FileProblem(const std::string &path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return "no such file";
    if (std::filesystem::is_directory(status))
        return "it is a folder";
    if (!std::filesystem::is_regular_file(status))
        return "it is not a regular file";
    if (std::FILE *file = std::fopen(path.c_str(), "rb"))
        std::fclose(file);
    else
        return "it cannot be read";
    if (!fluid_is_soundfont(path.c_str()))
        return "not a SoundFont 2 or 3 file";
    return {};
}
} // namespace soundfonts
