/*
 * Keeps the map and variation edits, the program list and the variation menu in step with the
 * shown channel, and sends bank select and program change as these change. Show loads a record's
 * bank while programReady is false, so an Edit11Change reached meanwhile returns early.
 * Afterwards, Edit11Change reloads the list for the typed bank, keeps the picked index if it still
 * fits, and sends the bank. Store writes the edits back, keeping a program read from a file that
 * the list could not show. ListedProgram does the same list lookup for any record, from a cache,
 * for the part overview.
 */
#include "ui/form/ProgramGroup.h"

#include "catalogue/ProgramList.h"
#include "catalogue/ProgramNames.h"
#include "core/Conversion.h"
#include "core/LineList.h"
#include "core/ShiftJis.h"
#include "gs/Banks.h"
#include "gs/ChannelTransmit.h"
#include "ui/form/EditValue.h"
#include "ui/form/HandlerRunner.h"
#include "ui/widgets/ColumnMenu.h"

#include <QComboBox>
#include <QLineEdit>

ProgramGroup::ProgramGroup(ProgramGroupWidgets widgets, ProgramGroupState state,
                           const QString &appDir, HandlerRunner &handlers, CMidiOutDevice &device,
                           const int &channel, std::function<void(const QString &)> showMessage)
    : w_(widgets), state_(state), appDir_(appDir), handlers_(handlers), device_(device),
      channel_(channel), showMessage_(std::move(showMessage)) {}

QString ProgramGroup::ProgramListFile(bool drumChannel, const QString &mapText,
                                      const QString &variationText) const {
    return FromUtf8(
        ::ProgramListFile(ToUtf8(appDir_), drumChannel, ToUtf8(mapText), ToUtf8(variationText)));
}

void ProgramGroup::LoadProgramList(const QString &path) {
    ShowProgramNames(LoadLines(ToUtf8(path)));
}

void ProgramGroup::LoadBankList(bool drumChannel) {
    std::vector<std::string> lines =
        LoadLines(ToUtf8(ProgramListFile(drumChannel, w_.map->text(), w_.variation->text())));
    // A bank that does not convert raises its error where it is sent, as
    // before; until then the list names the capital tones.
    const auto map = TryStrToInt(ToUtf8(w_.map->text()));
    const auto variation = TryStrToInt(ToUtf8(w_.variation->text()));
    // Variation names are looked for only when both edits convert; otherwise the file's lines stay
    // as read.
    if (map && variation && ShowsVariationNames(drumChannel, *map, *variation))
        lines = WithVariationNames(std::move(lines), state_.toneList, *map, *variation);
    ShowProgramNames(lines);
}

void ProgramGroup::ShowProgramNames(const std::vector<std::string> &lines) {
    QStringList names;
    names.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string &line : lines)
        names.append(FromShiftJis(line));
    w_.programs->clear();
    w_.programs->addItems(names);
    // Counts every list shown, whether it came from a file path or from a bank.
    ++state_.programListLoads;
}

int ProgramGroup::SelectedProgram() const {
    return w_.programs->currentIndex();
}

bool ProgramGroup::OnDrumChannel() const {
    return drums_;
}

void ProgramGroup::Show(const TChannelData &record) {
    state_.programReady = false;
    drums_ = PlaysDrums(record.RhythmPart);
    handlers_.AssignText(w_.map, QString::number(record.Map));
    handlers_.AssignText(w_.variation, QString::number(record.Variation));
    LoadBankList(drums_);
    shownProgram_ = record.Program;
    // With a 128-line list and program 130, the combo shows no choice (-1), while shownProgram_
    // keeps 130 so that Store writes 130 back rather than -1.
    shownOutsideList_ = record.Program < 0 || record.Program >= w_.programs->count();
    w_.programs->setCurrentIndex(shownOutsideList_ ? -1 : record.Program);
    // Ready is set only after the list and index are in place, so an Edit11Change reached while
    // they are rebuilt neither reloads nor sends.
    state_.programReady = true;
    w_.variationMenu->Clear();
    if (!drums_)
        FillVariationMenu();
}

void ProgramGroup::ProgramKindChanged(bool drums) {
    // The same kind again sends nothing.
    if (drums == drums_)
        return;
    drums_ = drums;
    Edit11Change();
}

void ProgramGroup::Store(TChannelData &record, Unconverted unconverted) const {
    StoreEditValue(w_.map, record.Map, unconverted);
    StoreEditValue(w_.variation, record.Variation, unconverted);
    const int selected = SelectedProgram();
    // A -1 selection falls back to the read program only when Show found it outside the list;
    // otherwise -1 is stored.
    record.Program = selected < 0 && shownOutsideList_ ? shownProgram_ : selected;
}

void ProgramGroup::Edit11Change() {
    // Read before the guards and before LoadBankList clears the combo, which would drop the index.
    const int remembered = SelectedProgram();
    if (!state_.programReady)
        return;
    // A field without a digit yet lets the user type a new number without a message.
    if (EditBeingTyped(w_.map) || EditBeingTyped(w_.variation))
        return;
    const bool drum = OnDrumChannel();
    LoadBankList(drum);
    // The pick survives the reload only if the new list is long enough: index 100 in a 60-line
    // list becomes -1.
    w_.programs->setCurrentIndex(remembered < w_.programs->count() ? remembered : -1);
    w_.variationMenu->Clear();
    // The variation is converted here only for map 1, as the list rule did.
    const bool cm64 =
        !drum && EditValue(w_.map) == kCm64Map && IsCm64Variation(EditValue(w_.variation));
    // The variation menu stays empty for drum parts and for CM-64 banks; the && keeps the
    // variation from being converted unless the map matches.
    if (!drum && !cm64)
        FillVariationMenu();
    SendShownBank();
}

void ProgramGroup::PickProgram(int program) {
    // The same fit rule as after a reload: an index past the list's end shows no choice.
    w_.programs->setCurrentIndex(program < w_.programs->count() ? program : -1);
    Edit11Change();
}

QString ProgramGroup::ListedProgram(const TChannelData &record) const {
    const bool drum = PlaysDrums(record.RhythmPart);
    const auto key = std::make_tuple(drum, record.Map, record.Variation);
    auto found = listed_.find(key);
    // The first lookup for a drum, map and variation key reads the file; later rows with the same
    // key reuse it.
    if (found == listed_.end()) {
        std::vector<std::string> lines;
        try {
            lines = LoadLines(ToUtf8(ProgramListFile(drum, QString::number(record.Map),
                                                     QString::number(record.Variation))));
        } catch (...) {
            // A list that cannot be read names nothing here; the Program
            // group says why when the channel is shown.
        }
        if (ShowsVariationNames(drum, record.Map, record.Variation))
            lines = WithVariationNames(std::move(lines), state_.toneList, record.Map,
                                       record.Variation);
        // A list that failed to read is cached empty too, so the file is not tried again for that
        // key.
        found = listed_.emplace(key, std::move(lines)).first;
    }
    const std::vector<std::string> &lines = found->second;
    // Negative or past-the-end programs give an empty string, not an error.
    if (record.Program < 0 || static_cast<std::size_t>(record.Program) >= lines.size())
        return {};
    return FromShiftJis(lines[static_cast<std::size_t>(record.Program)]);
}

void ProgramGroup::SendShownBank() {
    const int variation = EditValue(w_.variation);
    const int map = EditValue(w_.map);
    TransmitBankAndProgram(device_, channel_, map, variation, SelectedProgram());
}
