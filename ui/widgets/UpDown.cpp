/*
 * Stacks an up and a down arrow button that step the edit's number by one, and filters the edit so
 * its Up and Down keys step it too; each step writes the clamped result back.
 */
#include "ui/widgets/UpDown.h"

#include "core/Conversion.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

UpDown::UpDown(QLineEdit *associate, int minimum, int maximum, int position, QWidget *parent)
    : QWidget(parent), associate_(associate), minimum_(minimum), maximum_(maximum),
      position_(position) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto arrow : {Qt::UpArrow, Qt::DownArrow}) {
        auto *button = new QToolButton(this);
        button->setArrowType(arrow);
        // Holding a button down repeats clicked, so each repeat takes one more step.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, arrow] { Step(arrow == Qt::UpArrow ? 1 : -1); });
    }
    associate_->installEventFilter(this);
}

bool UpDown::eventFilter(QObject *watched, QEvent *event) {
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Returning true keeps the key from reaching the edit, so only the step happens.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Text that is not read as a number leaves the last held position as the start.
void UpDown::Step(int delta) {
    // A number typed into the edit is where the next step starts from; it may
    // be any integer, so the step is taken in a wider type before it is held.
    if (const auto typed = TryStrToInt(associate_->text().toStdString()))
        position_ = *typed;
    const long long stepped = static_cast<long long>(position_) + delta;
    // With minimum 0 and maximum 10, a typed 10 stepped up gives 11, which clamps back to 10
    // rather than wrapping.
    position_ = static_cast<int>(std::clamp<long long>(stepped, minimum_, maximum_));
    associate_->setText(QString::number(position_));
}
