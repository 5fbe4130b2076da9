#include "ui/widgets/KeyPanel.h"

#include <QMouseEvent>
#include <QPalette>

KeyPanel::KeyPanel(QRgb color, QWidget *parent) : QFrame(parent), color_(color) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    SetColor(color);
}

void KeyPanel::SetColor(QRgb color) {
    color_ = color;
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor::fromRgb(color));
    setPalette(colors);
}

void KeyPanel::SetLowered(bool lowered) { setFrameShadow(lowered ? QFrame::Sunken : QFrame::Raised); }

void KeyPanel::ShowPressed() {
    SetLowered(true);
    if (color_ == kBlack)
        SetColor(kPressedBlack);
    else if (color_ == kWhite)
        SetColor(kPressedWhite);
}

void KeyPanel::ShowReleased() {
    SetLowered(false);
    if (color_ == kPressedBlack)
        SetColor(kBlack);
    else if (color_ == kPressedWhite)
        SetColor(kWhite);
}

void KeyPanel::mousePressEvent(QMouseEvent *event) { emit mouseDown(event->button()); }

void KeyPanel::mouseReleaseEvent(QMouseEvent *event) { emit mouseUp(event->button()); }
