// The one-octave preview keyboard: a left press plays the key's note on the
// channel being edited, the release ends it.

#include "EditValue.h"
#include "KeyPanel.h"
#include "MainForm.h"
#include "PreviewNotes.h"

#include <QLineEdit>

namespace {
int KeyTag(const KeyPanel *key) { return key->property("Tag").toInt(); }
} // namespace

void TForm1::Panel1MouseDown(KeyPanel *key, Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    key->ShowPressed();
    const int velocity = EditValue(Edit5);
    const int octave = EditValue(Edit10);
    MidiOut->NoteOn(PreviewNote(octave, KeyTag(key)), velocity);
}

void TForm1::Panel1MouseUp(KeyPanel *key, Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    key->ShowReleased();
    MidiOut->NoteOff(PreviewNote(EditValue(Edit10), KeyTag(key)));
}
