// The one-octave preview keyboard: a left press plays the key's note on the
// channel being edited, the release ends it.

#include "ui/form/EditValue.h"
#include "ui/widgets/KeyPanel.h"
#include "ui/form/MainForm.h"
#include "midi/PreviewNotes.h"

#include <QLineEdit>
#include <utility>

namespace {
int KeyTag(const KeyPanel *key) { return key->property("Tag").toInt(); }

// Ends the note that the key's press started, on the channel it started on,
// whatever became of the octave field or the current channel since.
void EndHeldNote(CMidiOutDevice &out, KeyPanel *key) {
    const auto held = key->TakeHeld();
    if (!held)
        return;
    out.NoteOff(held->channel, held->note);
}
} // namespace

void TForm1::Panel1MouseDown(KeyPanel *key, Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    key->ShowPressed();
    EndHeldNote(*MidiOut, key); // a release that never came
    const int velocity = EditValue(Edit5);
    const int octave = EditValue(Edit10);
    const int note = PreviewNote(octave, KeyTag(key));
    MidiOut->NoteOn(CurrentChannel, note, velocity);
    if (note != kNoNote)
        key->Hold({CurrentChannel, note});
}

void TForm1::Panel1MouseUp(KeyPanel *key, Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    key->ShowReleased();
    EndHeldNote(*MidiOut, key);
}
