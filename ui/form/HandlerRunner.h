#pragma once
// How errors reach the user. This is the one place that decides it:
//
// - The core (core/, gs/, catalogue/, files/, song/, midi/) never shows anything.
//   Readers and writers return a result that says what went wrong (a
//   status, an optional, false); the few faults that end a whole user action
//   are thrown as AppError (a number that does not convert, a list file that
//   cannot be opened, an INI file that cannot be written).
// - A handler that meets an expected failure (a file that cannot be saved or
//   loaded, a port that cannot be opened) shows its fixed message itself in
//   a plain message box and returns, leaving the state as it was.
// - Every handler runs through Run(). An exception that escapes it ends the
//   handler and is shown once, by the outermost handler, in a stop-icon box:
//   its text followed by a period. Handlers nest (assigning an edit's text
//   runs that edit's handler at once), and an error in the inner one ends the
//   outer one too, as if raised inside the assignment: AssignText rethrows it.
// - Only the command line and the soundfont loader print, to stderr, where
//   there is no window to show it in.

#include <QString>

#include <exception>
#include <functional>

class QLineEdit;

class HandlerRunner {
  public:
    explicit HandlerRunner(std::function<void(const QString &text)> showError)
        : showError_(std::move(showError)) {}

    void Run(const std::function<void()> &handler);
    // Called after each outermost handler has ended, however it ended: the
    // one moment when everything a user action changed is in place.
    void WhenFinished(std::function<void()> afterwards) { afterwards_ = std::move(afterwards); }
    // Sets an edit's text; an error raised by the change handler that this
    // runs ends the caller too, as it would have inside the assignment.
    void AssignText(QLineEdit *edit, const QString &text);

  private:
    void Finished();

    std::function<void(const QString &)> showError_;
    std::function<void()> afterwards_;
    int depth_ = 0;
    std::exception_ptr pending_;
};
