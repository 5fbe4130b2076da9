// The part settings beyond the settings file, heard through the built-in
// synthesizer: each sent as the window sends it (the same bytes, through the
// recorder), then a note measured against the same note without it.

#include "OfflineRendering.h"
#include "SoundMeasures.h"

#include "gs/ChannelTransmit.h"
#include "tests/support/RecordingMidiPlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {
using namespace offline;

// One voice, in the middle: an organ's stereo pair would blur both the
// pitch and the pan.
constexpr int kFlute = 73;
constexpr int kKey = 60;
constexpr double kHeld = 1.0;

double KeyHz(double key) {
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

struct Heard {
    std::vector<float> stereo; // while the note is held
};

// Plays the window's messages for `row` at `value` on channel 1, then a note
// (and whatever `before` sends just before it).
Heard Play(const PartParameter *row, int value, int velocity = kVelocity,
           const std::function<void(BuiltinSynth &)> &before = {}, int key = kKey) {
    auto synth = BuiltinSynth::StartOffline();
    if (!synth)
        return {};
    Send(*synth, 0xB0, 91, 0);
    Send(*synth, 0xB0, 93, 0);
    Send(*synth, 0xC0, kFlute);
    if (row) {
        RecordingMidiPlatform platform{{"Port"}};
        CMidiOutDevice device{platform};
        device.Open(0);
        TransmitParameter(device, 0, *row, value);
        for (const RecordedEvent &event : platform.Events()) {
            if (event.kind == RecordedEvent::Kind::Short)
                Send(*synth, event.bytes[0], event.bytes[1], event.bytes.size() > 2 ? event.bytes[2] : 0);
            else if (event.kind == RecordedEvent::Kind::Long)
                synth->SendLong(event.bytes);
        }
    }
    if (before)
        before(*synth);
    Send(*synth, 0x90, key, velocity);
    Render(*synth, 0.2); // past the attack
    return {Render(*synth, kHeld)};
}

// The median pitch in cents against a key, which may lie a fraction between keys.
double PitchAgainst(const Heard &heard, double key) {
    std::vector<double> cents = sound::PitchCents(sound::Mono(heard.stereo), kRate, KeyHz(key));
    if (cents.empty())
        return 1e9;
    std::nth_element(cents.begin(), cents.begin() + cents.size() / 2, cents.end());
    return cents[cents.size() / 2];
}

double Channel(const Heard &heard, std::size_t side) {
    double sum = 0;
    for (std::size_t i = side; i < heard.stereo.size(); i += 2)
        sum += double(heard.stereo[i]) * heard.stereo[i];
    return std::sqrt(sum);
}

double Level(const Heard &heard) {
    return sound::Rms(sound::Mono(heard.stereo));
}

const PartParameter &Row(ValueField field) {
    return ParameterOf(field);
}

// Where a setting must put the note: `cents` above the same tone played
// plainly at `referenceKey`, both measured the same way, so that the tone's
// own tuning and the measure's leanings cancel out.
struct PitchCase {
    std::string name;
    ValueField field;
    int value;
    int referenceKey;
    double cents;
    bool bendUp = false;
};

std::ostream &operator<<(std::ostream &out, const PitchCase &c) {
    return out << c.name;
}

class SettingPitch : public testing::TestWithParam<PitchCase> {};

TEST_P(SettingPitch, NoteSoundsWhereTheSettingPutsIt) {
    const PitchCase &c = GetParam();
    const auto bend = [&](BuiltinSynth &synth) {
        if (c.bendUp)
            Send(synth, 0xE0, 0x7F, 0x7F);
    };
    const Heard heard = Play(&Row(c.field), c.value, kVelocity, bend);
    if (heard.stereo.empty())
        GTEST_SKIP() << "no soundfont";
    const Heard reference = Play(nullptr, 0, kVelocity, {}, c.referenceKey);
    EXPECT_NEAR(PitchAgainst(heard, c.referenceKey) - PitchAgainst(reference, c.referenceKey),
                c.cents, 6.0);
}

INSTANTIATE_TEST_SUITE_P(
    Tuning, SettingPitch,
    testing::Values(
        // a full bend up reaches the bend range, 12 semitones instead of 2
        PitchCase{"BendRange", &TChannelData::BendRange, 12, kKey + 12, 0, true},
        PitchCase{"CoarseTuneUp", &TChannelData::CoarseTune, 5, kKey + 5, 0},
        PitchCase{"CoarseTuneDown", &TChannelData::CoarseTune, -3, kKey - 3, 0},
        PitchCase{"FineTuneUp", &TChannelData::FineTune, 50, kKey, 50},
        PitchCase{"FineTuneDown", &TChannelData::FineTune, -40, kKey, -40},
        PitchCase{"KeyShiftDown", &TChannelData::KeyShift, -7, kKey - 7, 0},
        PitchCase{"KeyShiftUp", &TChannelData::KeyShift, 4, kKey + 4, 0}),
    [](const auto &info) { return info.param.name; });

TEST(SettingPan, PanMovesTheNoteToItsSide) {
    const Heard left = Play(&Row(&TChannelData::Pan), 8);
    if (left.stereo.empty())
        GTEST_SKIP() << "no soundfont";
    const Heard centre = Play(nullptr, 0);
    const Heard right = Play(&Row(&TChannelData::Pan), 120);
    const auto leftOverRight = [](const Heard &heard) { return Channel(heard, 0) / Channel(heard, 1); };
    // The soundfont's flute keeps some of itself on the far side even at
    // the ends, so the balance moves by half again rather than all the way.
    EXPECT_GT(leftOverRight(left), 1.5 * leftOverRight(centre));
    EXPECT_LT(leftOverRight(right), leftOverRight(centre) / 1.5);
}

TEST(SettingPan, RandomPanPlacesNotesApart) {
    // Pan 0 is GS's random pan, not hard left: successive notes land at
    // different places, and none of them all the way at the left.
    auto synth = BuiltinSynth::StartOffline();
    if (!synth)
        GTEST_SKIP() << "no soundfont";
    Send(*synth, 0xB0, 91, 0);
    Send(*synth, 0xB0, 93, 0);
    Send(*synth, 0xC0, kFlute);
    Send(*synth, 0xB0, 10, 0);
    std::vector<double> balances;
    for (int note = 0; note < 6; ++note) {
        Send(*synth, 0x90, kKey, kVelocity);
        const Heard heard{Render(*synth, 0.3)};
        Send(*synth, 0x90, kKey, 0);
        Render(*synth, 0.5);
        balances.push_back(Channel(heard, 1) / (Channel(heard, 0) + Channel(heard, 1)));
    }
    const auto [low, high] = std::minmax_element(balances.begin(), balances.end());
    EXPECT_GT(*high - *low, 0.1);
}

struct LevelCase {
    std::string name;
    ValueField field;
    int value;
    int velocity;
    bool louder; // than the same velocity without the setting
};

std::ostream &operator<<(std::ostream &out, const LevelCase &c) {
    return out << c.name;
}

class SettingLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(SettingLevel, VelocitySenseChangesHowLoudANoteStarts) {
    const LevelCase &c = GetParam();
    const Heard heard = Play(&Row(c.field), c.value, c.velocity);
    if (heard.stereo.empty())
        GTEST_SKIP() << "no soundfont";
    const Heard plain = Play(nullptr, 0, c.velocity);
    const double ratio = Level(heard) / Level(plain);
    if (c.louder)
        EXPECT_GT(ratio, 1.3);
    else
        EXPECT_LT(ratio, 1 / 1.3);
}

INSTANTIATE_TEST_SUITE_P(
    Velocity, SettingLevel,
    testing::Values(LevelCase{"DeeperDepth", &TChannelData::VelocityDepth, 127, 60, true},
                    LevelCase{"ShallowDepth", &TChannelData::VelocityDepth, 16, 100, false},
                    LevelCase{"RaisedOffset", &TChannelData::VelocityOffset, 110, 40, true},
                    LevelCase{"LoweredOffset", &TChannelData::VelocityOffset, 20, 100, false}),
    [](const auto &info) { return info.param.name; });

TEST(SettingKeyShift, NoteOffEndsTheShiftedNoteAfterTheShiftMoved) {
    auto synth = BuiltinSynth::StartOffline();
    if (!synth)
        GTEST_SKIP() << "no soundfont";
    RecordingMidiPlatform platform{{"Port"}};
    CMidiOutDevice device{platform};
    device.Open(0);
    const PartParameter &shift = Row(&TChannelData::KeyShift);
    Send(*synth, 0xC0, kFlute);
    TransmitParameter(device, 0, shift, 5);
    synth->SendLong(platform.Messages().back());
    Send(*synth, 0x90, kKey, kVelocity);
    Render(*synth, 0.2);
    platform.Clear();
    TransmitParameter(device, 0, shift, 0);
    synth->SendLong(platform.Messages().back());
    Send(*synth, 0x90, kKey, 0);
    Render(*synth, 1.0); // the organ stops short after its key
    EXPECT_LT(sound::Rms(sound::Mono(Render(*synth, 0.5))), 1e-4);
}
} // namespace
