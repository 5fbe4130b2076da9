#pragma once
// The main window. It owns the channel bank, the MIDI output and the tone
// catalogue, binds the controls to them and hosts every command's handler.
// The rules themselves (what is sent, written or listed) live in the plain
// functions of channels/, midi/, catalogue/ and files/.

#include "gs/Banks.h"
#include "gs/ChannelData.h"
#include "ui/form/FormServices.h"
#include "midi/MidiOutDevice.h"
#include "core/ProgramFolders.h"
#include "catalogue/ToneCatalogue.h"

#include <QMainWindow>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ColumnMenu;
class KeyPanel;
class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class QMenu;
class QSlider;
struct TemplateMenuEntry;

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    TForm1(MidiPlatform &platform, const QString &appDir, FormServices services,
           QWidget *parent = nullptr);
    TForm1(MidiPlatform &platform, const ProgramFolders &folders, FormServices services,
           QWidget *parent = nullptr);
    ~TForm1() override;

    // State.
    ChannelBank Channels{};
    std::vector<TToneEntry> ToneList;
    std::unique_ptr<CMidiOutDevice> MidiOut;
    QString AppDir; // ends with "/"
    // Where "default.ini" and the user's own templates live; see ProgramFolders.
    QString ConfigDir;
    QString UserTemplateDir;
    // The channel that the controls show and edit, 0..15.
    int CurrentChannel = 0;
    bool ProgramReady = false;
    int ProgramListLoads = 0; // how often a list file was read, for tests

    // Start and stop.
    void FormCreate();
    void Exit1Click();

    // Channel editor.
    void ShowChannel(int index);
    void StoreChannel(int index);
    void SendChannel(int index);
    void Edit1Change(QLineEdit *sender);
    void TrackBar1Change(QSlider *sender);
    void Edit14Change(QLineEdit *sender);
    void TrackBar14Change(QSlider *sender);
    void ComboBox1Change();
    void New1Click();
    void K2Click();
    void KR2Click();
    void KA1Click();
    void KD1Click();

    // Program group and its menus.
    QString ProgramListFile(bool drumChannel, const QString &mapText, const QString &variationText) const;
    void Edit11Change();
    void LoadToneCatalogue(const QString &path);
    void FillVariationMenu();
    void BuildMapMenu();
    void PopClick(int tag);
    void PopClick2(int tag);

    // Device and reset menus.
    void BuildDeviceMenu();
    void ChangeDeveice(QAction *item);
    // A port that fails after Open succeeded (the built-in synthesizer whose
    // soundfont does not load) ends as a failed open would have.
    void WatchForLateFailure(bool sayWhy);
    void PortFailedLate(int portNumber, bool sayWhy);
    void K1Click();
    void GMSYstemM1Click();
    void GSResetS1Click();
    void SC88Mode111Click(QAction *item);

    // Preview keyboard.
    void Panel1MouseDown(KeyPanel *key, Qt::MouseButton button);
    void Panel1MouseUp(KeyPanel *key, Qt::MouseButton button);

    // Files.
    void LoadChannelIni(const QString &name, TChannelData &record);
    void SaveChannelIni(const QString &name, const TChannelData &record);
    void BuildTemplateMenu(const QString &folder, QMenu *parent);
    void MenuClick(QAction *item);
    void KA2Click();
    void SaveAs1Click();
    void Open1Click();
    // Opens a settings file as Open does once its dialog has chosen it.
    void OpenSettingsFile(const QString &path);
    // The settings file named when the program was started.
    void OpenFromCommandLine(const QString &path);

    // Help.
    void Help2Click();
    void About1Click();

    // Runs a handler as a user action does: an error that escapes it ends it
    // and is shown once, by the outermost handler.
    void RunHandler(const std::function<void()> &handler);

    // The dialogs' settings, kept for the rest of the run.
    FileDialogState SaveDialog1;
    FileDialogState OpenDialog1;
    FileDialogState SaveDialog2;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    // Layout and menus, built once by the constructor.
    void BuildControls();
    void BuildParameterGroups(QWidget *client);
    void BuildProgramGroup(QWidget *client);
    void BuildPreviewGroup(QWidget *client);
    void SetTabOrder(QWidget *client);
    void GuardWheel();
    void BuildMenus();
    void SetUpDialogs();
    void ConnectHandlers();
    void ConnectParameterPairs();
    void ConnectMenus();
    void ConnectKeyboard();
    void RunBarHandler(QSlider *bar);

    // Sets an edit's text; an error raised by the change handler that this
    // runs ends the caller too, as it would have inside the assignment.
    void AssignText(QLineEdit *edit, const QString &text);
    void SendSystemExclusive(const std::uint8_t *bytes, int length);
    void LoadProgramList(const QString &path);
    int SelectedProgram() const;
    // Bank select and program change for what the Program group shows.
    void SendShownBank();
    void AddTemplateEntries(const std::vector<TemplateMenuEntry> &entries, QMenu *parent);
    QString TemplateFolder() const;
    // The full path of a channel INI file named as the menus and commands name it.
    QString IniPath(const QString &name) const;
    // The Shift-JIS bytes of the name in Edit18, for the current channel's record.
    std::string TrackNameToStore() const;

    MidiPlatform &platform_;
    FormServices services_;
    int handlerDepth_ = 0;
    std::exception_ptr pendingError_;
    bool shownBefore_ = false;
    std::string shownTrackName_; // the bytes ShowChannel put into Edit18

  public:
    // Components, named as in the form's design.
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Edit18 = nullptr;
    QLineEdit *Edit11 = nullptr;
    QLineEdit *Edit12 = nullptr;
    QLineEdit *Edit10 = nullptr;
    QLineEdit *Edit5 = nullptr;
    ColumnMenu *PopupMenu1 = nullptr;
    ColumnMenu *PopupMenu2 = nullptr;
    QMenu *KMIDI1 = nullptr;
    QMenu *T1 = nullptr;
    QAction *K1 = nullptr;
    QAction *MIDI1 = nullptr;
    QAction *KA2 = nullptr;
    QActionGroup *DeviceGroup = nullptr;
};
