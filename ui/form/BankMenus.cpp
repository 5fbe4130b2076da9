// The two pop-up menus that fill in the bank by name: maps from the map
// list, variations from the tone catalogue.

#include "ui/widgets/ColumnMenu.h"
#include "ui/form/EditValue.h"
#include "core/LineList.h"
#include "ui/form/MainForm.h"
#include "catalogue/MapList.h"
#include "catalogue/ProgramList.h"
#include "core/ShiftJis.h"

#include <QComboBox>
#include <QLineEdit>

void TForm1::LoadToneCatalogue(const QString &path) {
    auto catalogue = ReadToneCatalogue(ToUtf8(path));
    if (!catalogue) {
        // Start-up goes on with an empty catalogue.
        services_.showMessage(this, QString());
        return;
    }
    ToneList = std::move(*catalogue);
}

void TForm1::FillVariationMenu() {
    const int map = EditValue(Edit11);
    for (const TToneEntry *entry : MatchingTones(ToneList, map, SelectedProgram()))
        PopupMenu1->AddItem(FromShiftJis(VariationCaption(*entry)), entry->Variation);
}

void TForm1::BuildMapMenu() {
    const std::string path = ToUtf8(AppDir) + "data/map.dat";
    if (!PathExists(path))
        return;
    // A line that is not a number stops the menu there; the items before it stay.
    for (const std::string &line : LoadLines(path)) {
        const MapMenuLine item = ParseMapLine(ToUtf8(FromShiftJis(line)));
        if (item.separator)
            PopupMenu2->AddSeparator();
        else
            PopupMenu2->AddItem(FromUtf8(item.caption), item.tag);
    }
}

void TForm1::PopClick(int tag) { AssignText(Edit12, QString::number(tag)); }

void TForm1::PopClick2(int tag) {
    if (IsCm64Variation(tag)) {
        if (CurrentChannel == kDrumChannel)
            return;
        AssignText(Edit11, QString::number(kCm64Map));
        AssignText(Edit12, QString::number(tag));
        return;
    }
    AssignText(Edit11, QString::number(tag));
    AssignText(Edit12, QStringLiteral("0"));
}
