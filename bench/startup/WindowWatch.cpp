/*
 * Watches an X display over XCB for the first visible top-level window of a new client. The
 * constructor selects SubstructureNotify on the root window of the screen the display name names,
 * so creations and maps of its children arrive as events. Forget empties the queue and created_;
 * WaitForNewWindow then polls the connection, hands each event to Seen and returns the time the
 * batch was read. Seen records new managed children of the root and asks each one for Expose, then
 * answers true for a MapNotify or Expose of a recorded window.
 */
#include "WindowWatch.h"

#include <cstdlib>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <xcb/xcb.h>

namespace {
// How often a wait looks whether the child is still there.
constexpr int kAliveCheckMs = 20;

using EventPointer = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// xcb_poll_for_event returns null when nothing is queued, which ends the draining loops; events
// are allocated with malloc, hence std::free.
EventPointer NextEvent(xcb_connection_t *connection) {
    return EventPointer(xcb_poll_for_event(connection), &std::free);
}
} // namespace

WindowWatch::WindowWatch(const std::string &display) {
    int screenNumber = 0;
    connection_ = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to display " + display);
    }
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The screen number comes from the display name (":1.0" gives 0), and the loop stops at the
    // last screen.
    for (int skip = 0; skip < screenNumber && screen.rem > 0; ++skip)
        xcb_screen_next(&screen);
    root_ = screen.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that the first wait starts with the selection in force.
    xcb_generic_error_t *error = xcb_request_check(
        connection_,
        xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot listen on the root window of " + display);
    }
}

WindowWatch::~WindowWatch() {
    xcb_disconnect(connection_);
}

void WindowWatch::Forget() {
    // A round trip: whatever the server sent before it is in our queue now.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (NextEvent(connection_)) {
    }
    created_.clear();
}

bool WindowWatch::Seen(const void *raw) {
    const auto *event = static_cast<const xcb_generic_event_t *>(raw);
    // The high bit marks events sent by another client, so those count as their plain type.
    switch (event->response_type & ~0x80) {
    case XCB_CREATE_NOTIFY: {
        const auto *created = static_cast<const xcb_create_notify_event_t *>(raw);
        // Only direct children of the root count, and override-redirect windows, which bypass
        // window management, are left out.
        if (created->parent != root_ || created->override_redirect)
            return false;
        created_.insert(created->window);
        // Expose reaches every client that asks for it; asked too late, the
        // MapNotify still tells.
        const uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
        xcb_change_window_attributes(connection_, created->window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        return false;
    }
    case XCB_MAP_NOTIFY: {
        const auto *mapped = static_cast<const xcb_map_notify_event_t *>(raw);
        // A window that was mapped but not created since Forget does not count.
        return mapped->event == root_ && !mapped->override_redirect &&
               created_.contains(mapped->window);
    }
    case XCB_EXPOSE:
        return created_.contains(static_cast<const xcb_expose_event_t *>(raw)->window);
    default:
        return false; // errors for windows that went away, and the rest
    }
}

std::optional<WindowWatch::Clock::time_point>
WindowWatch::WaitForNewWindow(Clock::time_point deadline, const std::function<bool()> &alive) {
    while (Clock::now() < deadline) {
        pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&wait, 1, kAliveCheckMs);
        // The time is taken before the queued events are examined, so the work done in Seen does
        // not add to it.
        const Clock::time_point read = Clock::now();
        while (EventPointer event = NextEvent(connection_))
            if (Seen(event.get()))
                return read;
        // A broken connection makes poll return at once, so this throws instead of spinning until
        // the deadline.
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("lost the connection to the display");
        // A child that has exited ends the wait within about kAliveCheckMs, the poll's timeout.
        if (!alive())
            return std::nullopt;
    }
    return std::nullopt;
}
