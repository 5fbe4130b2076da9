/*
 * A column of two arrow buttons that moves the integer in a line edit by one per click, held
 * within the range given at construction.
 */
#include "UpDown.h"

#include "Conversion.h"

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
    // Auto-repeat makes a button that is held down keep emitting clicked, so the value keeps
    // stepping; up adds 1, down subtracts 1.
    for (const auto arrow : {Qt::UpArrow, Qt::DownArrow}) {
        auto *button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, arrow] { Step(arrow == Qt::UpArrow ? 1 : -1); });
    }
}

void UpDown::Step(int delta) {
    // A number typed into the edit is where the next step starts from.
    if (const auto typed = TryStrToInt(associate_->text().toStdString()))
        position_ = *typed;
    // The value clamps rather than wrapping: with a range of 0..127, a typed 200 stepped up gives
    // 127, and 0 stepped down stays 0.
    position_ = std::clamp(position_ + delta, minimum_, maximum_);
    associate_->setText(QString::number(position_));
}
