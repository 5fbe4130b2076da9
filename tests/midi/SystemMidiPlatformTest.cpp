#include "midi/system/SystemMidiPlatform.h"
#include "synth/BuiltinSynth.h"
#include "midi/MidiOutDevice.h"
#include "midi/ports/BackgroundWork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <unistd.h>

namespace {
// A JACK server name that no server uses, so JACK is as absent as on a
// machine without it.
void PointJackAtNoServer() {
    const std::string name = "sonvara-none-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
}

TEST(NoMidiSystem, ListsNothingOpensNothingAndPrintsNothing) {
    PointJackAtNoServer();
    testing::internal::CaptureStderr();
    BackgroundWork work;
    SystemMidiPlatform platform{work, {MidiSystem::Jack}};
    platform.ScanNow();
    const int count = platform.DeviceCount();
    const auto first = platform.Open(0);
    const auto negative = platform.Open(-2);
    const auto past = platform.Open(5);
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(count, 0);
    EXPECT_EQ(platform.DeviceName(0), "");
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(negative, nullptr);
    EXPECT_EQ(past, nullptr);
    EXPECT_EQ(printed, "");
}

TEST(NoMidiSystem, TheDeviceSeesNoDevicesAndItsSendsGoNowhere) {
    PointJackAtNoServer();
    BackgroundWork work;
    SystemMidiPlatform platform{work, {MidiSystem::Jack}};
    std::promise<void> scanned;
    platform.ScanDevices([&scanned] { scanned.set_value(); });
    ASSERT_EQ(scanned.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    CMidiOutDevice device{platform};
    EXPECT_EQ(device.NumDevs, 0);
    EXPECT_FALSE(device.Open(0));
    EXPECT_NO_THROW(device.NoteOn(0, 60, 100));
    EXPECT_EQ(device.ShortMsg(midi::kNoteOn, 0, 60, 100), MMSYSERR_INVALHANDLE);
}

// Whatever this machine has: the list is consistent, an id past it fails, and
// the built-in synthesizer either starts or fails without a word.
TEST(ThisMachine, ListsNamedPortsAndRefusesIdsPastTheList) {
    testing::internal::CaptureStderr();
    BackgroundWork work;
    SystemMidiPlatform platform(work);
    platform.ScanNow();
    const auto past = platform.Open(platform.DeviceCount());
    const auto synth = platform.Open(kDefaultDevice);
    const std::string printed = testing::internal::GetCapturedStderr();

    for (int id = 0; id < platform.DeviceCount(); ++id)
        EXPECT_NE(platform.DeviceName(id), "") << "device " << id;
    EXPECT_EQ(platform.DeviceName(platform.DeviceCount()), "");
    EXPECT_EQ(past, nullptr);
    EXPECT_EQ(printed, "");
}
// SDL2 is the last resort and plays only once SDL's audio is up. SDL's dummy
// output stands in for a sound card here; on a machine without a sound
// server, card or JACK, SDL2 is what answers.
TEST(DefaultDevice, PlaysThroughSdlWhenNothingBeforeItStarts) {
    PointJackAtNoServer();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto synth = BuiltinSynth::StartPlaying();
    ASSERT_NE(synth, nullptr);
    RecordProperty("audio_driver", synth->AudioDriver());
    EXPECT_TRUE(synth->Render(64).empty()) << "the audio output pulls the frames itself";
    synth->SendShort(0x00643C90);
    synth->Reset();
}
} // namespace
