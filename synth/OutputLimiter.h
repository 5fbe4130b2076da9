#pragma once
// The last stage of the built-in synthesizer's output: a look-ahead peak
// limiter. Sixteen parts at full volume add up to more than the output can
// carry; rather than clip, the limiter turns the whole mix down just before a
// peak and lets it back up slowly, so that the parts keep their balance and
// nothing ever goes past the ceiling. Below the ceiling the sound passes
// unchanged, only later by the look-ahead.
//
// It runs on the audio output's realtime thread: no allocation, no lock.

#include <array>
#include <cstddef>

class OutputLimiter {
  public:
    // The loudest sample it lets out: 1 dB under full scale.
    static constexpr float kCeiling = 0.8912509f;
    // How far it looks ahead, and so how much it delays the sound: 1.5 ms at
    // 44.1 kHz, short enough to play along, long enough for a smooth turn-down.
    static constexpr std::size_t kLookAhead = 64;
    static constexpr double kReleaseSeconds = 0.1;

    explicit OutputLimiter(double sampleRate);

    // Limits `frames` frames of two channels in place.
    void Process(float *left, float *right, std::size_t frames);
    // The gain it applies now, 1 when it does nothing.
    float Gain() const { return smoothedGain_; }

  private:
    float Step(float left, float right, float &delayedLeft, float &delayedRight);
    float SlidingMinimum(float required);
    float Smooth(float held);

    float releaseCoefficient_;
    // The frames still to be let out, oldest at `position_`.
    std::array<float, kLookAhead> delayLeft_{};
    std::array<float, kLookAhead> delayRight_{};
    std::size_t position_ = 0;
    std::size_t frameCount_ = 0;
    // The smallest required gain over the look-ahead, kept as a queue of
    // (frame, gain) with rising gains, so that each frame costs a few steps.
    struct Candidate {
        std::size_t frame;
        float gain;
    };
    std::array<Candidate, kLookAhead> minimum_{};
    std::size_t minimumHead_ = 0;
    std::size_t minimumSize_ = 0;
    // The released gain, and the moving average over the look-ahead that
    // turns it into a smooth curve.
    float releasedGain_ = 1.0f;
    std::array<float, kLookAhead> averageWindow_{};
    double averageSum_ = double(kLookAhead);
    float smoothedGain_ = 1.0f;
};
