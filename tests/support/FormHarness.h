#pragma once
// A main window in a folder of its own, with a recorder under the MIDI
// output and scripted answers for its dialogs.

#include "gs/PartParameters.h"
#include "ui/form/MainForm.h"
#include "ui/form/PartControls.h"
#include "tests/support/ModuleModel.h"
#include "tests/support/RecordingMidiPlatform.h"

#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <thread>

class QAction;
class QLineEdit;
class QMenu;
class QSlider;

struct FormHarness {
    // `devices` are the names of the output ports the recorder offers.
    explicit FormHarness(std::vector<std::string> devices = {"Port A", "Port B"});
    ~FormHarness();

    // Copies the data files that the build ships into this window's folder.
    void CopyShippedData();
    void WriteFile(const QString &relativePath, const QByteArray &bytes);
    void RemoveFile(const QString &relativePath);
    // Creates the window, which runs its start-up sequence, and lets it
    // finish the steps that follow its first showing.
    TForm1 &Start();
    void FinishStart();

    QString AppDir() const { return folder.path() + QLatin1Char('/'); }
    QStringList Sent() const;
    void ClearTraffic() { platform.Clear(); }
    // The module after playing all the recorded traffic.
    ModuleModel PlayedModule() const;
    // Where that module differs from the window's channels sent whole; empty
    // when it plays what the window shows.
    std::string ModuleLag() const;

    // Types as the user does: the edit's text is selected, then replaced key by key.
    void Type(QLineEdit *edit, const QString &text);
    QLineEdit *Edit(int number) const;
    // The row of the part table that the edit is bound to; null for none.
    const PartParameter *RowOf(const QLineEdit *edit) const;
    QSlider *Bar(int number) const;
    void Trigger(const char *actionName);

    // The next file dialog answers with this file and filter entry; an empty
    // path cancels it.
    void AnswerDialog(const QString &path, int filterIndex = 1);

    QTemporaryDir folder;
    // Set to start the window as an installed program would; by default it
    // runs from `folder` alone.
    std::optional<ProgramFolders> installed;
    RecordingMidiPlatform platform;
    // Set to run the window on another platform (the machine's own) instead
    // of the recorder.
    MidiPlatform *platformInUse = nullptr;
    std::unique_ptr<TForm1> form;
    QStringList errors;   // stop-icon boxes
    QStringList messages; // plain message boxes
    QStringList openedDocuments;
    int aboutShown = 0;
    std::deque<std::pair<QString, int>> dialogAnswers;
    // The answers to "save the changes?", in turn; with none left, the
    // changes are dropped. Each question asked is kept.
    std::deque<SaveAnswer> saveAnswers;
    QStringList saveQuestions;
    // The questions before a write that loses something, and the answers
    // (true: write); none left answers Cancel.
    std::deque<bool> writeAnswers;
    QStringList writeQuestions;
    // Whether the desktop has a viewer for the help page.
    bool documentViewer = true;
    std::vector<FileDialogState> dialogsShown;
};

// The channels whose names or numbers differ, as "channel N differs; " each.
QString ChannelDifferences(const ChannelBank &actual, const ChannelBank &expected);

// A menu's items as captions, a separator as "-".
QStringList Captions(const QMenu *menu);
QAction *ItemCaptioned(const QMenu *menu, const QString &caption);

// A FIFO that the window is handed where a file should be. A reader that is
// still waiting for a writer after a few seconds is let go (a writer opens
// and closes, which reads as an empty file), so that a test fails instead of
// hanging; Released() then says so.
class FifoReleaser {
  public:
    explicit FifoReleaser(const QString &path);
    ~FifoReleaser();
    FifoReleaser(const FifoReleaser &) = delete;
    FifoReleaser &operator=(const FifoReleaser &) = delete;

    bool Created() const { return created_; }
    // Stops watching; true when a reader had to be let go.
    bool Released();

  private:
    void Watch();

    QByteArray path_;
    bool created_ = false;
    std::atomic<bool> done_{false};
    std::atomic<bool> released_{false};
    std::thread watcher_;
};

// The GS Reset as the recorder writes it.
inline const QString kGsResetText = QStringLiteral("F0 41 10 42 12 40 00 7F 00 41 F7");
