#pragma once
// A port that lives on a thread of its own, so that the window never waits
// for it: opening it, sending to it and closing it may each be held up by a
// sound server (a JACK server that is stopped, a soundfont that loads, an
// ALSA receiver that does not read), and none of that may reach the window.
//
// - It takes messages at once and passes them on in order; until the real
//   port is there it holds them back.
// - After a system exclusive message, nothing else leaves for the pause a
//   module needs to carry it out, unless the real port keeps that pause
//   itself (JACK, in frames).
// - It asks the real port from time to time whether it still reaches its
//   receiver. When it does not, it says so, drops what is sent meanwhile,
//   and tries to reach it again (recovering, or opening anew); once back it
//   says so, and the sender sends its whole set-up again.
// - Destroying it returns at once: the thread resets the real port, closes
//   it and ends by itself, owned by the BackgroundWork it was started on.

#include "midi/MidiPlatform.h"
#include "midi/ports/BackgroundWork.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BackgroundPort final : public MidiPort {
  public:
    // Runs on the port's thread. It should give up soon after `cancelled`
    // turns true; null means the port did not come up, and `problem` why.
    using Opener = std::function<std::unique_ptr<MidiPort>(const std::atomic<bool> &cancelled,
                                                          PortProblem &problem)>;

    struct Timing {
        std::chrono::milliseconds sysExPause;
        // How often the real port is asked whether it still reaches its receiver.
        std::chrono::milliseconds healthCheck;
        // How often a lost port that cannot recover is opened anew; zero for a
        // port that only recovers (the synthesizer keeps its loaded sounds).
        std::chrono::milliseconds reopen;
    };
    static Timing DefaultTiming();

    BackgroundPort(BackgroundWork &work, Opener opener, Timing timing = DefaultTiming());
    ~BackgroundPort() override;
    BackgroundPort(const BackgroundPort &) = delete;
    BackgroundPort &operator=(const BackgroundPort &) = delete;

    void SendShort(std::uint32_t message) override;
    void SendLong(std::span<const std::uint8_t> sysex) override;
    void Reset() override;
    // In order with the messages around them.
    void Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
              std::shared_ptr<PlaybackProgress> progress) override;
    void StopPlaying() override;
    void WhenSettled(std::function<void(bool opened)> handler) override;
    PortProblem Problem() const override;
    std::string ProblemDetail() const override;
    void WhenConnectionChanges(std::function<void(bool connected)> handler) override;

    // For tests: blocks until the port has come up or failed; true when up.
    bool WaitUntilSettled();
    // For tests: blocks until everything sent so far has reached the real
    // port (or been dropped), at most `limit`; true when it has.
    bool WaitUntilPassedOn(std::chrono::milliseconds limit);

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
