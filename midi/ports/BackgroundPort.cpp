/*
 * Wraps a MIDI port so that opening it, sending to it and closing it all happen on one worker
 * thread, while callers only queue requests. The constructor starts Shared::Run through
 * BackgroundWork; Run opens the port with the opener, settles the outcome and tells the settled
 * handler, then takes queued messages one at a time and delivers them. A periodic health check
 * moves the state between Open and Lost, and while the state is Lost or Failed both the queue and
 * new messages are dropped. Shared is held by the owner and by the thread, so the real port can
 * close on the thread after the owner has gone.
 */
#include "midi/ports/BackgroundPort.h"

#include "midi/SystemMessages.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct ResetRequest {};
// The shared pointers keep the schedule and the progress alive while the request waits in the
// queue.
struct PlayRequest {
    std::shared_ptr<const Schedule> schedule;
    std::int64_t fromNanoseconds = 0;
    std::shared_ptr<PlaybackProgress> progress;
};
struct StopRequest {};
using Held = std::variant<std::uint32_t, std::vector<std::uint8_t>, ResetRequest, PlayRequest,
                          StopRequest>;

// Opening lasts until the opener returns; nothing leaves Failed, while Open and Lost alternate as
// the health check finds the receiver gone or back.
enum class State { Opening, Open, Lost, Failed };

// Whatever is not a short message, system exclusive, play or stop request is a ResetRequest, the
// only alternative left.
void Deliver(MidiPort &port, const Held &message) {
    if (const auto *shortMessage = std::get_if<std::uint32_t>(&message))
        port.SendShort(*shortMessage);
    else if (const auto *sysex = std::get_if<std::vector<std::uint8_t>>(&message))
        port.SendLong(*sysex);
    else if (const auto *play = std::get_if<PlayRequest>(&message))
        port.Play(play->schedule, play->fromNanoseconds, play->progress);
    else if (std::holds_alternative<StopRequest>(message))
        port.StopPlaying();
    else
        port.Reset();
}

// A song that is never handed to the port has finished as far as its
// listener can tell.
void Dropped(const Held &message) {
    // Marking it finished lets whoever shows progress stop, as if the song had played to its end.
    if (const auto *play = std::get_if<PlayRequest>(&message); play && play->progress)
        play->progress->finished = true;
}

void DropAll(std::deque<Held> &queue) {
    for (const Held &message : queue)
        Dropped(message);
    queue.clear();
}

// Only a system exclusive message can hold back what follows; short messages and requests never
// do.
bool PausesAfter(const Held &message) {
    const auto *bytes = std::get_if<std::vector<std::uint8_t>>(&message);
    return bytes && sysex::PausesAfter(*bytes);
}
} // namespace

// The first value is the pause after a system exclusive message, the 50 ms the reset messages
// need.
BackgroundPort::Timing BackgroundPort::DefaultTiming() {
    return {std::chrono::milliseconds(sysex::kPauseMs), 250ms, 500ms};
}

// Everything the owner and the port's thread both touch, kept in one shared object so that it
// outlives whichever of them ends first.
struct BackgroundPort::Shared {
    Shared(Opener opener, Timing timing) : opener(std::move(opener)), timing(timing) {}

    void Run();
    void Close();
    void Pass(Held message);

    // The port's thread.
    std::unique_ptr<MidiPort> OpenGuarded(PortProblem &problem, std::string &detail);
    void Settle(bool opened, PortProblem problem, std::string detail);
    void PassOnUntilClosed(std::unique_ptr<MidiPort> &port);
    bool Due(Clock::time_point holdUntil) const;
    void PassOne(MidiPort *port, const Held &message, Clock::time_point &holdUntil);
    void KeepInReach(std::unique_ptr<MidiPort> &port, Clock::time_point &nextReopen);
    void MarkLost();
    void MarkBack();
    void TellConnection(bool connected);

    const Opener opener;
    const Timing timing;
    // It is written under the mutex, so a thread that has just checked its wait condition cannot
    // miss it, but it is read without the mutex as well.
    std::atomic<bool> closing{false};

    mutable std::mutex mutex;
    std::condition_variable wake;    // the port's thread: a message or closing
    std::condition_variable changed; // tests: settled, passed on
    State state = State::Opening;
    bool settled = false;
    bool settledTold = false; // and whoever asked has been told
    PortProblem problem = PortProblem::None;
    std::string detail;
    std::deque<Held> queue;
    bool passing = false; // a message is on its way outside the lock

    // Handlers run with this held and the port's owner clears them under it,
    // so none runs once the owner has let go of the port.
    std::mutex handlerMutex;
    std::function<void(bool)> settledHandler;
    std::function<void(bool)> connectionHandler;
};

// The run task holds a strong reference so Shared lives as long as the thread; the close task
// holds only a weak one and does nothing once both have let go.
BackgroundPort::BackgroundPort(BackgroundWork &work, Opener opener, Timing timing)
    : shared_(std::make_shared<Shared>(std::move(opener), timing)) {
    work.Start([shared = shared_] { shared->Run(); },
               [weak = std::weak_ptr<Shared>(shared_)] {
                   if (auto shared = weak.lock())
                       shared->Close();
               });
}

// Clearing the handlers under handlerMutex waits for any handler that is running and keeps later
// ones from running; Close then lets the thread empty its queue and return.
BackgroundPort::~BackgroundPort() {
    {
        std::lock_guard lock(shared_->handlerMutex);
        shared_->settledHandler = nullptr;
        shared_->connectionHandler = nullptr;
    }
    shared_->Close();
}

void BackgroundPort::Shared::Close() {
    {
        std::lock_guard lock(mutex);
        closing = true;
    }
    wake.notify_all();
}

void BackgroundPort::SendShort(std::uint32_t message) {
    shared_->Pass(message);
}

void BackgroundPort::SendLong(std::span<const std::uint8_t> sysex) {
    // The bytes are copied because the caller's buffer may be gone by the time the thread sends
    // them.
    shared_->Pass(std::vector<std::uint8_t>(sysex.begin(), sysex.end()));
}

void BackgroundPort::Reset() {
    shared_->Pass(ResetRequest{});
}

void BackgroundPort::Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
                          std::shared_ptr<PlaybackProgress> progress) {
    shared_->Pass(PlayRequest{std::move(schedule), fromNanoseconds, std::move(progress)});
}

void BackgroundPort::StopPlaying() {
    shared_->Pass(StopRequest{});
}

void BackgroundPort::Shared::Pass(Held message) {
    {
        std::lock_guard lock(mutex);
        // A lost port's receiver gets the whole set-up again once it is back;
        // notes played meanwhile would only sound late.
        if (state == State::Lost || state == State::Failed) {
            Dropped(message);
            return;
        }
        queue.push_back(std::move(message));
    }
    // Notifying after the lock is released keeps the woken thread from blocking on the mutex at
    // once.
    wake.notify_one();
}

// handlerMutex is taken before mutex, and Settle sets settled before it takes handlerMutex, so a
// handler is either stored in time for Settle to call it or called here, exactly once.
void BackgroundPort::WhenSettled(std::function<void(bool opened)> handler) {
    std::lock_guard handlerLock(shared_->handlerMutex);
    bool opened = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->settled) {
            shared_->settledHandler = std::move(handler);
            return;
        }
        // A port that has opened and since been lost still counts as opened.
        opened = shared_->state != State::Failed;
    }
    handler(opened);
}

void BackgroundPort::WhenConnectionChanges(std::function<void(bool connected)> handler) {
    std::lock_guard lock(shared_->handlerMutex);
    shared_->connectionHandler = std::move(handler);
}

PortProblem BackgroundPort::Problem() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->problem;
}

std::string BackgroundPort::ProblemDetail() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->detail;
}

bool BackgroundPort::WaitUntilSettled() {
    std::unique_lock lock(shared_->mutex);
    // It waits for settledTold rather than settled, so it returns only after the settled handler
    // has run.
    shared_->changed.wait(lock, [this] { return shared_->settledTold; });
    return shared_->state != State::Failed;
}

bool BackgroundPort::WaitUntilPassedOn(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    // True once the port has settled, the queue is empty and no message is in delivery; false if
    // the limit passes first. A lost or failed port has emptied its queue, so it counts as passed
    // on too.
    return shared_->changed.wait_for(lock, limit, [this] {
        return shared_->settled && shared_->queue.empty() && !shared_->passing;
    });
}

void BackgroundPort::Shared::Run() {
    PortProblem openProblem = PortProblem::None;
    std::string openDetail;
    std::unique_ptr<MidiPort> port = OpenGuarded(openProblem, openDetail);
    Settle(port != nullptr, openProblem, std::move(openDetail));
    // A port that did not open ends the thread at once.
    if (port)
        PassOnUntilClosed(port);
    // The real port closes here, on this thread, however long it takes.
}

// An opener that throws (out of memory loading a soundfont, say) fails like
// one that returns null; the window shows what it said.
std::unique_ptr<MidiPort> BackgroundPort::Shared::OpenGuarded(PortProblem &openProblem,
                                                              std::string &openDetail) {
    try {
        // The opener gets closing so that it can give up early; a null result with no reason
        // becomes CannotOpen.
        auto port = opener(closing, openProblem);
        if (!port && openProblem == PortProblem::None)
            openProblem = PortProblem::CannotOpen;
        return port;
    } catch (const std::exception &error) {
        openDetail = error.what();
    } catch (...) {
        openDetail = "unknown error";
    }
    // Only reached from a catch; a thrown error always counts as an internal error.
    openProblem = PortProblem::InternalError;
    return nullptr;
}

void BackgroundPort::Shared::Settle(bool opened, PortProblem openProblem, std::string openDetail) {
    {
        std::lock_guard lock(mutex);
        state = opened ? State::Open : State::Failed;
        problem = opened ? PortProblem::None : openProblem;
        detail = std::move(openDetail);
        settled = true;
        if (!opened)
            DropAll(queue);
    }
    {
        std::lock_guard handlerLock(handlerMutex);
        // std::exchange takes the handler out, so it runs at most once, and not at all once the
        // owner is closing.
        if (auto handler = std::exchange(settledHandler, nullptr); handler && !closing)
            handler(opened);
    }
    {
        std::lock_guard lock(mutex);
        settledTold = true;
    }
    changed.notify_all();
}

void BackgroundPort::Shared::PassOnUntilClosed(std::unique_ptr<MidiPort> &port) {
    // holdUntil starts at now so that the first message leaves at once, and nextReopen does so
    // that the first reopen needs no wait.
    Clock::time_point holdUntil = Clock::now();
    Clock::time_point nextCheck = holdUntil + timing.healthCheck;
    Clock::time_point nextReopen = holdUntil;
    for (;;) {
        Held message;
        bool haveMessage = false;
        {
            std::unique_lock lock(mutex);
            // With an empty queue only the health check or a notify wakes the thread; otherwise
            // the end of a pause wakes it as well.
            const auto wakeAt = queue.empty() ? nextCheck : std::min(nextCheck, holdUntil);
            wake.wait_until(lock, wakeAt, [&] { return Due(holdUntil) || (closing && queue.empty()); });
            // Closing waits until the queue is empty, so everything passed before Close is still
            // delivered, pauses included.
            if (closing && queue.empty())
                return;
            if (Due(holdUntil)) {
                message = std::move(queue.front());
                queue.pop_front();
                // passing stays true until PassOne finishes, so WaitUntilPassedOn cannot see an
                // empty queue while a message is still on its way.
                passing = haveMessage = true;
            }
        }
        // Delivery runs without the mutex, so a slow port never blocks callers of Pass.
        if (haveMessage)
            PassOne(port.get(), message, holdUntil);
        if (!closing && Clock::now() >= nextCheck) {
            KeepInReach(port, nextReopen);
            nextCheck = Clock::now() + timing.healthCheck;
        }
    }
}

bool BackgroundPort::Shared::Due(Clock::time_point holdUntil) const {
    return !queue.empty() && Clock::now() >= holdUntil;
}

void BackgroundPort::Shared::PassOne(MidiPort *port, const Held &message,
                                     Clock::time_point &holdUntil) {
    bool failed = false;
    try {
        if (port) {
            Deliver(*port, message);
            // The hold covers every later message of any kind: after GM System On is sent at t,
            // nothing else leaves before t plus the pause. A port that keeps the pause itself is
            // not held a second time.
            if (PausesAfter(message) && !port->KeepsSysExPause())
                holdUntil = Clock::now() + timing.sysExPause;
        }
    } catch (...) {
        failed = true; // a port that throws has lost its receiver
    }
    {
        std::lock_guard lock(mutex);
        passing = false;
    }
    changed.notify_all();
    // MarkLost is called only after the mutex has been released, since it takes the mutex itself.
    if (failed)
        MarkLost();
}

// A lost port first tries to recover on its own; one that cannot is opened
// anew now and then, until its server and receiver are back.
void BackgroundPort::Shared::KeepInReach(std::unique_ptr<MidiPort> &port,
                                         Clock::time_point &nextReopen) {
    try {
        bool lost = false;
        {
            std::lock_guard lock(mutex);
            lost = state == State::Lost;
        }
        if (!lost) {
            // When the state is not Lost the port is never null, since it is reset only on the
            // lost path and MarkBack follows only a port that exists.
            if (port->Alive())
                return;
            MarkLost();
        }
        // By here the state is always Lost; the port may be null after a failed reopen, so Recover
        // is tried only on one that exists.
        if (port && port->Recover()) {
            MarkBack();
            return;
        }
        // A reopen interval of zero turns reopening off; otherwise attempts are at least that far
        // apart, so a 500 ms interval with checks every 250 ms reopens on every second check.
        if (timing.reopen == std::chrono::milliseconds::zero() || Clock::now() < nextReopen)
            return;
        nextReopen = Clock::now() + timing.reopen;
        // The old port is closed before the new one is opened.
        port.reset();
        PortProblem ignoredProblem = PortProblem::None;
        std::string ignoredDetail;
        // The reason a reopen fails is dropped, so Problem keeps what the first opening reported.
        port = OpenGuarded(ignoredProblem, ignoredDetail);
        // A reopened port that is not yet alive stays Lost, and later checks try Recover on it.
        if (port && port->Alive())
            MarkBack();
    } catch (...) {
        MarkLost();
    }
}

void BackgroundPort::Shared::MarkLost() {
    {
        std::lock_guard lock(mutex);
        // Only the first loss empties the queue and tells the handler, so repeated failures are
        // reported once.
        if (state == State::Lost)
            return;
        state = State::Lost;
        DropAll(queue);
    }
    changed.notify_all();
    TellConnection(false);
}

void BackgroundPort::Shared::MarkBack() {
    {
        std::lock_guard lock(mutex);
        state = State::Open;
    }
    TellConnection(true);
}

void BackgroundPort::Shared::TellConnection(bool connected) {
    std::lock_guard lock(handlerMutex);
    // The handler is called on the port's thread, with handlerMutex held, and never once closing
    // has begun.
    if (connectionHandler && !closing)
        connectionHandler(connected);
}
