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

void KeyPanel::SetLowered(bool lowered) {
    setFrameShadow(lowered ? QFrame::Sunken : QFrame::Raised);
}

namespace {
struct KeyColors {
    QRgb raised;
    QRgb pressed;
};
constexpr KeyColors kKeyColors[] = {{KeyPanel::kWhite, KeyPanel::kPressedWhite},
                                    {KeyPanel::kBlack, KeyPanel::kPressedBlack}};
} // namespace

void KeyPanel::ShowPressed() {
    SetLowered(true);
    for (const KeyColors &colors : kKeyColors)
        if (color_ == colors.raised)
            return SetColor(colors.pressed);
}

void KeyPanel::ShowReleased() {
    SetLowered(false);
    for (const KeyColors &colors : kKeyColors)
        if (color_ == colors.pressed)
            return SetColor(colors.raised);
}

void KeyPanel::mousePressEvent(QMouseEvent *event) {
    emit mouseDown(event->button());
}

void KeyPanel::mouseReleaseEvent(QMouseEvent *event) {
    emit mouseUp(event->button());
}
