#include "ui/widgets/KeyPanel.h"

#include <QApplication>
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

void KeyPanel::AwaitRelease(bool awaiting) {
    if (awaiting == awaitsRelease_)
        return;
    awaitsRelease_ = awaiting;
    if (awaiting)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void KeyPanel::mousePressEvent(QMouseEvent *event) {
    // Set before the press is reported: the press handler's own error box
    // is one of the things that can take the release away.
    if (event->button() == Qt::LeftButton)
        AwaitRelease(true);
    emit mouseDown(event->button());
}

void KeyPanel::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        if (!awaitsRelease_)
            return; // reported already, when the release was taken away
        AwaitRelease(false);
    }
    emit mouseUp(event->button());
}

void KeyPanel::ReleaseLost() {
    AwaitRelease(false);
    emit mouseUp(Qt::LeftButton);
}

void KeyPanel::hideEvent(QHideEvent *event) {
    // Hiding or minimising the window hides its keys too.
    QFrame::hideEvent(event);
    if (awaitsRelease_)
        ReleaseLost();
}

bool KeyPanel::TakesReleaseAway(QObject *watched, QEvent *event) const {
    const auto *widget = qobject_cast<const QWidget *>(watched);
    if (!widget)
        return false; // the platform's windows pass the events on to widgets
    switch (event->type()) {
    case QEvent::Show:
        // A menu, a dialog or a message box takes the mouse from then on;
        // a tooltip does not.
        return widget->isWindow() && widget != window() && widget->windowType() != Qt::ToolTip;
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
        return widget == window();
    case QEvent::MouseButtonRelease:
        // Only a widget that holds the mouse instead of the key gets it.
        return widget != this && static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton;
    case QEvent::MouseMove:
        // The button is up, and its release went where the key never saw it.
        return !(static_cast<const QMouseEvent *>(event)->buttons() & Qt::LeftButton);
    default:
        return false;
    }
}

bool KeyPanel::eventFilter(QObject *watched, QEvent *event) {
    if (awaitsRelease_ && TakesReleaseAway(watched, event))
        ReleaseLost();
    return QFrame::eventFilter(watched, event);
}
