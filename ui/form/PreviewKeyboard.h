#pragma once
// The one-octave preview keyboard: a left press plays the key's note on the
// channel being edited, at the octave and velocity of the group's edits; the
// release ends it.

#include <Qt>

#include <vector>

class CMidiOutDevice;
class KeyPanel;
class QLineEdit;

class PreviewKeyboard {
  public:
    struct Key {
        KeyPanel *panel;
        int tag; // 1 for C up to 12 for B
    };

    PreviewKeyboard(QLineEdit *octave, QLineEdit *velocity, CMidiOutDevice &device,
                    const int &channel)
        : octave_(octave), velocity_(velocity), device_(device), channel_(channel) {}

    void AddKey(Key key) { keys_.push_back(key); }
    const std::vector<Key> &Keys() const { return keys_; }

    void Panel1MouseDown(KeyPanel *panel, Qt::MouseButton button);
    void Panel1MouseUp(KeyPanel *panel, Qt::MouseButton button);

  private:
    int TagOf(const KeyPanel *panel) const;
    // Ends the note that the key's press started, on the channel it started
    // on, whatever became of the octave field or the current channel since.
    void EndHeldNote(KeyPanel *panel);

    QLineEdit *octave_;   // Edit10
    QLineEdit *velocity_; // Edit5
    CMidiOutDevice &device_;
    const int &channel_;
    std::vector<Key> keys_;
};
