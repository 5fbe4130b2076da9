#pragma once
// The main window. It owns the channel bank, the MIDI output and the tone
// catalogue, lays out the controls and hosts every command's handler under
// the name the form gives it. Each handler forwards to the part of the
// window that does the work (the parameter pairs, the Program group, the
// channel editor, the menus and commands), and each part gets only the
// widgets and state it needs. The rules themselves (what is sent, written or
// listed) live in the plain functions of gs/, midi/, catalogue/ and files/.

#include "catalogue/ToneCatalogue.h"
#include "gs/Banks.h"
#include "gs/ChannelData.h"
#include "midi/MidiOutDevice.h"
#include "ui/form/FormServices.h"
#include "ui/form/ProgramFolders.h"
#include "ui/form/SongCommands.h"

#include <QMainWindow>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ChannelCommands;
class ChannelEditor;
class ChannelIniStore;
class ColumnMenu;
class DeviceMenu;
class EditCommands;
class FileCommands;
class HandlerRunner;
class KeyPanel;
class KeyboardInputMenu;
class PartControls;
class PartMutes;
class PartOverview;
class PreviewKeyboard;
class ProgramGroup;
class QAction;
class QActionGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class SystemExclusiveSender;
class TemplateMenu;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class Transport;
struct ChoiceControl;
struct ControlPair;
struct PartParameter;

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
    // The channel that the controls show and edit, 0..15.
    int CurrentChannel = 0;
    std::vector<TToneEntry> ToneList;
    std::unique_ptr<CMidiOutDevice> MidiOut;
    // The program's folder (appDir, ending with "/") and where "default.ini"
    // and the user's own templates live.
    const ProgramFolders Folders;
    bool ProgramReady = false;
    // The start-up's last steps (the device, the template menu, the GS Reset)
    // have run; they follow the window's first showing.
    bool StartFinished = false;
    int ProgramListLoads = 0; // how often a list file was read, for tests

    // The dialogs' settings, kept for the rest of the run.
    FileDialogState SaveDialog1;
    FileDialogState OpenDialog1;
    FileDialogState SaveDialog2;
    FileDialogState SongOpenDialog;
    FileDialogState SongWriteDialog;

    // Start and stop.
    void FormCreate();
    void FinishStart();
    // Runs FinishStart once the start-up sequence has asked for it; the
    // window's first paint calls it, and tests that never show the window.
    void FinishStartIfPending();
    // The GS Reset and every channel, as to a module that has just started.
    void SendSetUp();
    void Exit1Click();

    // Channel editor.
    void ShowChannel(int index);
    void StoreChannel(int index);
    // The sixteen channels as the window shows them; see ChannelEditor.
    ChannelBank ShownSetUp() const;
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
    // The edit and track bar bound to a row of the part table; null for a
    // row that the window has no pair for.
    const ControlPair *PairOf(const PartParameter &parameter) const;
    const ChoiceControl *ChoiceOf(const PartParameter &parameter) const;

    // Program group.
    void Edit11Change();
    void PopClick(int tag);
    void PopClick2(int tag);

    // Device and reset menus.
    void ChangeDeveice(QAction *item, int deviceId);
    void K1Click();
    // The controller keyboard's input, in the device menu's submenu.
    void ChangeInput(QAction *item, int inputId);
    void KI1Click();
    void GMSYstemM1Click();
    void GSResetS1Click();
    void SC88Mode111Click(int mode);

    // Preview keyboard.
    void Panel1MouseDown(KeyPanel *key, Qt::MouseButton button);
    void Panel1MouseUp(KeyPanel *key, Qt::MouseButton button);

    // Files.
    void KA2Click();
    void Save1Click();
    void SaveAs1Click();
    void Open1Click();
    // The settings file named when the program was started, by the bytes of
    // its name, opened as if chosen in the Open dialog.
    void OpenFromCommandLine(const std::string &path);

    // Songs.
    void OpenSong1Click();
    void WriteSong1Click();
    // Reads a song, named by the bytes of its name, as Open Song does once
    // its dialog has chosen it; the channels change once it has been read.
    void OpenSongFile(const std::string &path);
    // The song the window holds, for whoever plays it.
    const SongInWindow &CurrentSong() const;
    // A song is being read.
    bool SongBeingRead() const;
    // After a song has been opened and its set-up sent.
    void SongOpened();
    // The song: playing it and stopping it.
    void Play1Click();
    void Stop1Click();
    void Rewind1Click();
    void HoldEdits1Click(bool hold);
    Transport &SongTransport() { return *transport_; }

    // Help.
    void Help2Click();
    void About1Click();

    // The "ﾊﾟｰﾄ一覧" window, created with the window and shown from the Edit menu.
    PartOverview *Overview() const { return overview_; }

    // Runs a handler as a user action does; see HandlerRunner.
    void RunHandler(const std::function<void()> &handler);

  protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    // Esc that no control, list or menu took stops the song.
    void keyPressEvent(QKeyEvent *event) override;
    void dropEvent(QDropEvent *event) override;

  private:
    // Layout and menus, built once by the constructor.
    void BuildControls();
    void BuildParameterGroups(std::span<QGroupBox *const> groups);
    void BuildChoice(QGroupBox *group, const PartParameter &parameter, int number, int labelTop);
    void BuildProgramGroup(QGroupBox *group);
    void BuildPreviewGroup(QGroupBox *group);
    void SetTabOrder(std::initializer_list<QWidget *> controls);
    void GuardWheel();
    void BuildMenus();
    // Below the designed controls, leaving them where they are.
    void BuildTransportStrip();
    void SetUpDialogs();
    // The window's parts, once the widgets they work on exist.
    void CreateParts();
    void ConnectHandlers();
    void ConnectParameterPairs();
    void ConnectChoices();
    void ConnectProgramGroup();
    void ConnectKeyboard();
    void OnTriggered(QAction *item, void (TForm1::*handler)());
    void RunBarHandler(const ControlPair &pair);
    // After every user action, once its handlers have all ended.
    void AfterUserAction();
    // The settings file's name and whether it has unsaved changes.
    void ShowFileInTitle();

    FormServices services_;
    WindowServices windowServices_;
    bool shownBefore_ = false;
    bool startPending_ = false;
    // Exit has asked about unsaved changes already.
    bool exitSettled_ = false;

    std::unique_ptr<HandlerRunner> handlers_;
    std::unique_ptr<PartControls> parts_;
    std::unique_ptr<ProgramGroup> program_;
    std::unique_ptr<ChannelEditor> editor_;
    std::unique_ptr<ChannelIniStore> inis_;
    std::unique_ptr<SystemExclusiveSender> sysex_;
    std::unique_ptr<ChannelCommands> channelCommands_;
    std::unique_ptr<DeviceMenu> deviceMenu_;
    MidiPlatform &platform_;
    std::unique_ptr<KeyboardInputMenu> keyboardInput_;
    std::unique_ptr<PreviewKeyboard> keyboard_;
    std::unique_ptr<TemplateMenu> templates_;
    std::unique_ptr<FileCommands> fileCommands_;
    std::unique_ptr<SongCommands> songCommands_;
    QMenu *editMenu_ = nullptr;
    std::unique_ptr<EditCommands> editCommands_;
    std::unique_ptr<PartMutes> mutes_;
    PartOverview *overview_ = nullptr; // a child window, which Qt deletes
    std::unique_ptr<Transport> transport_;
    QLabel *songPosition_ = nullptr;
    QLabel *songName_ = nullptr;

    // The menu items whose handlers the constructor connects.
    struct MenuItems {
        QAction *New1, *Open1, *Save1, *SaveAs1, *Exit1, *GMSYstemM1, *GSResetS1, *SC88Mode111,
            *SC88Mode221, *K2, *KR2, *KA1, *KD1, *Help2, *About1, *Play1, *Stop1, *Rewind1, *HoldEdits1;
    } items_{};

  public:
    // Components, named as in the form's design.
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Edit18 = nullptr;
    QLineEdit *Edit11 = nullptr;
    QLineEdit *Edit12 = nullptr;
    QLineEdit *Edit10 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QSlider *TrackBar5 = nullptr;
    ColumnMenu *PopupMenu1 = nullptr;
    ColumnMenu *PopupMenu2 = nullptr;
    QMenu *KMIDI1 = nullptr;
    QMenu *T1 = nullptr;
    QAction *K1 = nullptr;
    QAction *MIDI1 = nullptr;
    QAction *KA2 = nullptr;
    QAction *OpenSong1 = nullptr;
    QAction *WriteSong1 = nullptr;
    QActionGroup *DeviceGroup = nullptr;
    QMenu *MIDIIn1 = nullptr;
    QAction *KI1 = nullptr;
    QActionGroup *InputGroup = nullptr;
};
