// Which soundfont the built-in synthesizer plays: the user's own file when it
// loads, otherwise the default set, with a word on stderr saying why.

#include "synth/BuiltinSynth.h"
#include "synth/SoundFontFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;
const std::string kTimGm = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The first base soundfont that this machine has.
std::string DefaultBase() {
    for (const std::string &base : soundfonts::kBases)
        if (fs::exists(base))
            return base;
    return {};
}

class UserSoundFont : public testing::Test {
  public:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("sonvara-sf-" + std::to_string(getpid()));
        fs::create_directories(folder);
        if (!fs::exists(kTimGm))
            GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Write(const std::string &name, const std::string &bytes) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string HeadOfTimGm(std::size_t bytes) {
        std::ifstream in(kTimGm, std::ios::binary);
        std::string head(bytes, '\0');
        in.read(head.data(), static_cast<std::streamsize>(bytes));
        return Write("cut.sf2", head);
    }

    fs::path folder;
};

struct BadFile {
    std::string name;
    std::function<std::string(UserSoundFont &)> make;
    std::string reason;
    // FluidSynth reads the file, and says what it found wrong before we do.
    bool read = false;
};

std::ostream &operator<<(std::ostream &out, const BadFile &c) {
    return out << c.name;
}

class BadUserSoundFont : public UserSoundFont, public testing::WithParamInterface<BadFile> {};

TEST_P(BadUserSoundFont, SaysWhyOnStderrAndPlaysTheDefault) {
    const std::string path = GetParam().make(*this);
    testing::internal::CaptureStderr();
    const auto synth = BuiltinSynth::StartOffline(BuiltinSynth::kSampleRate, {path});
    const std::string printed = testing::internal::GetCapturedStderr();

    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->SoundFont(), DefaultBase());
    const std::string why = "sonvara: cannot play the soundfont \"" + path +
                            "\": " + GetParam().reason +
                            "; playing the default soundfont instead.\n";
    if (GetParam().read)
        EXPECT_TRUE(printed.ends_with(why)) << printed;
    else
        EXPECT_EQ(printed, why);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadUserSoundFont,
    testing::Values(
        BadFile{"Missing", [](UserSoundFont &t) { return (t.folder / "none.sf2").string(); },
                "no such file"},
        BadFile{"Folder", [](UserSoundFont &t) { return t.folder.string(); }, "it is a folder"},
        BadFile{"Device", [](UserSoundFont &) { return std::string("/dev/zero"); },
                "it is not a regular file"},
        BadFile{"Text", [](UserSoundFont &t) { return t.Write("notes.sf2", "not a soundfont\n"); },
                "not a SoundFont 2 or 3 file", true},
        BadFile{"Cut", [](UserSoundFont &t) { return t.HeadOfTimGm(64 * 1024); },
                "it is damaged or not a complete soundfont", true}),
    [](const auto &info) { return info.param.name; });

// Opening a FIFO waits until something writes to it: the start would hang.
// Should it open the FIFO after all, the test opens it for writing and closes
// it again, which ends the wait, and fails instead of hanging.
TEST_F(UserSoundFont, AFifoIsRefusedWithoutOpeningIt) {
    const std::string fifo = (folder / "pipe.sf2").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    auto start = std::async(std::launch::async, [&fifo] {
        return BuiltinSynth::StartOffline(BuiltinSynth::kSampleRate, {fifo});
    });
    const bool prompt = start.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Each open of the FIFO for reading waits for a writer: let each one go on.
    while (start.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    const auto synth = start.get();
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(prompt) << "the start waited on the FIFO";
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->SoundFont(), DefaultBase());
    EXPECT_EQ(printed,
              "sonvara: cannot play the soundfont \"" + fifo +
                  "\": it is not a regular file; playing the default soundfont instead.\n");
}

TEST_F(UserSoundFont, AGoodFilePlaysAloneAndQuietly) {
    testing::internal::CaptureStderr();
    const auto synth = BuiltinSynth::StartOffline(BuiltinSynth::kSampleRate, {kTimGm});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->SoundFontLayers(), std::vector<std::string>{kTimGm});
}

TEST(DefaultSoundFont, TheGsSupplementLiesOverTheBase) {
    if (!fs::exists(soundfonts::kGsSupplement) || DefaultBase().empty())
        GTEST_SKIP() << "no base soundfont or no fluid-soundfont-gs";
    const auto synth = BuiltinSynth::StartOffline();
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->SoundFontLayers(),
              (std::vector<std::string>{DefaultBase(), soundfonts::kGsSupplement}));
}

// A load called off fails at once; no other loader of FluidSynth may pick the
// file up again and read it all.
TEST(CancelledLoad, FailsAndLeavesNoSoundFont) {
    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(BuiltinSynth::StartOffline(BuiltinSynth::kSampleRate, {kTimGm, &cancelled}), nullptr);

    fluid_settings_t *settings = new_fluid_settings();
    fluid_synth_t *synth = new_fluid_synth(settings);
    soundfonts::AddCancellableLoader(settings, synth);
    EXPECT_EQ(soundfonts::LoadCancellable(synth, kTimGm, cancelled), FLUID_FAILED);
    EXPECT_EQ(fluid_synth_sfcount(synth), 0);
    const std::atomic<bool> going{false};
    EXPECT_NE(soundfonts::LoadCancellable(synth, kTimGm, going), FLUID_FAILED);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
} // namespace
