/*
 * Builds the main window in a temporary folder for tests. Every dialog and message box it would
 * show is replaced by a lambda that logs what was asked and answers from queues the test fills
 * beforehand. Files and scripted answers are set up before Start(), which constructs the window
 * and runs FinishStart(). Afterwards the recorder's traffic is read back as texts, or replayed
 * into a ModuleModel and compared with the set-up the window shows. FifoReleaser runs a watcher
 * thread that frees a reader stuck on a FIFO.
 */
#include "tests/support/FormHarness.h"

#include "gs/SetUpHistory.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FormHarness::FormHarness(std::vector<std::string> devices) : platform(std::move(devices)) {}

FormHarness::~FormHarness() = default;

void FormHarness::CopyShippedData() {
    // Copies every file below the build's data folder and keeps its relative path, e.g.
    // source/x/y.ini becomes AppDir()+"data/x/y.ini". QFile::copy does not overwrite, so a file
    // written here earlier stays.
    const QString source = QStringLiteral(SHIPPED_APP_DIR "/data");
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString target = AppDir() + QStringLiteral("data/") + QDir(source).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
}

void FormHarness::WriteFile(const QString &relativePath, const QByteArray &bytes) {
    const QString path = AppDir() + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY returns from this function on failure, so nothing is written then.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void FormHarness::RemoveFile(const QString &relativePath) { QFile::remove(AppDir() + relativePath); }

TForm1 &FormHarness::Start() {
    FormServices services;
    services.showError = [this](QWidget *, const QString &text) { errors.append(text); };
    services.showMessage = [this](QWidget *, const QString &text) { messages.append(text); };
    // Each request is logged first. An empty queue or an empty scripted path cancels the dialog.
    // Otherwise the answer's file and filter entry go into the state the window reads back.
    services.runFileDialog = [this](QWidget *, FileDialogState &state, bool) {
        dialogsShown.push_back(state);
        if (dialogAnswers.empty())
            return false;
        const auto [path, filterIndex] = dialogAnswers.front();
        dialogAnswers.pop_front();
        if (path.isEmpty())
            return false;
        state.fileName = path;
        state.filterIndex = filterIndex;
        return true;
    };
    services.askToSave = [this](QWidget *, const QString &text) {
        saveQuestions.append(text);
        if (saveAnswers.empty())
            return SaveAnswer::Discard;
        const SaveAnswer answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    };
    services.askToWrite = [this](QWidget *, const QString &text) {
        writeQuestions.append(text);
        if (writeAnswers.empty())
            return false;
        const bool answer = writeAnswers.front();
        writeAnswers.pop_front();
        return answer;
    };
    services.openDocument = [this](const QString &path, const QString &) {
        openedDocuments.append(path);
        // Reports the help page as opened only when documentViewer is true; the second argument is
        // ignored.
        return documentViewer;
    };
    services.showAbout = [this](QWidget *) { ++aboutShown; };
    // Sent() and PlayedModule() read only the recorder, so they see none of a window run on
    // another platform.
    MidiPlatform &used = platformInUse ? *platformInUse : platform;
    // With `installed` set, the window gets those program folders instead of the temporary folder.
    form = installed ? std::make_unique<TForm1>(used, *installed, services)
                     : std::make_unique<TForm1>(used, AppDir(), services);
    FinishStart();
    return *form;
}

void FormHarness::FinishStart() {
    // The window finishes its start after its first paint; it is not shown
    // here. A start that stopped at an error never does.
    form->FinishStartIfPending();
    // processEvents handles what is pending; sendPostedEvents then delivers events posted during
    // that pass.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

QStringList FormHarness::Sent() const {
    QStringList texts;
    for (const std::string &text : platform.MessageTexts())
        texts.append(QString::fromStdString(text));
    return texts;
}

void FormHarness::Type(QLineEdit *edit, const QString &text) {
    // Selecting first makes the key clicks replace the text instead of appending to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QLineEdit *FormHarness::Edit(int number) const {
    // Looks the edit up by object name, e.g. Edit(3) finds "Edit3"; null when there is none.
    return form->findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(number));
}

const PartParameter *FormHarness::RowOf(const QLineEdit *edit) const {
    for (const PartParameter &row : kPartParameters)
        if (const ControlPair *pair = form->PairOf(row); pair && pair->edit == edit)
            return &row;
    return nullptr;
}

QSlider *FormHarness::Bar(int number) const {
    return form->findChild<QSlider *>(QStringLiteral("TrackBar%1").arg(number));
}

void FormHarness::Trigger(const char *actionName) {
    auto *action = form->findChild<QAction *>(QString::fromLatin1(actionName));
    // A missing action fails the test with its name and returns before the trigger.
    QVERIFY2(action, actionName);
    action->trigger();
}

void FormHarness::AnswerDialog(const QString &path, int filterIndex) { dialogAnswers.emplace_back(path, filterIndex); }

ModuleModel FormHarness::PlayedModule() const {
    ModuleModel module;
    // Replays the recorder's events into a fresh module, in recorded order.
    module.Play(platform.Events());
    return module;
}

std::string FormHarness::ModuleLag() const {
    const ModuleModel expected = ModuleAfterSetUp(form->ShownSetUp());
    const ModuleModel played = PlayedModule();
    return played == expected ? std::string() : played.Difference(expected);
}

QString ChannelDifferences(const ChannelBank &actual, const ChannelBank &expected) {
    QString text;
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (!SameSettings(actual[channel], expected[channel]))
            text += QStringLiteral("channel %1 differs; ").arg(channel + 1);
    return text;
}

QStringList Captions(const QMenu *menu) {
    QStringList captions;
    for (const QAction *item : menu->actions())
        captions.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    return captions;
}

QAction *ItemCaptioned(const QMenu *menu, const QString &caption) {
    for (QAction *item : menu->actions())
        if (item->text() == caption)
            return item;
    return nullptr;
}

FifoReleaser::FifoReleaser(const QString &path) : path_(QFile::encodeName(path)) {
    QDir().mkpath(QFileInfo(path).path());
    // created_ is false when mkfifo fails, for instance when the path already exists.
    created_ = ::mkfifo(path_.constData(), 0644) == 0;
    // The watcher starts last, once path_ is set.
    watcher_ = std::thread([this] { Watch(); });
}

FifoReleaser::~FifoReleaser() {
    Released();
}

bool FifoReleaser::Released() {
    // Setting done_ before the join ends both of Watch's loops within one 20 ms sleep.
    done_ = true;
    if (watcher_.joinable())
        watcher_.join();
    return released_;
}

void FifoReleaser::Watch() {
    using namespace std::chrono_literals;
    // Three seconds of grace before any reader is released.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!done_ && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    while (!done_) {
        // A non-blocking write open of a FIFO fails while no reader has it open, so success means
        // a reader is waiting. Closing at once gives that reader end of file. Polling goes on, so
        // later readers are released too.
        const int writer = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
            released_ = true;
        }
        std::this_thread::sleep_for(20ms);
    }
}
