#pragma once
// How what a thread learns reaches a part of the window: the window runs the
// work in its turn, and only while the part is still there. The part holds
// it shared with the threads, which may outlive the part, and leaves it
// before it goes.

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

template <typename Part> struct WindowTurn {
    WindowTurn(Part *part, QObject *window) : part(part), window(window) {}

    // Waits for a hand-over in progress, so that none reaches the part once
    // it is gone.
    void Leave() {
        std::lock_guard lock(mutex);
        part = nullptr;
    }

    // On whichever thread learnt something. The window is asked while the
    // part is known to be there (the part goes before the window does), and
    // the work checks again when its turn comes.
    static void Post(const std::shared_ptr<WindowTurn> &turn, std::function<void(Part &)> work) {
        std::lock_guard lock(turn->mutex);
        if (!turn->part)
            return;
        QMetaObject::invokeMethod(
            turn->window,
            [turn, work = std::move(work)] {
                if (turn->part)
                    work(*turn->part);
            },
            Qt::QueuedConnection);
    }

    std::mutex mutex;
    Part *part; // null once the part is gone
    QObject *window;
};
