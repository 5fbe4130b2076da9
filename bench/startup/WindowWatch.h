#pragma once
// Sees, as the X server reports it, when a client's top-level window
// becomes visible: the first MapNotify (or Expose) of a new, managed window
// on the root window. Nothing inside the client is asked.

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>

struct xcb_connection_t;

class WindowWatch {
  public:
    using Clock = std::chrono::steady_clock;

    // Connects to `display` and listens on its root window. Throws
    // std::runtime_error when the display cannot be reached.
    explicit WindowWatch(const std::string &display);
    ~WindowWatch();
    WindowWatch(const WindowWatch &) = delete;
    WindowWatch &operator=(const WindowWatch &) = delete;

    // Reads what the server has sent so far and forgets it, so that only
    // windows created after this count as new.
    void Forget();

    // The moment a new top-level window was seen mapped or exposed; nothing
    // when `deadline` passes first or `alive` turns false.
    std::optional<Clock::time_point> WaitForNewWindow(Clock::time_point deadline,
                                                      const std::function<bool()> &alive);

  private:
    bool Seen(const void *event);

    xcb_connection_t *connection_ = nullptr;
    unsigned root_ = 0;
    std::set<unsigned> created_; // top-level windows made since Forget()
};
