// The two pop-up menus that fill in the bank by name: maps from the map
// list, variations from the tone catalogue.

#include "catalogue/DataFiles.h"
#include "catalogue/MapList.h"
#include "catalogue/ProgramList.h"
#include "core/LineList.h"
#include "core/ShiftJis.h"
#include "gs/Banks.h"
#include "ui/form/EditValue.h"
#include "ui/form/HandlerRunner.h"
#include "ui/form/ProgramGroup.h"
#include "ui/widgets/ColumnMenu.h"

#include <QLineEdit>

void ProgramGroup::LoadToneCatalogue(const QString &path) {
    auto catalogue = ReadToneCatalogue(ToUtf8(path));
    if (!catalogue) {
        // Start-up goes on with an empty catalogue.
        showMessage_(QString());
        return;
    }
    state_.toneList = std::move(*catalogue);
}

void ProgramGroup::FillVariationMenu() {
    const int map = EditValue(w_.map);
    for (const TToneEntry *entry : MatchingTones(state_.toneList, map, SelectedProgram()))
        w_.variationMenu->AddItem(FromShiftJis(VariationCaption(*entry)), entry->Variation);
}

void ProgramGroup::BuildMapMenu() {
    const std::string path = ToUtf8(appDir_) + std::string(kMapListFile);
    if (!PathExists(path))
        return;
    // A line that is not a number stops the menu there; the items before it stay.
    for (const std::string &line : LoadLines(path)) {
        const MapMenuLine item = ParseMapLine(ToUtf8(FromShiftJis(line)));
        if (item.separator)
            w_.mapMenu->AddSeparator();
        else
            w_.mapMenu->AddItem(FromUtf8(item.caption), item.tag);
    }
}

void ProgramGroup::PickBank(int map, int variation) {
    handlers_.AssignText(w_.map, QString::number(map));
    handlers_.AssignText(w_.variation, QString::number(variation));
}

void ProgramGroup::PopClick(int tag) {
    handlers_.AssignText(w_.variation, QString::number(tag));
}

void ProgramGroup::PopClick2(int tag) {
    if (IsCm64Variation(tag)) {
        if (OnDrumChannel())
            return;
        handlers_.AssignText(w_.map, QString::number(kCm64Map));
        handlers_.AssignText(w_.variation, QString::number(tag));
        return;
    }
    handlers_.AssignText(w_.map, QString::number(tag));
    handlers_.AssignText(w_.variation, QString::number(kCapitalVariation));
}
