/*
 * Runs each handler while counting how deeply handlers nest. An error that escapes is shown once,
 * at the outermost level; an inner error is kept for AssignText to rethrow into the code that
 * assigned.
 */
#include "ui/form/HandlerRunner.h"

#include <QLineEdit>

#include <utility>

void HandlerRunner::Run(const std::function<void()> &handler) {
    ++depth_;
    try {
        handler();
    } catch (const std::exception &error) {
        if (depth_ > 1) {
            // Nested in an assignment of ours: the assigning code ends too.
            pending_ = std::current_exception();
        } else {
            // The depth drops before the box is shown, so a handler run while the box is up counts
            // as outermost.
            --depth_;
            showError_(QString::fromStdString(error.what()) + QStringLiteral("."));
            Finished();
            return;
        }
    }
    if (--depth_ == 0)
        Finished();
}

void HandlerRunner::Finished() {
    if (afterwards_)
        afterwards_();
}

void HandlerRunner::AssignText(QLineEdit *edit, const QString &text) {
    edit->setText(text);
    if (pending_)
        std::rethrow_exception(std::exchange(pending_, nullptr));
}
