#pragma once
// Whether the audio output needs the synthesizer this period. Once nothing
// has been heard for a while (the last note and the reverb's tail have died)
// and no message has come since, the synthesizer has nothing more to say
// until the next message: the output plays silence without asking it, and an
// output that may wait in its callback waits there for the message, so that
// an open synthesizer costs next to nothing.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

class QuietOutput {
  public:
    // Below this, a sample counts as silence: 100 dB under full scale.
    static constexpr float kSilence = 1e-5f;
    // How long the output must have been silent before it stops rendering.
    static constexpr double kQuietSeconds = 0.5;

    explicit QuietOutput(double sampleRate)
        : quietLimit_(static_cast<std::size_t>(kQuietSeconds * sampleRate)) {}

    // Any thread, once a message has reached the synthesizer. A lock only
    // when the output waits for it, which the output does only when idle.
    void Wake() {
        woken_.store(true);
        if (waiting_.load()) {
            std::lock_guard lock(mutex_);
            wakeUp_.notify_one();
        }
    }
    // The output is about to stop: no wait may hold up its thread.
    void StopWaiting() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wakeUp_.notify_one();
    }
    void AllowWaiting() {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }

    // The rest on the output's thread. Before each period: whether to render it.
    bool ShouldRender() {
        if (woken_.exchange(false)) {
            idle_ = false;
            quietFrames_ = 0;
        }
        return !idle_;
    }
    // When ShouldRender said no, on an output that may wait in its callback:
    // waits for the next message, at most `limit`, so that the output still
    // plays a period now and then and shows it is alive.
    void WaitForMessage(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        waiting_.store(true);
        wakeUp_.wait_for(lock, limit, [this] { return woken_.load() || stopped_; });
        waiting_.store(false);
    }
    // After rendering a period: what came out.
    void Rendered(const float *left, const float *right, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i)
            if (Heard(left[i]) || Heard(right[i])) {
                quietFrames_ = 0;
                return;
            }
        quietFrames_ += frames;
        idle_ = quietFrames_ >= quietLimit_;
    }

  private:
    static bool Heard(float sample) { return !(sample < kSilence && sample > -kSilence); }

    // Sequentially consistent, both: a message that finds the output not yet
    // waiting is seen by the output before it waits.
    std::atomic<bool> woken_{true};
    std::atomic<bool> waiting_{false};
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool stopped_ = false;
    bool idle_ = false;
    std::size_t quietFrames_ = 0;
    std::size_t quietLimit_;
};
