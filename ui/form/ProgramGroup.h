#pragma once
// The Program group: the map and variation edits, the list of program names
// that fits the channel and bank, and the two pop-up menus that fill in the
// bank by name. Every change sends bank select and program change.

#include "catalogue/ToneCatalogue.h"
#include "gs/ChannelData.h"
#include "ui/form/EditValue.h"

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class CMidiOutDevice;
class ColumnMenu;
class HandlerRunner;
class QComboBox;
class QLineEdit;

struct ProgramGroupWidgets {
    QLineEdit *map;            // Edit11
    QLineEdit *variation;      // Edit12
    QComboBox *programs;       // ComboBox2
    ColumnMenu *variationMenu; // PopupMenu1
    ColumnMenu *mapMenu;       // PopupMenu2
};

// What the group shares with the window, which tests look at.
struct ProgramGroupState {
    std::vector<TToneEntry> &toneList;
    bool &programReady;
    int &programListLoads;
};

class ProgramGroup {
  public:
    ProgramGroup(ProgramGroupWidgets widgets, ProgramGroupState state, const QString &appDir,
                 HandlerRunner &handlers, CMidiOutDevice &device, const int &channel,
                 std::function<void(const QString &)> showMessage);

    QString ProgramListFile(bool drumChannel, const QString &mapText,
                            const QString &variationText) const;
    void LoadProgramList(const QString &path);
    void LoadToneCatalogue(const QString &path);
    void BuildMapMenu();
    void FillVariationMenu();

    // The record's bank and program, its list (drum sets where the record's
    // part plays drums) and its variation menu; the edits' handlers stay
    // quiet meanwhile.
    void Show(const TChannelData &record);
    // The shown part now plays drums, or no longer does: the list changes and
    // the bank and program are sent again, so that the module takes the
    // program as a drum set or an instrument anew.
    void ProgramKindChanged(bool drums);
    void Store(TChannelData &record, Unconverted unconverted = Unconverted::Raise) const;

    // A map or variation edit changed, or a program was picked.
    void Edit11Change();
    // Bank select and program change for what the group shows.
    void SendShownBank();
    // The program picked from the list, as if the user had chosen it there.
    void PickProgram(int program);
    // A map and a variation typed into their edits, as the map menu sets them.
    void PickBank(int map, int variation);
    // The line the list shows for a record's bank and program, the bank's
    // own tone name where it is a variation; empty where the list has none.
    QString ListedProgram(const TChannelData &record) const;

    // A variation, or a map, chosen from its pop-up menu.
    void PopClick(int tag);
    void PopClick2(int tag);

  private:
    // The list for the channel and the bank in the edits, in the bank's own
    // tone names where it is a variation.
    void LoadBankList(bool drumChannel);
    void ShowProgramNames(const std::vector<std::string> &lines);
    int SelectedProgram() const;
    bool OnDrumChannel() const;

    ProgramGroupWidgets w_;
    ProgramGroupState state_;
    const QString &appDir_;
    HandlerRunner &handlers_;
    CMidiOutDevice &device_;
    const int &channel_;
    std::function<void(const QString &)> showMessage_;
    // A program that the list has no entry for (read from a file) stays as
    // it was read while the list still shows no choice.
    int shownProgram_ = 0;
    bool shownOutsideList_ = false;
    bool drums_ = false; // the shown part plays drums
    // The lists ListedProgram has read, by drum part, map and variation:
    // the files do not change while the program runs, and every row of the
    // part overview asks after each user action.
    mutable std::map<std::tuple<bool, int, int>, std::vector<std::string>> listed_;
};
