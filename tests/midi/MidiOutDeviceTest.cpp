/*
 * Tests CMidiOutDevice against a RecordingMidiPlatform that records each open, reset, close and
 * message instead of reaching a real port. A table of Traffic rows drives one parameterized test:
 * each row calls the device on a channel, and the recorded message texts (hex bytes separated by
 * spaces) must equal the row's list, in order. The OpenDevice fixture opens port 0 and then clears
 * the recording, so every check sees only the events its own calls cause. The remaining tests
 * cover a closed device, reopening, failed and out-of-range opens, the order of close steps, the
 * destructor and the device list.
 */
#include "midi/MidiOutDevice.h"
#include "tests/support/RecordingMidiPlatform.h"
#include "midi/SystemMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
using Texts = std::vector<std::string>;
using Kind = RecordedEvent::Kind;

// One row of the send table: the name becomes the test name, the channel is handed to send, and
// expected lists the messages in the order they must arrive; an empty list means nothing may reach
// the platform.
struct Traffic {
    std::string name;
    int channel;
    std::function<void(CMidiOutDevice &, int channel)> send;
    Texts expected;
};

// gtest prints a parameter with this when a case fails, so the report shows the row's name instead
// of raw bytes.
std::ostream &operator<<(std::ostream &out, const Traffic &traffic) {
    return out << traffic.name;
}

class OpenDevice : public testing::Test {
  protected:
    // Two ports, so tests can switch to id 1 and try id 2 just past the end of the list.
    RecordingMidiPlatform platform{{"Port A", "Port B"}};
    CMidiOutDevice device{platform};

    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs against a device that did
        // not open.
        ASSERT_TRUE(device.Open(0));
        // Drops the events of the fixture's own Open, so Kinds() and Events() begin with the
        // test's calls.
        platform.Clear();
    }
    // The kinds alone, in recorded order, let a test compare a sequence such as Reset, Close, Open
    // without looking at device ids.
    std::vector<Kind> Kinds() const {
        std::vector<Kind> kinds;
        for (const auto &event : platform.Events())
            kinds.push_back(event.kind);
        return kinds;
    }
};

class SendTable : public OpenDevice, public testing::WithParamInterface<Traffic> {};

// The row's channel goes to the lambda; the ShortMsg rows ignore it, which is how they show that
// ShortMsg uses only its own channel argument.
TEST_P(SendTable, PutsExactlyTheseBytesOnTheWire) {
    GetParam().send(device, GetParam().channel);
    EXPECT_EQ(platform.MessageTexts(), GetParam().expected);
}

// How each named message is packed, with the channel OR-ed into the status.
INSTANTIATE_TEST_SUITE_P(
    Packing, SendTable,
    testing::Values(
        Traffic{"NoteOnOnChannel10", 9, [](auto &d, int c) { d.NoteOn(c, 60, 100); }, {"99 3C 64"}},
        Traffic{"NoteOffIsVelocityZero", 0, [](auto &d, int c) { d.NoteOff(c, 64); }, {"90 40 00"}},
        Traffic{"ProgramChangeHasOneDataByte", 15, [](auto &d, int c) { d.ProgramChange(c, 5); }, {"CF 05"}},
        Traffic{"ControlChange", 3, [](auto &d, int c) { d.ControlChange(c, 10, 32); }, {"B3 0A 20"}},
        Traffic{"BankSelectSendsMsbFirst",
                1,
                [](auto &d, int c) { d.BankSelect(c, 3, 8); },
                {"B1 00 08", "B1 20 03"}},
        Traffic{"NrpnIsThreeControllersAndNothingMore",
                2,
                [](auto &d, int c) { d.Nrpn(c, 1, 8, 64); },
                {"B2 63 01", "B2 62 08", "B2 06 40"}},
        Traffic{"Volume", 4, [](auto &d, int c) { d.SetVolume(c, 100); }, {"B4 07 64"}},
        Traffic{"Expression", 4, [](auto &d, int c) { d.SetExpression(c, 90); }, {"B4 0B 5A"}},
        Traffic{"Reverb", 4, [](auto &d, int c) { d.SetReverb(c, 40); }, {"B4 5B 28"}},
        Traffic{"Chorus", 4, [](auto &d, int c) { d.SetChorus(c, 0); }, {"B4 5D 00"}},
        Traffic{"ShortMsgUsesItsOwnChannel",
                7,
                [](auto &d, int) { d.ShortMsg(midi::kNoteOn, 2, 60, 1); },
                {"92 3C 01"}},
        Traffic{"ShortMsgOrsTheChannelIntoTheStatus",
                0,
                [](auto &d, int) { d.ShortMsg(0x91, 1, 60, 1); },
                {"91 3C 01"}},
        Traffic{"LongMsgSendsTheWholeBlock",
                0,
                [](auto &d, int) { d.LongMsg(sysex::kGsReset.data(), sysex::kGsReset.size()); },
                {"F0 41 10 42 12 40 00 7F 00 41 F7"}}),
    [](const auto &info) { return info.param.name; });

// Values outside 0..127 must not reach a data position: continuous values are
// held to the nearest end, a note or program outside the range is not sent.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, SendTable,
    testing::Values(
        Traffic{"VelocityAbove127", 0, [](auto &d, int c) { d.NoteOn(c, 60, 200); }, {"90 3C 7F"}},
        Traffic{"NegativeVelocity", 0, [](auto &d, int c) { d.NoteOn(c, 60, -5); }, {"90 3C 00"}},
        Traffic{"NoteAbove127", 0, [](auto &d, int c) { d.NoteOn(c, 128, 100); }, {}},
        Traffic{"NegativeNote", 0, [](auto &d, int c) { d.NoteOn(c, -1, 100); }, {}},
        Traffic{"NoteOffAbove127", 0, [](auto &d, int c) { d.NoteOff(c, 128); }, {}},
        Traffic{"NoProgram", 0, [](auto &d, int c) { d.ProgramChange(c, -1); }, {}},
        Traffic{"ProgramAbove127", 0, [](auto &d, int c) { d.ProgramChange(c, 128); }, {}},
        Traffic{"LastProgram", 0, [](auto &d, int c) { d.ProgramChange(c, 127); }, {"C0 7F"}},
        Traffic{"ControllerValues",
                0,
                [](auto &d, int c) {
                    // 300 is held at 7F and -1 at 00; the controller number 200 is also held at
                    // 7F, so the message becomes B0 7F 01.
                    d.ControlChange(c, 7, 300);
                    d.ControlChange(c, 7, -1);
                    d.ControlChange(c, 200, 1);
                },
                {"B0 07 7F", "B0 07 00", "B0 7F 01"}},
        Traffic{"NrpnOffsetsAndNumbers",
                0,
                [](auto &d, int c) { d.Nrpn(c, -1, 128, 64 + 100); },
                {"B0 63 00", "B0 62 7F", "B0 06 7F"}},
        Traffic{"BankNumbers", 0, [](auto &d, int c) { d.BankSelect(c, -3, 130); }, {"B0 00 7F", "B0 20 00"}},
        Traffic{"Levels",
                0,
                [](auto &d, int c) {
                    // 128 and 1000 are held at 7F, while -64 and -1 are held at 00, each on its
                    // own controller.
                    d.SetVolume(c, 128);
                    d.SetExpression(c, -64);
                    d.SetReverb(c, 1000);
                    d.SetChorus(c, -1);
                },
                {"B0 07 7F", "B0 0B 00", "B0 5B 7F", "B0 5D 00"}},
        // The packing itself masks nothing: a caller that breaks the range
        // gets what it asked for.
        Traffic{"ShortMsgIsNotMasked",
                0,
                [](auto &d, int) { d.ShortMsg(midi::kNoteOn, 0, 200, 0x80); },
                {"90 C8 80"}}),
    [](const auto &info) { return info.param.name; });

// On a never-opened device, both raw senders return MMSYSERR_INVALHANDLE, the named helpers only
// have to avoid throwing, and the platform must record nothing at all, not even a reset.
TEST(ClosedDevice, SendsNothingAndRaisesNothing) {
    RecordingMidiPlatform platform{{"Port A"}};
    CMidiOutDevice device{platform};
    ASSERT_FALSE(device.IsOpen());

    EXPECT_EQ(device.ShortMsg(midi::kNoteOn, 0, 60, 100), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(device.LongMsg(sysex::kGsReset.data(), sysex::kGsReset.size()), MMSYSERR_INVALHANDLE);
    EXPECT_NO_THROW({
        device.NoteOn(0, 60, 100);
        device.NoteOff(0, 60);
        device.ProgramChange(0, 5);
        device.ControlChange(0, 7, 100);
        device.BankSelect(0, 1, 2);
        device.Nrpn(0, 1, 8, 64);
        device.SetVolume(0, 1);
        device.SetExpression(0, 1);
        device.SetReverb(0, 1);
        device.SetChorus(0, 1);
    });
    EXPECT_TRUE(platform.Events().empty());
}

TEST_F(OpenDevice, LongMsgWithoutBytesSendsNothing) {
    // A null block with a nonzero length, or a real block with length 0, is refused with the same
    // invalid-handle code even though the port is open.
    EXPECT_EQ(device.LongMsg(nullptr, 11), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(device.LongMsg(sysex::kGsReset.data(), 0), MMSYSERR_INVALHANDLE);
    EXPECT_TRUE(platform.Events().empty());
}

// Port 0 is reset (ending its notes) and closed before port 1 opens: event 0 carries the old id,
// event 2 the new one, and one open port shows the old one was released.
TEST_F(OpenDevice, OpeningAnotherPortResetsAndClosesTheOldOneFirst) {
    EXPECT_TRUE(device.Open(1));
    EXPECT_EQ(Kinds(), (std::vector{Kind::Reset, Kind::Close, Kind::Open}));
    EXPECT_EQ(platform.Events()[0].device, 0);
    EXPECT_EQ(platform.Events()[2].device, 1);
    EXPECT_EQ(platform.OpenPorts(), 1);
}

// The same id still goes through reset, close and open, so sounding notes end instead of carrying
// over.
TEST_F(OpenDevice, ReopeningTheSamePortEndsItsNotes) {
    EXPECT_TRUE(device.Open(0));
    EXPECT_EQ(Kinds(), (std::vector{Kind::Reset, Kind::Close, Kind::Open}));
    EXPECT_EQ(platform.OpenPorts(), 1);
}

// FailOpen(1) makes the platform refuse port 1. Because port 0 was already reset and closed before
// the attempt, the device ends up closed with no port open, and a later NoteOn sends nothing.
TEST_F(OpenDevice, AFailedOpenLeavesNoPortOpen) {
    platform.FailOpen(1);
    EXPECT_FALSE(device.Open(1));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(Kinds(), (std::vector{Kind::Reset, Kind::Close}));
    EXPECT_EQ(platform.OpenPorts(), 0);

    device.NoteOn(0, 60, 100);
    EXPECT_TRUE(platform.Messages().empty());
}

// With two ports, 2 and -2 both lie outside the list; the device stays closed for both.
TEST_F(OpenDevice, AnIdOutsideTheListDoesNotOpen) {
    EXPECT_FALSE(device.Open(2));
    EXPECT_FALSE(device.Open(-2));
    EXPECT_FALSE(device.IsOpen());
}

// The first Close resets and then closes; after Clear, a second Close on the closed device records
// no event.
TEST_F(OpenDevice, CloseResetsThenClosesAndASecondCloseDoesNothing) {
    device.Close();
    EXPECT_EQ(Kinds(), (std::vector{Kind::Reset, Kind::Close}));
    platform.Clear();
    device.Close();
    EXPECT_TRUE(platform.Events().empty());
    EXPECT_FALSE(device.IsOpen());
}

// The constructor that takes an id opens the port; leaving the scope runs the destructor, which
// must reset before closing and leave no port open.
TEST(DeviceLifetime, DestructorResetsAndClosesThePort) {
    RecordingMidiPlatform platform{{"Port A"}};
    {
        CMidiOutDevice device{platform, 0};
        ASSERT_TRUE(device.IsOpen());
        platform.Clear();
    }
    ASSERT_EQ(platform.Events().size(), 2u);
    EXPECT_EQ(platform.Events()[0].kind, Kind::Reset);
    EXPECT_EQ(platform.Events()[1].kind, Kind::Close);
    EXPECT_EQ(platform.OpenPorts(), 0);
}

// With an empty port list, kDefaultDevice still opens, and the last recorded event carries that
// id.
TEST(DeviceLifetime, DefaultDeviceOpens) {
    RecordingMidiPlatform platform;
    CMidiOutDevice device{platform};
    EXPECT_TRUE(device.Open(kDefaultDevice));
    EXPECT_EQ(platform.Events().back().device, kDefaultDevice);
}

// A port that refuses to open leaves the device built but closed; the constructor does not throw.
TEST(DeviceLifetime, ConstructorWithAFailingDeviceStaysClosed) {
    RecordingMidiPlatform platform{{"Port A"}};
    platform.FailOpen(0);
    CMidiOutDevice device{platform, 0};
    EXPECT_FALSE(device.IsOpen());
}

// NumDevs reflects the platform's list; names come back exactly as stored, wide characters
// included, and ids 3 and -1, outside the three ports, give an empty name.
TEST(DeviceList, ComesFromThePlatform) {
    RecordingMidiPlatform none;
    EXPECT_EQ(CMidiOutDevice{none}.NumDevs, 0);

    RecordingMidiPlatform three{{"Port A", "Ｐｏｒｔ B", "Port C"}};
    CMidiOutDevice device{three};
    EXPECT_EQ(device.NumDevs, 3);
    EXPECT_EQ(device.GetDeviceName(1), "Ｐｏｒｔ B");
    EXPECT_EQ(device.GetDeviceName(3), "");
    EXPECT_EQ(device.GetDeviceName(-1), "");
}
} // namespace
