#pragma once
// One key of the preview keyboard: a raised panel in white or black that the
// press handler lowers and greys and the release handler restores.
//
// A left press is answered by exactly one left release, also when the real
// release will never reach the key: a menu or a box that opens, the window
// losing activation or being hidden or minimised, another widget taking the
// mouse. Then the key reports the release itself at once, and ignores the
// real one if it comes after all, so that no note is left sounding.

#include <QColor>
#include <QFrame>
#include <optional>
#include <utility>

// The note that a key's press started and the channel it went to.
struct HeldNote {
    int channel;
    int note;
};

class KeyPanel : public QFrame {
    Q_OBJECT
  public:
    static constexpr QRgb kWhite = 0xFFFFFF;
    static constexpr QRgb kBlack = 0x000000;
    static constexpr QRgb kPressedWhite = 0xC0C0C0; // silver
    static constexpr QRgb kPressedBlack = 0x808080; // grey

    KeyPanel(QRgb color, QWidget *parent);

    QRgb Color() const { return color_; }
    void SetColor(QRgb color);
    bool Lowered() const { return frameShadow() == QFrame::Sunken; }
    // The held look: lowered, a white key silver and a black one grey; and back.
    void ShowPressed();
    void ShowReleased();
    // The note sounding while the key is held, for its release to end.
    void Hold(HeldNote note) { held_ = note; }
    std::optional<HeldNote> TakeHeld() { return std::exchange(held_, std::nullopt); }

    // The left button went down on the key and its release is still owed.
    bool AwaitsRelease() const { return awaitsRelease_; }

  signals:
    void mouseDown(Qt::MouseButton button);
    void mouseUp(Qt::MouseButton button);

  protected:
    // While the button is down the key keeps the mouse, so the release comes
    // back to it even outside the keyboard.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Watches the whole application while a release is owed.
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void SetLowered(bool lowered);
    void AwaitRelease(bool awaiting);
    bool TakesReleaseAway(QObject *watched, QEvent *event) const;
    void ReleaseLost();

    QRgb color_;
    std::optional<HeldNote> held_;
    bool awaitsRelease_ = false;
};
