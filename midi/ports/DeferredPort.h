#pragma once
// A port that comes up in the background. It takes messages at once and
// holds them back, in order, until the real port is there; then it hands
// them over through the real port's own sends and steps aside.

#include "midi/MidiPlatform.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

class DeferredPort final : public MidiPort {
  public:
    // Runs on a thread of its own. It should give up soon after `cancelled`
    // turns true; null means the port did not come up.
    using Opener = std::function<std::unique_ptr<MidiPort>(const std::atomic<bool> &cancelled)>;

    explicit DeferredPort(Opener opener);
    // Tells the opener to give up and waits for it, so closing while the
    // port is still coming up neither hangs for long nor leaves a thread.
    ~DeferredPort() override;
    DeferredPort(const DeferredPort &) = delete;
    DeferredPort &operator=(const DeferredPort &) = delete;

    void SendShort(std::uint32_t message) override;
    void SendLong(std::span<const std::uint8_t> sysex) override;
    void Reset() override;
    void WhenSettled(std::function<void(bool opened)> handler) override;

    // Blocks until the opener has finished and the handler has been told;
    // true when the port came up.
    bool WaitUntilSettled();

  private:
    struct ResetRequest {};
    using Held = std::variant<std::uint32_t, std::vector<std::uint8_t>, ResetRequest>;
    enum class State { Opening, Open, Failed };

    void Run(const Opener &opener);
    // Hands one message to the real port, or holds it while there is none yet.
    void Pass(Held message);
    static void Deliver(MidiPort &port, const Held &message);

    std::mutex mutex_;
    std::condition_variable settledSignal_;
    State state_ = State::Opening;
    bool finished_ = false;
    std::unique_ptr<MidiPort> port_;
    std::vector<Held> held_;
    std::function<void(bool)> settledHandler_;
    std::atomic<bool> cancelled_{false};
    std::thread opener_;
};
