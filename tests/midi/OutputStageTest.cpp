// The built-in synthesizer's last stages: the limiter that keeps the mix
// under full scale, the silence that lets the output rest, and the curves of
// the envelope offsets.

#include "synth/GsPartLayer.h"
#include "synth/OutputLimiter.h"
#include "synth/QuietOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {
// The one rate used by the limiter, QuietOutput and Sine, so that periods and times agree with one
// another.
constexpr double kRate = 44100.0;

// A named test signal whose sample depends only on the absolute frame index, so it continues
// smoothly from one period into the next.
struct Signal {
    std::string name;
    std::function<float(std::size_t frame)> sample;
};

std::ostream &operator<<(std::ostream &out, const Signal &signal) {
    return out << signal.name;
}

// A sine of the given amplitude and frequency, with its phase taken from the frame index at kRate.
float Sine(std::size_t frame, double amplitude, double hz) {
    return float(amplitude * std::sin(2 * std::numbers::pi * hz * double(frame) / kRate));
}

class LoudSignal : public testing::TestWithParam<Signal> {};

// Twenty periods of 512 frames pass through one limiter, so its gain and look-ahead state carry
// across calls; the loudest output sample on either channel must stay at or under kCeiling.
TEST_P(LoudSignal, NeverLeavesTheLimiterAboveTheCeiling) {
    OutputLimiter limiter(kRate);
    constexpr std::size_t kPeriod = 512;
    std::vector<float> left(kPeriod), right(kPeriod);
    double loudest = 0;
    for (std::size_t start = 0; start < 20 * kPeriod; start += kPeriod) {
        for (std::size_t i = 0; i < kPeriod; ++i)
            left[i] = right[i] = GetParam().sample(start + i);
        limiter.Process(left.data(), right.data(), kPeriod);
        for (std::size_t i = 0; i < kPeriod; ++i)
            loudest = std::max({loudest, double(std::fabs(left[i])), double(std::fabs(right[i]))});
    }
    EXPECT_LE(loudest, OutputLimiter::kCeiling);
    EXPECT_FALSE(std::isnan(loudest));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, LoudSignal,
    testing::Values(
        Signal{"SineFourTimesFullScale", [](std::size_t f) { return Sine(f, 4.0, 440); }},
        Signal{"SquareAtFullScale", [](std::size_t f) { return (f / 50) % 2 ? 1.0f : -1.0f; }},
        Signal{"OneSpikeInSilence", [](std::size_t f) { return f == 3000 ? 8.0f : 0.0f; }},
        Signal{"SpikesCloserThanTheLookAhead",
               [](std::size_t f) { return f % 37 == 0 ? 5.0f : 0.1f; }},
        Signal{"NoiseTwiceFullScale",
               [](std::size_t f) {
                   // Each frame seeds its own generator from its index, so the noise is the same
                   // on every run and any frame can be computed on its own.
                   std::minstd_rand random(static_cast<unsigned>(f));
                   return std::uniform_real_distribution<float>(-2.0f, 2.0f)(random);
               }},
        Signal{"NotANumber",
               [](std::size_t f) {
                   // A NaN every 1000 frames, set in a steady 0.5 signal.
                   return f % 1000 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f;
               }}),
    [](const auto &info) { return info.param.name; });

// Under the ceiling the sound passes as it is, only later by the look-ahead:
// the limiter keeps the level relation of the parts as FluidSynth made it.
TEST(OutputLimiter, PassesAQuietSignalUnchangedAndLetsALoudOneBackUp) {
    OutputLimiter limiter(kRate);
    const std::size_t frames = std::size_t(kRate);
    std::vector<float> left(frames), right(frames), original(frames);
    for (std::size_t f = 0; f < frames; ++f)
        original[f] = left[f] = right[f] = Sine(f, 0.5, 440);
    limiter.Process(left.data(), right.data(), frames);
    // Below the ceiling the output is the input delayed by kLookAhead - 1 frames, compared exactly
    // on every 97th frame.
    const std::size_t delay = OutputLimiter::kLookAhead - 1;
    for (std::size_t f = delay; f < frames; f += 97)
        ASSERT_EQ(left[f], original[f - delay]) << f;

    // The gain is lowest when the peak leaves, after the look-ahead.
    std::vector<float> spike(OutputLimiter::kLookAhead, 0.0f), spikeRight(spike);
    // A spike of 4 on the first frame of a block that is kLookAhead long leaves on that block's
    // last frame, scaled down to the ceiling, with the gain then at kCeiling / 4.
    spike[0] = spikeRight[0] = 4.0f;
    limiter.Process(spike.data(), spikeRight.data(), spike.size());
    EXPECT_NEAR(spike.back(), OutputLimiter::kCeiling, 0.001f) << "the peak itself leaves at the ceiling";
    EXPECT_NEAR(limiter.Gain(), OutputLimiter::kCeiling / 4.0f, 0.001f);
    // Half a second of 0.1 after the spike must let the gain recover to above 0.99.
    std::vector<float> quiet(std::size_t(kRate * 0.5), 0.1f), other(quiet);
    limiter.Process(quiet.data(), other.data(), quiet.size());
    EXPECT_GT(limiter.Gain(), 0.99f) << "half a second after the peak";
}

// Periods are 441 frames, 10 ms at this rate, so 50 periods make the half second of silence that
// allows rest.
TEST(QuietOutput, RestsAfterHalfASecondOfSilenceAndWakesOnTheNextMessage) {
    QuietOutput quiet(kRate);
    constexpr std::size_t kPeriod = 441;
    std::vector<float> silence(kPeriod, 0.0f), tail(kPeriod, 2e-6f), sound(kPeriod, 0.1f);
    ASSERT_TRUE(quiet.ShouldRender());
    quiet.Rendered(sound.data(), sound.data(), kPeriod);
    // A reverb tail under -100 dBFS counts as silence.
    for (int period = 0; period < 49; ++period) {
        ASSERT_TRUE(quiet.ShouldRender()) << period;
        quiet.Rendered(tail.data(), silence.data(), kPeriod);
    }
    ASSERT_TRUE(quiet.ShouldRender());
    // This 50th quiet period completes half a second, so from here ShouldRender stays false until
    // Wake.
    quiet.Rendered(silence.data(), silence.data(), kPeriod);
    EXPECT_FALSE(quiet.ShouldRender()) << "after 0.5 s of silence";
    EXPECT_FALSE(quiet.ShouldRender());
    // After Wake, one silent period does not stop rendering, so a message restarts the half-second
    // count.
    quiet.Wake();
    EXPECT_TRUE(quiet.ShouldRender()) << "the next period after a message";
    quiet.Rendered(silence.data(), silence.data(), kPeriod);
    EXPECT_TRUE(quiet.ShouldRender()) << "a message gives the sound another half second";
}

// field selects an entry of kGsPartParameters, ownSeconds is the tone's own envelope time, steps
// is the GS offset from -50 to 50, and expectedSeconds is the shaped time.
struct CurveCase {
    std::string name;
    ValueField field;
    double ownSeconds;
    int steps;
    double expectedSeconds;
};

std::ostream &operator<<(std::ostream &out, const CurveCase &c) {
    return out << c.name;
}

class EnvelopeCurve : public testing::TestWithParam<CurveCase> {};

TEST_P(EnvelopeCurve, MovesTheTonesOwnTime) {
    const CurveCase &c = GetParam();
    const GsPartParameter *parameter = nullptr;
    // If several entries match, the last one wins; if none matches, the pointer stays null and the
    // assert below stops the test.
    for (const GsPartParameter &p : kGsPartParameters)
        if (p.field == c.field)
            parameter = &p;
    ASSERT_NE(parameter, nullptr);
    // The own time becomes timecents, 1200·log2(s), so 0.001 s is about -11959; the shaped result
    // is turned back into seconds with exp2(x/1200) and must be within 1%.
    const float own = float(1200.0 * std::log2(c.ownSeconds));
    const double shaped = std::exp2(ShapedEnvelopeTime(*parameter, own, c.steps) / 1200.0);
    EXPECT_NEAR(shaped, c.expectedSeconds, c.expectedSeconds * 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, EnvelopeCurve,
    testing::Values(
        CurveCase{"AttackUpOnAnInstantToneReachesTheFloor", &TChannelData::Attack, 0.001, 50, 0.5},
        CurveCase{"AttackFloorHalvesEveryEightSteps", &TChannelData::Attack, 0.001, 42, 0.25},
        CurveCase{"AttackUpOnASlowToneIsFourTimes", &TChannelData::Attack, 0.2, 50, 0.8},
        CurveCase{"AttackDown", &TChannelData::Attack, 0.2, -50, 0.2 / 76.109},
        CurveCase{"DecayDownStopsAtTheShortest", &TChannelData::Decay, 0.01, -50, 1.0 / 1024},
        CurveCase{"DecayUp", &TChannelData::Decay, 1.0, 50, 17.959},
        CurveCase{"ReleaseUpOnAShortToneReachesTheFloor", &TChannelData::Release, 0.1, 50, 1.0},
        CurveCase{"ReleaseUpIsCapped", &TChannelData::Release, 2.0, 50, 6.0},
        CurveCase{"ReleaseUpKeepsALongerOwnTime", &TChannelData::Release, 10.0, 50, 10.0},
        CurveCase{"ReleaseUpBelowTheCap", &TChannelData::Release, 0.5, 50, 2.828},
        CurveCase{"NothingAtTheNeutralValue", &TChannelData::Release, 0.5, 0, 0.5},
        CurveCase{"NoTimePastFluidSynthsLongest", &TChannelData::Decay, 60.0, 50, 101.594}),
    [](const auto &info) { return info.param.name; });

// 0x40 maps to 0 and the span 0x0E to 0x72 maps to -50 to 50; data below or above that span is
// held at -50 or 50.
TEST(GsSteps, HoldsDataBeyondTheGsRangeAtItsEnds) {
    EXPECT_EQ(GsSteps(0x00), -50);
    EXPECT_EQ(GsSteps(0x0E), -50);
    EXPECT_EQ(GsSteps(0x40), 0);
    EXPECT_EQ(GsSteps(0x72), 50);
    EXPECT_EQ(GsSteps(0x7F), 50);
}
} // namespace
