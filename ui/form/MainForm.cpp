/*
 * Builds the main window, creates its parts and forwards each handler to the part that does the
 * work. The constructor binds the desktop services to this window and makes the handler runner and
 * the controls. CreateParts then makes each part after those it holds, and ConnectHandlers wires
 * the controls. FormCreate loads the catalogues and the first channel; the mapper, the templates
 * and the first GS reset wait for FinishStart, which comes after the first paint or a timeout.
 * AfterUserAction refreshes the window after every action, and New, Exit and closing first settle
 * unsaved changes through FileCommands.
 */
#include "ui/form/MainForm.h"

#include "catalogue/DataFiles.h"
#include "midi/SystemMessages.h"
#include "song/SmfReader.h"
#include "ui/form/ChannelCommands.h"
#include "ui/form/ChannelEditor.h"
#include "ui/form/ChannelIniStore.h"
#include "ui/form/DeviceMenu.h"
#include "ui/form/EditCommands.h"
#include "ui/form/FileCommands.h"
#include "ui/form/FileNames.h"
#include "ui/form/HandlerRunner.h"
#include "ui/form/KeyboardInputMenu.h"
#include "ui/form/PartControls.h"
#include "ui/form/PartMutes.h"
#include "ui/form/PartOverview.h"
#include "ui/form/PreviewKeyboard.h"
#include "ui/form/ProgramGroup.h"
#include "ui/form/SystemExclusiveSender.h"
#include "ui/form/TemplateMenu.h"
#include "ui/form/Transport.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <filesystem>

namespace {
using namespace std::chrono_literals;
// The longest wait for a first paint; when it runs out, the start is finished anyway. showEvent
// arms it once.
constexpr auto kLongestFirstPaint = 500ms;

// The size is passed along, so the view needs no terminating zero.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

TForm1::TForm1(MidiPlatform &platform, const QString &appDir, FormServices services,
               QWidget *parent)
    : TForm1(platform, ProgramFolders::Beside(appDir), std::move(services), parent) {}

TForm1::TForm1(MidiPlatform &platform, const ProgramFolders &folders, FormServices services,
               QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      MidiOut(std::make_unique<CMidiOutDevice>(platform)), Folders(folders),
      services_(std::move(services)), platform_(platform) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    // Each of the four binds one FormServices call to this window as the parent, in the order of
    // WindowServices' members, so the parts can ask the user without knowing the window.
    windowServices_ = {[this](const QString &text) { services_.showMessage(this, text); },
                       [this](FileDialogState &state, bool save) {
                           return services_.runFileDialog(this, state, save);
                       },
                       [this](const QString &text) { return services_.askToSave(this, text); },
                       [this](const QString &text) { return services_.askToWrite(this, text); }};
    // The runner must exist before PartControls and the parts that hold it. Its finish hook calls
    // AfterUserAction, which returns early while editor_ is still null.
    handlers_ = std::make_unique<HandlerRunner>(
        [this](const QString &text) { services_.showError(this, text); });
    handlers_->WhenFinished([this] { AfterUserAction(); });
    parts_ = std::make_unique<PartControls>(*handlers_, *MidiOut, CurrentChannel);
    BuildControls();
    // A song dropped on the window opens as Open Song does.
    setAcceptDrops(true);
    BuildMenus();
    BuildTransportStrip();
    SetUpDialogs();
    CreateParts();
    ConnectHandlers();
    // The client area keeps its designed size; the menu bar comes on top.
    setFixedSize(sizeHint());
    // FormCreate runs as a handler, so a failure while loading the catalogues is shown in the
    // error box instead of escaping the constructor. StartAfresh comes after it, so the loaded set
    // counts as saved, and the title is set again without an unsaved mark.
    RunHandler([this] { FormCreate(); });
    fileCommands_->StartAfresh();
    ShowFileInTitle();
}

TForm1::~TForm1() {
    // The widgets go only with QWidget's destructor, after the parts that
    // they call into (the track name's validator, the handlers). Hidden here,
    // while every part still exists, they give up the focus now and have
    // nothing left to report then.
    hide();
}

// Each part is made after those it takes by reference: the editor before almost all of them, the
// INI store and the sender before the channel commands, and the edit commands and mutes before the
// overview.
void TForm1::CreateParts() {
    editor_ = std::make_unique<ChannelEditor>(Channels, CurrentChannel, ComboBox1, Edit18, *parts_,
                                              *program_, *MidiOut);
    // Before the handlers are connected: it hears of a typed digit or a moved
    // bar ahead of the handler that follows.
    editCommands_ = std::make_unique<EditCommands>(
        EditCommandWidgets{editMenu_, {Edit11, Edit12}, Edit18}, *editor_, *parts_, *handlers_, this);
    // The mutes read the shown set through a callback, so each call sees the editor's current
    // values.
    mutes_ = std::make_unique<PartMutes>(*MidiOut, [this] { return editor_->ShownSetUp(); });
    overview_ = new PartOverview(
        {*editor_, *parts_, *program_, *editCommands_, *mutes_, *handlers_, *MidiOut}, editMenu_,
        this);
    inis_ = std::make_unique<ChannelIniStore>(Folders);
    sysex_ = std::make_unique<SystemExclusiveSender>(*MidiOut);
    channelCommands_ = std::make_unique<ChannelCommands>(*editor_, *inis_, *program_, *sysex_);
    // The device menu is given SendSetUp, which sends the GS reset and then every channel, for
    // when the module must be set up again.
    deviceMenu_ = std::make_unique<DeviceMenu>(
        DeviceMenuWidgets{KMIDI1, K1, MIDI1, DeviceGroup}, *MidiOut, *handlers_, this,
        DeviceMenuServices{windowServices_.showMessage,
                           [this](const QString &text) { services_.showError(this, text); },
                           [this] { SendSetUp(); }});
    keyboardInput_ = std::make_unique<KeyboardInputMenu>(
        KeyboardInputWidgets{MIDIIn1, KI1, InputGroup}, platform_, *MidiOut, CurrentChannel,
        *handlers_, this);
    fileCommands_ = std::make_unique<FileCommands>(*editor_, *program_, *sysex_, SaveDialog1,
                                                   OpenDialog1, windowServices_);
    // Once a song has been read, Write Song is enabled and SongOpened passes the song on to the
    // file commands and to the transport.
    songCommands_ = std::make_unique<SongCommands>(
        *editor_, *program_, *sysex_, *handlers_, SongOpenDialog, SongWriteDialog, windowServices_,
        [this] {
            WriteSong1->setEnabled(true);
            SongOpened();
        });
    transport_ = std::make_unique<Transport>(
        TransportWidgets{songPosition_, songName_, items_.Play1, items_.Stop1, items_.Rewind1,
                         items_.HoldEdits1},
        *MidiOut,
        [this] { return ShownSetUp(); }, this);
    // Before a template replaces the edited channel, that channel's unsaved changes are settled,
    // not the whole set's.
    templates_ = std::make_unique<TemplateMenu>(
        T1, Folders, *editor_, *inis_, SaveDialog2, *handlers_, windowServices_,
        [this] { return fileCommands_->SettleUnsavedChannel(CurrentChannel); });
}

void TForm1::FormCreate() {
    ToneList.clear();
    program_->LoadToneCatalogue(Folders.appDir + FromView(kToneCatalogueFile));
    program_->LoadProgramList(Folders.appDir + FromView(kProgramListFile));
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    ProgramReady = true;
    LoadFirstChannel(Channels[0], *inis_);
    ShowChannel(0);
    CopyFirstChannelValues(Channels);
    deviceMenu_->ScanForPorts();
    program_->BuildMapMenu();
    // The window is painted first; what follows reaches a device or the
    // disk, and the synthesizer's loading would compete with the first paint.
    startPending_ = true;
}

// Runs FinishStart once, whichever comes first: the zero timer queued by a paint or the timer from
// the first show. The flag is cleared before the run, so a paint during it queues nothing more.
void TForm1::FinishStartIfPending() {
    if (!startPending_)
        return;
    startPending_ = false;
    RunHandler([this] { FinishStart(); });
}

// StartFinished is set only when opening the mapper, building the templates and sending have all
// succeeded. An exception leaves it false, and the runner shows the error.
void TForm1::FinishStart() {
    deviceMenu_->OpenMapper();
    templates_->Build();
    sysex_->Send(sysex::kGsReset);
    editor_->SendSetUp();
    StartFinished = true;
}

// The reset goes first, so the channels the editor then sends reach a module in its GS default
// state.
void TForm1::SendSetUp() {
    sysex_->Send(sysex::kGsReset);
    editor_->SendSetUp();
}

// The entries are "caption|pattern". filterIndex starts at 1, so Save As first offers MML2MID
// source and Open first offers the .nn settings file.
void TForm1::SetUpDialogs() {
    SaveDialog1.title = QStringLiteral("名前をつけて保存");
    SaveDialog1.filters = {QStringLiteral("MML2MIDｿｰｽﾌｧｲﾙ(*.mml)|*.mml"),
                           QStringLiteral("SMF Format1(*.mid)|*.mid"),
                           QStringLiteral("設定ﾌｧｲﾙ(*.nn)|*.nn"),
                           QStringLiteral("全設定ﾌｧｲﾙ(*.nnx)|*.nnx")};
    OpenDialog1.title = QStringLiteral("開く");
    OpenDialog1.filters = {QStringLiteral("設定ﾌｧｲﾙ(*.nn)|*.nn"),
                           QStringLiteral("全設定ﾌｧｲﾙ(*.nnx)|*.nnx"),
                           QStringLiteral("全てのﾌｧｲﾙ(*.*)|*.*")};
    SaveDialog2.filters = {QStringLiteral("ﾃﾝﾌﾟﾚｰﾄ(*.ini)|*.ini")};
    SongOpenDialog.title = QStringLiteral("ｿﾝｸﾞを開く");
    SongOpenDialog.filters = {QStringLiteral("ｿﾝｸﾞ(*.mid *.midi)|*.mid;*.midi"),
                              QStringLiteral("全てのﾌｧｲﾙ(*.*)|*.*")};
    SongWriteDialog.title = QStringLiteral("ｿﾝｸﾞに書き出す");
    SongWriteDialog.filters = {QStringLiteral("ｿﾝｸﾞ(*.mid)|*.mid")};
}

void TForm1::RunHandler(const std::function<void()> &handler) {
    handlers_->Run(handler);
}

// exitSettled_ tells closeEvent that the question has been answered, so close() does not ask
// again. It is cleared afterwards, so a later close from the title bar asks again.
void TForm1::Exit1Click() {
    // Asked here, inside the handler, so that an error while saving is
    // shown as any other.
    if (!fileCommands_->SettleUnsaved())
        return;
    exitSettled_ = true;
    close();
    exitSettled_ = false;
}

// A close from the title bar asks here, through RunHandler, so an error while saving is shown. A
// refusal or an error leaves closing false, and the window stays open.
void TForm1::closeEvent(QCloseEvent *event) {
    bool closing = exitSettled_;
    if (!closing)
        RunHandler([this, &closing] { closing = fileCommands_->SettleUnsaved(); });
    if (!closing) {
        event->ignore();
        return;
    }
    // The song's notes end, then the keyboard's, before the port is reset,
    // which ends the rest.
    transport_->Stop();
    keyboardInput_->KI1Click();
    MidiOut->Close();
    event->accept();
}

// Each paint while the start is pending queues FinishStartIfPending for after the paint. The flag
// makes any extra queued calls do nothing.
void TForm1::paintEvent(QPaintEvent *event) {
    QMainWindow::paintEvent(event);
    if (startPending_)
        QTimer::singleShot(0, this, [this] { FinishStartIfPending(); });
}

// Only the first show arms the fallback timer and centres the window on the primary screen's
// available area. Later shows change nothing.
void TForm1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (shownBefore_)
        return;
    shownBefore_ = true;
    // A window shown minimized is not painted; the start finishes anyway.
    QTimer::singleShot(kLongestFirstPaint, this, [this] { FinishStartIfPending(); });
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The handlers, each forwarding to the part of the window that does the work.

void TForm1::ShowChannel(int index) {
    editor_->Show(index);
}
void TForm1::StoreChannel(int index) {
    editor_->Store(index);
}
ChannelBank TForm1::ShownSetUp() const {
    return editor_->ShownSetUp();
}
// The runner's finish hook: after each user action, the edit commands, the keyboard input, the
// selector names, the overview and the title are brought up to date from the current state.
void TForm1::AfterUserAction() {
    if (!editor_)
        return; // the constructor is still building the window
    editCommands_->AfterUserAction();
    keyboardInput_->FollowChannel();
    editor_->ShowNamesInSelector();
    overview_->Refresh();
    ShowFileInTitle();
}
void TForm1::ShowFileInTitle() {
    if (fileCommands_)
        setWindowTitle(fileCommands_->WindowTitle());
}
void TForm1::SendChannel(int index) {
    editor_->Send(index);
}
void TForm1::ComboBox1Change() {
    editor_->SelectorChanged();
}
// SettleUnsaved may save, cancel or let New go on. Only after it do the mutes and the channels
// reset, and StartAfresh then marks the new set as saved.
void TForm1::New1Click() {
    if (!fileCommands_->SettleUnsaved())
        return;
    // A new set-up starts with every part heard; the set-up that New sends
    // carries the real volumes. Opening a file keeps them: the user is
    // comparing set-ups with the same parts singled out.
    mutes_->Forget();
    channelCommands_->New1Click();
    fileCommands_->StartAfresh();
}
void TForm1::K2Click() {
    channelCommands_->K2Click();
}
void TForm1::KR2Click() {
    channelCommands_->KR2Click();
}
void TForm1::KA1Click() {
    channelCommands_->KA1Click();
}
void TForm1::KD1Click() {
    channelCommands_->KD1Click();
}

const ControlPair *TForm1::PairOf(const PartParameter &parameter) const {
    return parts_->PairOf(parameter);
}

const ChoiceControl *TForm1::ChoiceOf(const PartParameter &parameter) const {
    return parts_->ChoiceOf(parameter);
}

void TForm1::Edit1Change(QLineEdit *sender) {
    parts_->EditChanged(*parts_->PairOf(sender));
}
void TForm1::TrackBar1Change(QSlider *sender) {
    parts_->BarChanged(*parts_->PairOf(sender));
}
void TForm1::Edit14Change(QLineEdit *sender) {
    parts_->EditChanged(*parts_->PairOf(sender));
}
void TForm1::TrackBar14Change(QSlider *sender) {
    parts_->BarChanged(*parts_->PairOf(sender));
}

void TForm1::Edit11Change() {
    program_->Edit11Change();
}
void TForm1::PopClick(int tag) {
    program_->PopClick(tag);
}
void TForm1::PopClick2(int tag) {
    program_->PopClick2(tag);
}

// The song stops before the device menu changes the port.
void TForm1::ChangeDeveice(QAction *item, int deviceId) {
    transport_->Stop();
    deviceMenu_->ChangeDeveice(item, deviceId);
}
void TForm1::K1Click() {
    transport_->Stop();
    deviceMenu_->K1Click();
}
void TForm1::ChangeInput(QAction *item, int inputId) {
    keyboardInput_->ChangeInput(item, inputId);
}
void TForm1::KI1Click() {
    keyboardInput_->KI1Click();
}
void TForm1::Play1Click() {
    transport_->Play();
}
void TForm1::Stop1Click() {
    transport_->Stop();
}
void TForm1::Rewind1Click() {
    transport_->Rewind();
}
void TForm1::HoldEdits1Click(bool hold) {
    transport_->SetHoldEdits(hold);
}
// The muted parts are silenced again after each system message that resets the module.
void TForm1::GMSYstemM1Click() {
    sysex_->Send(sysex::kGmSystemOn);
    mutes_->SilenceAgainAfterReset();
}
void TForm1::GSResetS1Click() {
    sysex_->Send(sysex::kGsReset);
    mutes_->SilenceAgainAfterReset();
}
void TForm1::SC88Mode111Click(int mode) {
    sysex_->Send(sysex::Sc88ModeMessage(mode));
    mutes_->SilenceAgainAfterReset();
}

void TForm1::KA2Click() {
    templates_->KA2Click();
}
void TForm1::Save1Click() {
    fileCommands_->Save1Click();
}
void TForm1::SaveAs1Click() {
    fileCommands_->SaveAs1Click();
}
void TForm1::Open1Click() {
    fileCommands_->Open1Click();
}

// std::filesystem works on the name's bytes as given, so a name that is not UTF-8 still opens;
// FromFileName makes only the text the dialog shows. Song names open as songs. Any other name
// opens as a settings file inside RunHandler, so its errors reach the error box.
void TForm1::OpenFromCommandLine(const std::string &path) {
    // The name's own bytes reach open(); the dialog offers it the next time.
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    if (song::IsSongFileName(absolute)) {
        SongOpenDialog.fileName = FromFileName(absolute);
        OpenSongFile(absolute);
        return;
    }
    OpenDialog1.fileName = FromFileName(absolute);
    RunHandler([this, absolute] { fileCommands_->OpenSettingsFile(absolute); });
}

void TForm1::OpenSong1Click() {
    songCommands_->OpenSongClick();
}
void TForm1::WriteSong1Click() {
    songCommands_->WriteSongClick();
}
void TForm1::OpenSongFile(const std::string &path) {
    songCommands_->OpenSong(path);
}
const SongInWindow &TForm1::CurrentSong() const {
    return songCommands_->Current();
}
bool TForm1::SongBeingRead() const {
    return songCommands_->Reading();
}
void TForm1::SongOpened() {
    fileCommands_->SongOpened(CurrentSong().path);
    transport_->SetSong(CurrentSong().schedules, CurrentSong().name);
}

// Escape and Home trigger Stop and Rewind only when those items are enabled and no modifier is
// held. Any other key goes on to QMainWindow.
void TForm1::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        items_.Stop1->isEnabled()) {
        items_.Stop1->trigger();
        return;
    }
    if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier &&
        items_.Rewind1->isEnabled()) {
        items_.Rewind1->trigger();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Only a single local file with a song's name is accepted; anything else leaves the drag refused.
void TForm1::dragEnterEvent(QDragEnterEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls[0].isLocalFile() &&
        song::IsSongFileName(FileNameBytes(urls[0].toLocalFile())))
        event->acceptProposedAction();
}

// The checks are made again here. The dialog remembers the name as text, while the song opens
// under FileNameOnDisk's bytes, which may be the Shift-JIS name.
void TForm1::dropEvent(QDropEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls[0].isLocalFile())
        return;
    const QString name = urls[0].toLocalFile();
    if (!song::IsSongFileName(FileNameBytes(name)))
        return;
    event->acceptProposedAction();
    SongOpenDialog.fileName = name;
    OpenSongFile(FileNameOnDisk(name));
}
