#pragma once
// The owner of the program's background threads: opening a port, sending to
// it and closing it, looking for ports. Such a thread may be held up for as
// long as a sound server is (a stopped JACK or PulseAudio server keeps its
// clients waiting), so nobody waits for one on the window's behalf: each job
// runs until it is done and frees what it holds itself. The owner outlives
// the window; at the end it asks every job to stop and waits a bounded time.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundWork {
  public:
    BackgroundWork() = default;
    // Stops what is left, as StopAll with a short bound.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    // Runs `job` on a thread of its own. `stop` asks it to end soon; it is
    // called at most once, from StopAll, and must not block.
    void Start(std::function<void()> job, std::function<void()> stop);

    // Asks every job to stop and waits up to `limit` for all of them. True
    // when none is left; the ones still held up are let go, and must then
    // not outlive the process by much (the caller ends it).
    bool StopAll(std::chrono::milliseconds limit);

    // How many jobs have not ended yet.
    int Running() const;

  private:
    struct Job {
        std::thread thread;
        std::function<void()> stop;
        bool ended = false;
    };
    // Shared with the threads, which a StopAll may have let go.
    struct Board {
        std::mutex mutex;
        std::condition_variable endedSignal;
    };
    // Joins the threads whose jobs have ended; called with the lock held.
    void ReapEnded();

    std::shared_ptr<Board> board_ = std::make_shared<Board>();
    std::vector<std::shared_ptr<Job>> jobs_;
};
