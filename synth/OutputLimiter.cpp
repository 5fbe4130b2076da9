#include "synth/OutputLimiter.h"

#include <algorithm>
#include <cmath>

// Why the output never passes the ceiling: the gain that a frame leaves with
// is the average of the last kLookAhead released gains, and each of those is
// at most the minimum of the required gains over a window that holds that
// frame. So every term of the average, and the average, is at most what the
// frame itself requires.

OutputLimiter::OutputLimiter(double sampleRate)
    : releaseCoefficient_(static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * sampleRate)))) {
    averageWindow_.fill(1.0f);
}

void OutputLimiter::Process(float *left, float *right, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        float outLeft = 0, outRight = 0;
        const float gain = Step(left[i], right[i], outLeft, outRight);
        // Rounding must not let a frame through above the ceiling either.
        left[i] = std::clamp(outLeft * gain, -kCeiling, kCeiling);
        right[i] = std::clamp(outRight * gain, -kCeiling, kCeiling);
    }
}

float OutputLimiter::Step(float left, float right, float &delayedLeft, float &delayedRight) {
    const float peak = std::max(std::fabs(left), std::fabs(right));
    // Not a number or infinite: let nothing of it through.
    const float required = !std::isfinite(peak) ? 0.0f : peak > kCeiling ? kCeiling / peak : 1.0f;
    if (!std::isfinite(peak))
        left = right = 0;
    const float held = SlidingMinimum(required);
    const float gain = Smooth(held);
    // The frame that entered kLookAhead - 1 frames ago leaves now.
    delayLeft_[position_] = left;
    delayRight_[position_] = right;
    const std::size_t oldest = (position_ + 1) % kLookAhead;
    delayedLeft = delayLeft_[oldest];
    delayedRight = delayRight_[oldest];
    position_ = oldest;
    ++frameCount_;
    return gain;
}

float OutputLimiter::SlidingMinimum(float required) {
    const std::size_t frame = frameCount_;
    // Drop what has left the window, then every candidate no smaller than
    // the new one: it can never be the minimum again.
    while (minimumSize_ > 0 && frame - minimum_[minimumHead_].frame >= kLookAhead) {
        minimumHead_ = (minimumHead_ + 1) % kLookAhead;
        --minimumSize_;
    }
    while (minimumSize_ > 0 &&
           minimum_[(minimumHead_ + minimumSize_ - 1) % kLookAhead].gain >= required)
        --minimumSize_;
    minimum_[(minimumHead_ + minimumSize_) % kLookAhead] = Candidate{frame, required};
    ++minimumSize_;
    return minimum_[minimumHead_].gain;
}

float OutputLimiter::Smooth(float held) {
    // Down at once, back up with the release time.
    releasedGain_ = std::min(held, 1.0f - (1.0f - releasedGain_) * releaseCoefficient_);
    const std::size_t slot = frameCount_ % kLookAhead;
    averageSum_ += double(releasedGain_) - double(averageWindow_[slot]);
    averageWindow_[slot] = releasedGain_;
    // A running sum drifts by rounding: once a window it is added up afresh.
    if (slot == kLookAhead - 1) {
        averageSum_ = 0;
        for (float term : averageWindow_)
            averageSum_ += double(term);
    }
    smoothedGain_ = std::min(static_cast<float>(averageSum_ / double(kLookAhead)), 1.0f);
    return smoothedGain_;
}
