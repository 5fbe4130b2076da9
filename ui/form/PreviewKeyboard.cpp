#include "ui/form/PreviewKeyboard.h"

#include "midi/MidiOutDevice.h"
#include "midi/PreviewNotes.h"
#include "ui/form/EditValue.h"
#include "ui/widgets/KeyPanel.h"

#include <algorithm>

void PreviewKeyboard::EndHeldNote(KeyPanel *panel) {
    if (const auto held = panel->TakeHeld())
        device_.NoteOff(held->channel, held->note);
}

int PreviewKeyboard::TagOf(const KeyPanel *panel) const {
    return std::ranges::find(keys_, panel, &Key::panel)->tag;
}

void PreviewKeyboard::Panel1MouseDown(KeyPanel *panel, Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    EndHeldNote(panel); // a release that never came
    // Read before the key goes down: a field that does not convert plays
    // nothing, and the error box that says so takes the release away, so a
    // key lowered first would stay down.
    const int velocity = EditValue(velocity_);
    const int octave = EditValue(octave_);
    panel->ShowPressed();
    const int note = PreviewNote(octave, TagOf(panel));
    device_.NoteOn(channel_, note, velocity);
    if (note != kNoNote)
        panel->Hold({channel_, note});
}

void PreviewKeyboard::Panel1MouseUp(KeyPanel *panel, Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    panel->ShowReleased();
    EndHeldNote(panel);
}
