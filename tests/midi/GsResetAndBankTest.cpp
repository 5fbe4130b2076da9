/*
 * Checks, by rendering offline on the built-in synthesizer and comparing samples, how GS resets,
 * NRPN and RPN data entry, bank and program selection and the rhythm-part assignment change what a
 * part plays. Most tests start their own synthesizers with StartOffline, send messages, play a
 * short piece or a single note, and compare renderings with Difference against fixed bounds: kSame
 * where two sounds must match, kDifferent where they must not. The GsPartLayer tests instead drive
 * the layer directly over a FluidSynth they create themselves. The Banks fixture starts a
 * synthesizer only to ask which banks and programs its soundfont holds.
 */
#include "OfflineRendering.h"
#include "SoundMeasures.h"
#include "gs/Banks.h"
#include "midi/SystemMessages.h"
#include "synth/GsPartLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
using namespace offline;

// A short piece over three channels, drums included. Its program changes
// come without a bank select, so they take whatever bank was chosen before.
std::vector<float> PlayPiece(BuiltinSynth &synth) {
    // Program 0 on channels 1, 4 and 10 with no bank select, so whatever bank earlier messages
    // left in effect decides each tone; on channel 10 program 0 is the drum set that the last test
    // here treats as Standard.
    for (int channel : {0, 3, 9})
        Send(synth, 0xC0 | channel, 0);
    // Three notes at once: key 60 on channel 1, key 67 on channel 4, and key 38 on the drum
    // channel, which is the snare used later in this file.
    Send(synth, 0x90, 60, kVelocity);
    Send(synth, 0x93, 67, kVelocity);
    Send(synth, 0x99, 38, kVelocity);
    // 0.6 s with the notes held, then the two melodic notes are released and 0.6 s more is
    // rendered, so their release tails are compared too; the drum note never gets a note-off.
    auto samples = Render(synth, 0.6);
    Send(synth, 0x90, 60, 0);
    Send(synth, 0x93, 67, 0);
    Append(samples, Render(synth, 0.6));
    return samples;
}

// Each call starts a fresh synthesizer, so nothing carries over between the two renderings a test
// compares.
std::vector<float> PlayPieceAfter(const Messages &messages) {
    auto synth = BuiltinSynth::StartOffline();
    if (!synth)
        return {};
    SendAll(*synth, messages);
    return PlayPiece(*synth);
}

// Bound on Difference for renderings that must match.
constexpr double kSame = 1e-6;
// Seconds rendered after the piece so its notes and effects can die down before anything is
// changed.
constexpr double kEffectTail = 3.0;
// A looser match that allows for the trace FluidSynth keeps of what it played before.
constexpr double kSameButTheTail = 1e-3;
// The least difference that counts as a real change in sound.
constexpr double kDifferent = 0.05;

struct ResetCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::ostream &operator<<(std::ostream &out, const ResetCase &c) {
    return out << c.name;
}

class ResetMessage : public testing::TestWithParam<ResetCase> {};

// Every kind of change a part can carry, on a melodic part and the drum part.
const Messages kEverythingChanged{{0xB0, 99, 1},
                                  {0xB0, 98, kCutoff},
                                  {0xB0, 6, 0},
                                  {0xB0, 98, kAttack},
                                  {0xB0, 6, 127},
                                  {0xB3, 99, 1},
                                  {0xB3, 98, kVibratoDepth},
                                  {0xB3, 6, 127},
                                  {0xB3, 98, kRelease},
                                  {0xB3, 6, 0},
                                  {0xB9, 99, 1},
                                  {0xB9, 98, kDecay},
                                  {0xB9, 6, 0},
                                  {0xB0, 0, 8},
                                  {0xB0, 32, 1},
                                  {0xC0, 5, 0},
                                  {0xC3, 40, 0},
                                  {0xC9, 25, 0},
                                  {0xB0, 7, 20},
                                  {0xB3, 1, 100},
                                  {0xB3, 10, 0},
                                  {0xB9, 91, 127},
                                  {0xE0, 0, 100},
                                  {0xB3, 101, 0},
                                  {0xB3, 100, 0},
                                  {0xB3, 6, 12},
                                  {0xE3, 0, 0}};

// FluidSynth's sound carries a trace of what it played before, in its
// effect units and voices, so both synthesizers play the same piece first and
// only one of them then has every part changed and reset.
TEST_P(ResetMessage, LeavesTheSynthAsIfFresh) {
    auto synth = BuiltinSynth::StartOffline();
    auto fresh = BuiltinSynth::StartOffline();
    // The test needs both synthesizers, so it stops here rather than comparing against nothing.
    ASSERT_TRUE(synth && fresh);
    for (BuiltinSynth *each : {synth.get(), fresh.get()}) {
        PlayPiece(*each);
        Render(*each, kEffectTail);
    }
    // kEverythingChanged leaves NRPNs selected on channels 1, 4 and 10 and RPN 0,0 (bend range)
    // selected on channel 4, so the reset under test has to clear the selections as well as the
    // values.
    SendAll(*synth, kEverythingChanged);
    // HandleSysEx must return true for each reset message in the list.
    EXPECT_TRUE(synth->HandleSysEx(GetParam().bytes));
    // Data entry means nothing until a parameter is chosen again.
    for (BuiltinSynth *each : {synth.get(), fresh.get()})
        SendAll(*each, {{0xB0, 6, 127}, {0xB3, 6, 127}, {0xB9, 6, 127}});
    // Both synthesizers then get the same program changes from PlayPiece, so any bank, part
    // setting or bend left over after the reset shows up as a difference above kSameButTheTail.
    EXPECT_LT(Difference(PlayPiece(*fresh), PlayPiece(*synth)), kSameButTheTail);
}

// Copies a fixed-size sysex array into the vector that ResetCase holds and HandleSysEx takes.
template <std::size_t N> std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, N> &m) {
    return {m.begin(), m.end()};
}

INSTANTIATE_TEST_SUITE_P(Resets, ResetMessage,
                         testing::Values(ResetCase{"GsReset", Bytes(sysex::kGsReset)},
                                         ResetCase{"GmSystemOn", Bytes(sysex::kGmSystemOn)},
                                         ResetCase{"Sc88Mode1", Bytes(sysex::Sc88ModeMessage(0))},
                                         ResetCase{"Sc88Mode2", Bytes(sysex::Sc88ModeMessage(1))}),
                         [](const auto &info) { return info.param.name; });

struct IgnoredCase {
    std::string name;
    Messages messages;
};

std::ostream &operator<<(std::ostream &out, const IgnoredCase &c) {
    return out << c.name;
}

class IgnoredInput : public testing::TestWithParam<IgnoredCase> {};

// Every case must leave the piece within kSame of a synthesizer that was sent nothing.
TEST_P(IgnoredInput, LeavesTheSoundAlone) {
    EXPECT_LT(Difference(PlayPieceAfter({}), PlayPieceAfter(GetParam().messages)), kSame);
}

// Each case has to change nothing. For example, data entry 200 must be neither clamped to 127 nor
// wrapped to 72 (200 minus 128), and after RPN 0,1 is chosen, the value 64 must go to that RPN
// rather than to the cutoff NRPN chosen earlier. CC38 alone must not set the NRPN, and the null
// parameter 127,127 must deselect it.
INSTANTIATE_TEST_SUITE_P(
    DataEntry, IgnoredInput,
    testing::Values(
        IgnoredCase{"WithoutAParameter", {{0xB0, 6, 0}, {0xB3, 6, 127}}},
        IgnoredCase{"ForAnUnknownParameter", {{0xB0, 99, 1}, {0xB0, 98, 0x7E}, {0xB0, 6, 0}}},
        IgnoredCase{"ForAnotherNrpnBank", {{0xB0, 99, 2}, {0xB0, 98, kCutoff}, {0xB0, 6, 0}}},
        IgnoredCase{
            "AfterTheNullParameter",
            {{0xB0, 99, 1}, {0xB0, 98, kCutoff}, {0xB0, 99, 127}, {0xB0, 98, 127}, {0xB0, 6, 0}}},
        IgnoredCase{
            "AfterAnRpnSelection",
            {{0xB0, 99, 1}, {0xB0, 98, kCutoff}, {0xB0, 101, 0}, {0xB0, 100, 1}, {0xB0, 6, 64}}},
        IgnoredCase{"AsItsLsb", {{0xB0, 99, 1}, {0xB0, 98, kCutoff}, {0xB0, 38, 0}}},
        IgnoredCase{"OutOfRange",
                    {{0xB0, 99, 1},
                     {0xB0, 98, kCutoff},
                     {0xB0, 6, 200},
                     {0xB0, 6, -1},
                     {0xC0, 128, 0},
                     {0xB0, 0, 128}}}),
    [](const auto &info) { return info.param.name; });

struct EquivalentCase {
    std::string name;
    Messages messages;
    Messages sameAs;
};

std::ostream &operator<<(std::ostream &out, const EquivalentCase &c) {
    return out << c.name;
}

class EquivalentInput : public testing::TestWithParam<EquivalentCase> {};

TEST_P(EquivalentInput, SoundsTheSame) {
    // Both renderings come from fresh synthesizers, so only the messages differ between them.
    const auto sound = PlayPieceAfter(GetParam().messages);
    const auto expected = PlayPieceAfter(GetParam().sameAs);
    EXPECT_LT(Difference(expected, sound), kSame);
    // Not merely two renderings of an unchanged part.
    EXPECT_GT(Difference(PlayPieceAfter({}), expected), kDifferent);
}

// A GS module acts on data 0E..72 and holds anything beyond at those ends,
// and its part parameters outlast a Reset All Controllers (FluidSynth
// clears a channel's generator offsets with its controllers).
INSTANTIATE_TEST_SUITE_P(
    PartParameters, EquivalentInput,
    testing::Values(
        EquivalentCase{"BelowTheGsRange",
                       {{0xB0, 99, 1}, {0xB0, 98, kCutoff}, {0xB0, 6, 0x00}},
                       {{0xB0, 99, 1}, {0xB0, 98, kCutoff}, {0xB0, 6, 0x0E}}},
        EquivalentCase{"AboveTheGsRange",
                       {{0xB0, 99, 1}, {0xB0, 98, kAttack}, {0xB0, 6, 0x7F}},
                       {{0xB0, 99, 1}, {0xB0, 98, kAttack}, {0xB0, 6, 0x72}}},
        EquivalentCase{"ThroughResetAllControllers",
                       {{0xB0, 99, 1}, {0xB0, 98, kCutoff}, {0xB0, 6, 0x20}, {0xB0, 121, 0}},
                       {{0xB0, 99, 1}, {0xB0, 98, kCutoff}, {0xB0, 6, 0x20}}}),
    [](const auto &info) { return info.param.name; });

// The layer over a FluidSynth of its own, still without a soundfont.
class GsPartLayerAlone : public testing::Test {
  protected:
    // Members are destroyed in reverse order, so the layer goes first, then the synth, then the
    // settings it was made from.
    std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings{
        new_fluid_settings(), delete_fluid_settings};
    std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> fluid{
        new_fluid_synth(settings.get()), delete_fluid_synth};
    // The layer gets the raw synth pointer and is told nothing of soundfonts until a test calls
    // SoundFontLoaded.
    GsPartLayer layer{fluid.get()};
};

TEST_F(GsPartLayerAlone, IgnoresChannelsAndValuesOutsideMidi) {
    // Marked as loaded although no soundfont is present, so the checks below run in the loaded
    // state.
    layer.SoundFontLoaded();
    // Channels 16 and -1 are outside 0..15, data 128, -5 and 1000 are outside 0..127, and 0xC0 on
    // channel 99 is also out of range; Intercept must return false for each of them.
    for (const auto &[kind, channel, data1, data2] :
         std::vector<std::array<int, 4>>{{0xB0, 16, 6, 0},
                                         {0xB0, -1, 6, 0},
                                         {0xB0, 0, 6, 128},
                                         {0xB0, 0, -5, 0},
                                         {0xC0, 0, 1000, 0},
                                         {0xC0, 99, 1, 0}})
        EXPECT_FALSE(layer.Intercept(kind, channel, data1, data2));
    EXPECT_TRUE(layer.Intercept(0xC0, 9, 25, 0)); // no drum set at all: nothing to select
    // AfterSysEx must return false for an empty message.
    EXPECT_FALSE(layer.AfterSysEx({}));
}

TEST_F(GsPartLayerAlone, KeepsWhatItWasToldBeforeTheSoundFontCame) {
    constexpr int kTr808 = 25;
    // Selects the TR-808 set on channel 10 while no soundfont exists; the checks below require the
    // layer to apply it once SoundFontLoaded is called.
    layer.Intercept(0xC0, 9, kTr808, 0);
    const auto synth = BuiltinSynth::StartOffline(); // only to learn which soundfont it plays
    ASSERT_TRUE(synth && synth->Banks().Holds(GsBanks::kDrumBank, kTr808))
        << "needs a soundfont with the TR-808 set";
    // Loads the built-in synthesizer's soundfont into this fixture's FluidSynth; the last argument
    // asks FluidSynth to reset presets on load.
    ASSERT_NE(fluid_synth_sfload(fluid.get(), synth->SoundFont().c_str(), 1), FLUID_FAILED);
    layer.SoundFontLoaded();
    int soundFont = 0, bank = 0, program = 0;
    // Channel 10 must now be on the drum bank at program 25, as requested before the load.
    ASSERT_EQ(fluid_synth_get_program(fluid.get(), 9, &soundFont, &bank, &program), FLUID_OK);
    EXPECT_EQ(bank, GsBanks::kDrumBank);
    EXPECT_EQ(program, kTr808);
}
} // namespace

namespace {
// One note of a bank and program, dry, on a synthesizer of its own.
std::vector<float> PlayTone(int channel, int variation, int program, int key = 60, int map = 0) {
    auto synth = BuiltinSynth::StartOffline();
    if (!synth)
        return {};
    // Reverb and chorus sends are set to 0 so only the dry tone is compared; CC0 selects the
    // variation and CC32 the map, then the program change and one note follow.
    SendAll(*synth, {{0xB0 | channel, 91, 0},
                     {0xB0 | channel, 93, 0},
                     {0xB0 | channel, 0, variation},
                     {0xB0 | channel, 32, map},
                     {0xC0 | channel, program, 0},
                     {0x90 | channel, key, kVelocity}});
    // 0.5 s from note-on, with no note-off.
    return Render(*synth, 0.5);
}

struct Tone {
    int variation;
    int program;
};

class Banks : public testing::Test {
  protected:
    // The synthesizer started here is used only to query its banks; each tone is played on a
    // synthesizer of its own.
    void SetUp() override {
        synth = BuiltinSynth::StartOffline();
        ASSERT_NE(synth, nullptr);
    }
    bool Holds(int bank, int program) const { return synth->Banks().Holds(bank, program); }
    // A variation of a General MIDI program that the soundfont holds.
    std::optional<Tone> HeldVariation() const {
        // Walks variations from 1 up to just below GsBanks::kCm64Pcm, program by program, and
        // returns the first pair held whose bank-0 program is held as well.
        for (int variation = 1; variation < GsBanks::kCm64Pcm; ++variation)
            for (int program = 0; program < 128; ++program)
                if (Holds(variation, program) && Holds(0, program))
                    return Tone{variation, program};
        return std::nullopt;
    }
    // One that it lacks, with nothing between it and its capital tone.
    std::optional<Tone> LackedVariation() const {
        // Searches only variations 1 to 7 for a program that bank 0 holds but that variation
        // lacks.
        for (int variation = 1; variation < 8; ++variation)
            for (int program = 0; program < 128; ++program)
                if (!Holds(variation, program) && Holds(0, program))
                    return Tone{variation, program};
        return std::nullopt;
    }

    std::unique_ptr<BuiltinSynth> synth;
};

TEST_F(Banks, AHeldVariationSoundsUnlikeItsCapitalTone) {
    const auto tone = HeldVariation();
    if (!tone)
        GTEST_SKIP() << synth->SoundFont() << " holds no variation";
    EXPECT_GT(
        Difference(PlayTone(0, 0, tone->program), PlayTone(0, tone->variation, tone->program)),
        kDifferent)
        << "variation " << tone->variation << " of program " << tone->program;
}

TEST_F(Banks, AMapBesideTheVariationKeepsIt) {
    const auto tone = HeldVariation();
    if (!tone)
        GTEST_SKIP() << synth->SoundFont() << " holds no variation";
    // CC32 values 1, 2 and 127 alongside the held variation must each sound within kSame of map 0.
    for (int map : {1, 2, 127})
        EXPECT_LT(Difference(PlayTone(0, tone->variation, tone->program),
                             PlayTone(0, tone->variation, tone->program, 60, map)),
                  kSame)
            << "map " << map;
}

TEST_F(Banks, ALackedVariationSoundsLikeItsCapitalTone) {
    const auto tone = LackedVariation();
    // Unlike the held case, a soundfont that holds every variation makes this test fail instead of
    // skipping.
    ASSERT_TRUE(tone) << synth->SoundFont() << " holds every variation";
    const auto capital = PlayTone(0, 0, tone->program);
    // The capital tone must be audible, or two silences would pass the match below.
    EXPECT_GT(sound::Rms(sound::Mono(capital)), 1e-3);
    EXPECT_LT(Difference(capital, PlayTone(0, tone->variation, tone->program)), kSame);
}

TEST_F(Banks, TheCm64BanksPlayTheNearestGeneralMidiTone) {
    constexpr int kStringSection = 48, kLaStrings = 48, kPcmStrings = 34;
    // Skips when the soundfont has these CM-64 tones itself, since then they need not match bank
    // 0.
    if (Holds(GsBanks::kCm64La, kLaStrings) || Holds(GsBanks::kCm64Pcm, kPcmStrings))
        GTEST_SKIP() << synth->SoundFont() << " has CM-64 banks of its own";
    // Bank 0 program 48 is the reference: LA program 48 and PCM program 34 must both sound within
    // kSame of it.
    const auto strings = PlayTone(0, 0, kStringSection);
    EXPECT_LT(Difference(strings, PlayTone(0, GsBanks::kCm64La, kLaStrings)), kSame);
    EXPECT_LT(Difference(strings, PlayTone(0, GsBanks::kCm64Pcm, kPcmStrings)), kSame);
}

TEST_F(Banks, Channel10PlaysDrums) {
    constexpr int kClosedHiHat = 42;
    // Same key and program 0 on both channels, so only the channel differs; the drum channel's
    // hi-hat must come out more than five times as bright as the piano's note.
    const auto drums = sound::Mono(PlayTone(9, 0, 0, kClosedHiHat));
    const auto piano = sound::Mono(PlayTone(0, 0, 0, kClosedHiHat));
    EXPECT_GT(sound::Brightness(drums), 5 * sound::Brightness(piano));
}

// "Use for rhythm part" heard both ways: channel 1 set to a drum map plays
// drums, channel 10 set to normal plays the instrument, whether the data set
// comes before the program or after it, and a GS Reset puts channel 10 back.
struct RhythmCase {
    std::string name;
    int channel;
    int rhythmPart;
    bool beforeProgram;
    bool resetAfter;
    bool drums; // what is heard
};

std::ostream &operator<<(std::ostream &out, const RhythmCase &c) {
    return out << c.name;
}

class RhythmPart : public testing::TestWithParam<RhythmCase> {};

std::vector<float> PlayAssigned(const RhythmCase &c, int key) {
    auto synth = BuiltinSynth::StartOffline();
    if (!synth)
        return {};
    // Offset 0x15 in the part's address block carries the rhythm-part value; the cases use 0 for
    // normal and 1 or 2 for a drum map.
    const auto assign = sysex::GsDataSet(sysex::GsPartAddress(c.channel, 0x15),
                                         static_cast<std::uint8_t>(c.rhythmPart));
    // The channel number is the low nibble of each status byte it is ORed into.
    const int status = c.channel;
    SendAll(*synth, {{0xB0 | status, 91, 0}, {0xB0 | status, 93, 0}});
    if (c.beforeProgram)
        synth->SendLong(assign);
    SendAll(*synth, {{0xB0 | status, 0, 0}, {0xC0 | status, 0, 0}});
    if (!c.beforeProgram)
        synth->SendLong(assign);
    // The sends are set to 0 again after the reset so the rendering stays as dry as PlayTone's
    // references.
    if (c.resetAfter) {
        synth->SendLong(sysex::kGsReset);
        SendAll(*synth, {{0xB0 | status, 91, 0}, {0xB0 | status, 93, 0}});
    }
    SendAll(*synth, {{0x90 | status, key, kVelocity}});
    return Render(*synth, 0.5);
}

TEST_P(RhythmPart, TheAssignmentDecidesWhetherThePartPlaysDrums) {
    const RhythmCase &c = GetParam();
    constexpr int kClosedHiHat = 42;
    const auto heard = PlayAssigned(c, kClosedHiHat);
    // Both references come from PlayTone at key 42: program 0 on the drum channel, and program 0
    // on channel 1.
    const auto drums = PlayTone(kDrumChannel, 0, 0, kClosedHiHat);
    const auto piano = PlayTone(0, 0, 0, kClosedHiHat);
    // The two references must differ, or matching one of them would prove nothing.
    ASSERT_GT(Difference(drums, piano), kDifferent);
    EXPECT_LT(Difference(heard, c.drums ? drums : piano), kSame);
}

// After a GS Reset, channel 10 is expected to play drums again even though it was set to normal,
// and channel 1 is expected to play piano again even though it was set to map 2.
INSTANTIATE_TEST_SUITE_P(
    Assignments, RhythmPart,
    testing::Values(RhythmCase{"ChannelOneToDrumMap2", 0, 2, true, false, true},
                    RhythmCase{"ChannelOneToDrumMap1AfterItsProgram", 0, 1, false, false, true},
                    RhythmCase{"DrumChannelToNormal", kDrumChannel, 0, true, false, false},
                    RhythmCase{"DrumChannelToNormalAfterItsProgram", kDrumChannel, 0, false, false,
                               false},
                    RhythmCase{"DrumChannelBackAfterAReset", kDrumChannel, 0, true, true, true},
                    RhythmCase{"ChannelOneBackAfterAReset", 0, 2, true, true, false}),
    [](const auto &info) { return info.param.name; });

TEST_F(Banks, DrumSetsFollowTheProgramAndFallBackToStandard) {
    constexpr int kSnare = 38;
    const auto standard = PlayTone(9, 0, 0, kSnare);
    int held = 0, lacked = 0;
    // Each listed program goes into held or lacked depending on whether the drum bank has it.
    // Later programs overwrite earlier ones, so each variable ends as the last such program in
    // list order, and 0 means none was found. For example, if only 8 and 25 are held and 127 is
    // lacked, held is 25 and lacked is 127.
    for (int program : {8, 16, 24, 25, 32, 40, 48, 56, 1, 127})
        (Holds(GsBanks::kDrumBank, program) ? held : lacked) = program;
    // Program 0 is not in the list, so lacked staying 0 means every listed set is held.
    ASSERT_NE(lacked, 0) << synth->SoundFont() << " holds every drum set";
    // A set the soundfont lacks must sound like Standard (program 0) within kSame.
    EXPECT_LT(Difference(standard, PlayTone(9, 0, lacked, kSnare)), kSame) << "set " << lacked;
    if (held == 0)
        GTEST_SKIP() << synth->SoundFont() << " holds no drum set but Standard";
    // A set the soundfont holds must differ from Standard by more than kDifferent.
    EXPECT_GT(Difference(standard, PlayTone(9, 0, held, kSnare)), kDifferent) << "set " << held;
}
} // namespace
