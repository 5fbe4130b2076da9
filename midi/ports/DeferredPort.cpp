/*
 * Starts a thread that runs the opener while the caller's sends are taken under one mutex: while
 * opening they are held in order, once open they go straight to the real port, and after a failure
 * they are dropped. When the opener returns, Run hands the held messages to the new port under
 * that same lock, records the outcome, tells the settled handler outside the lock, and only then
 * marks the port finished. The destructor sets cancelled and joins, so the thread never outlives
 * the object.
 */
#include "midi/ports/DeferredPort.h"

DeferredPort::DeferredPort(Opener opener) {
    // opener_ is declared after every member Run touches, so all of them exist before the thread
    // can use this.
    opener_ = std::thread([this, opener = std::move(opener)] { Run(opener); });
}

DeferredPort::~DeferredPort() {
    cancelled_ = true;
    // join waits even for an opener that ignores cancelled.
    opener_.join();
}

void DeferredPort::Run(const Opener &opener) {
    std::unique_ptr<MidiPort> port = opener(cancelled_);
    std::function<void(bool)> handler;
    bool opened = false;
    {
        std::lock_guard lock(mutex_);
        // Under the lock, so that nothing sent meanwhile can overtake what
        // was held back.
        if (port) {
            for (const Held &message : held_)
                Deliver(*port, message);
            port_ = std::move(port);
        }
        held_.clear();
        // A null port leaves port_ empty, so the state becomes Failed and the held messages are
        // simply cleared.
        state_ = port_ ? State::Open : State::Failed;
        opened = state_ == State::Open;
        handler = std::move(settledHandler_);
    }
    // Whoever closed the port while it came up has stopped listening.
    if (handler && !cancelled_)
        handler(opened);
    {
        // finished_ is set only after the handler has run, so WaitUntilSettled returns once the
        // handler has been told.
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    settledSignal_.notify_all();
}

void DeferredPort::WhenSettled(std::function<void(bool opened)> handler) {
    bool opened = false;
    {
        std::lock_guard lock(mutex_);
        // Only the last handler given while opening is kept; an earlier one is replaced.
        if (state_ == State::Opening) {
            settledHandler_ = std::move(handler);
            return;
        }
        opened = state_ == State::Open;
    }
    // Called outside the lock, so a handler that sends to this port does not lock mutex_ twice.
    handler(opened);
}

bool DeferredPort::WaitUntilSettled() {
    std::unique_lock lock(mutex_);
    settledSignal_.wait(lock, [this] { return finished_; });
    return state_ == State::Open;
}

void DeferredPort::SendShort(std::uint32_t message) {
    Pass(message);
}

void DeferredPort::SendLong(std::span<const std::uint8_t> sysex) {
    Pass(std::vector<std::uint8_t>(sysex.begin(), sysex.end()));
}

void DeferredPort::Reset() {
    Pass(ResetRequest{});
}

void DeferredPort::Pass(Held message) {
    std::lock_guard lock(mutex_);
    switch (state_) {
    case State::Opening:
        held_.push_back(std::move(message));
        break;
    case State::Open:
        // Delivered under the lock, so sends from several threads reach the port in the order they
        // took the lock.
        Deliver(*port_, message);
        break;
    case State::Failed:
        break;
    }
}

void DeferredPort::Deliver(MidiPort &port, const Held &message) {
    if (const auto *shortMessage = std::get_if<std::uint32_t>(&message))
        port.SendShort(*shortMessage);
    else if (const auto *sysex = std::get_if<std::vector<std::uint8_t>>(&message))
        port.SendLong(*sysex);
    else
        port.Reset();
}
