/*
 * Opens and writes songs for the window. OpenSong reads each file on its own thread, which also
 * builds the channel set-up and two schedules. The result is queued to the application's thread,
 * where Apply installs it only if no later open was started since. Each reader keeps its thread
 * with stop and ended flags: ended readers are joined at the next open or apply, and the
 * destructor stops and joins the rest. WriteSongClick saves the last opened song together with the
 * editor's current channels.
 */
#include "ui/form/SongCommands.h"

#include "files/FileMessages.h"
#include "midi/SystemMessages.h"
#include "song/SmfReader.h"
#include "song/SongSchedule.h"
#include "song/SongSetUp.h"
#include "song/SongWriter.h"
#include "ui/form/ChannelEditor.h"
#include "ui/form/FileNames.h"
#include "ui/form/HandlerRunner.h"
#include "ui/form/ProgramGroup.h"
#include "ui/form/SystemExclusiveSender.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
QString Message(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

// Everything a reader hands back to the window; `id` tells which OpenSong asked for it.
struct SongCommands::ReadSong {
    unsigned id = 0;
    std::string path;
    song::SmfReadResult read;
    ChannelBank channels{};
    SongSchedules schedules;
};

SongCommands::SongCommands(ChannelEditor &editor, ProgramGroup &program,
                           SystemExclusiveSender &sysex, HandlerRunner &handlers,
                           FileDialogState &openDialog, FileDialogState &writeDialog,
                           WindowServices services, std::function<void()> opened)
    : editor_(editor), program_(program), sysex_(sysex), handlers_(handlers),
      openDialog_(openDialog), writeDialog_(writeDialog), services_(std::move(services)),
      opened_(std::move(opened)) {}

SongCommands::~SongCommands() {
    // Closing the window while a long song is read must not wait for the
    // whole file: every reader is asked to stop first, and then joined.
    for (const std::unique_ptr<ReaderThread> &reader : readers_)
        reader->stop.store(true, std::memory_order_relaxed);
    for (const std::unique_ptr<ReaderThread> &reader : readers_)
        reader->thread.join();
}

void SongCommands::OpenSongClick() {
    if (!services_.runFileDialog(openDialog_, false))
        return;
    OpenSong(FileNameOnDisk(openDialog_.fileName));
}

std::shared_ptr<SongCommands::ReadSong>
SongCommands::ReadSongFile(unsigned id, const std::string &path, const std::atomic<bool> &stop) {
    auto reading = std::make_shared<ReadSong>();
    reading->id = id;
    reading->path = path;
    // The stop flag is passed in so the reader can give up partway through a long file.
    reading->read = song::ReadSmfFile(path, &stop);
    if (reading->read.song) {
        reading->channels = song::ReadSetUp(*reading->read.song).channels;
        // Checked before the schedules are built, which is the costly part; a stopped read returns
        // null and queues nothing.
        if (stop.load(std::memory_order_relaxed))
            return nullptr;
        const song::Song &read = *reading->read.song;
        reading->schedules = {
            std::make_shared<const Schedule>(song::BuildSchedule(read, song::EditorSetUp::UntilFirstNote)),
            std::make_shared<const Schedule>(song::BuildSchedule(read, song::EditorSetUp::WholeSong))};
    }
    return stop.load(std::memory_order_relaxed) ? nullptr : reading;
}

void SongCommands::OpenSong(const std::string &path) {
    JoinEndedReaders();
    // Each open takes a larger id. If A (id 1) finishes after B (id 2) was asked for, Apply sees 1
    // != 2 and drops A.
    const unsigned id = ++latestRead_;
    ++pending_;
    // The answer goes through the application and finds the window only if
    // it is still there.
    QPointer<SongCommands> self(this);
    // The unique_ptr keeps each ReaderThread at a fixed address, so the thread's references to
    // stop and ended stay valid as readers_ grows.
    ReaderThread &reader = *readers_.emplace_back(std::make_unique<ReaderThread>());
    reader.thread = std::thread([self, id, path, &stop = reader.stop, &ended = reader.ended] {
        if (std::shared_ptr<ReadSong> reading = ReadSongFile(id, path, stop))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, reading] {
                    if (self)
                        self->Apply(*reading);
                },
                Qt::QueuedConnection);
        // Set last, with release, to pair with the acquire in JoinEndedReaders, so that join never
        // waits on a thread that is still reading.
        ended.store(true, std::memory_order_release);
    });
}

void SongCommands::JoinEndedReaders() {
    // Only readers that have set ended are joined and removed; the others are left running.
    std::erase_if(readers_, [](const std::unique_ptr<ReaderThread> &reader) {
        if (!reader->ended.load(std::memory_order_acquire))
            return false;
        reader->thread.join();
        return true;
    });
}

void SongCommands::Apply(const ReadSong &reading) {
    JoinEndedReaders();
    --pending_;
    if (reading.id != latestRead_)
        return; // another song was asked for since
    handlers_.Run([&] {
        if (!reading.read.song) {
            // A failed read only shows its message; the current song and channels stay as they
            // were.
            services_.showMessage(Message(reading.read.message));
            return;
        }
        // The GS reset goes first, so the module starts from its reset state before the new
        // channels' bank and set-up are sent.
        sysex_.Send(sysex::kGsReset);
        editor_.Channels() = reading.channels;
        editor_.Show(editor_.Current());
        program_.SendShownBank();
        editor_.SendSetUp();
        path_ = reading.path;
        song_ = reading.read.song;
        // With no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
        // name: "/m/song.mid" gives "song.mid".
        const std::string_view name = std::string_view(path_).substr(path_.find_last_of('/') + 1);
        current_ = {reading.schedules, FromFileName(name), path_};
        // The path up to and including its last slash, "/m/" in that example, becomes where the
        // write dialog starts.
        writeDialog_.initialDir = FromFileName(path_.substr(0, path_.size() - name.size()));
        opened_();
        if (const std::string repairs = song::RepairReport(reading.read.repairs); !repairs.empty())
            services_.showMessage(Message(repairs));
    });
}

void SongCommands::WriteSongClick() {
    if (!song_)
        return;
    if (!services_.runFileDialog(writeDialog_, true))
        return;
    writeDialog_.fileName = SaveFileName(writeDialog_);
    // The shown channel's edits are stored first, so the written set-up includes what is on screen
    // but not yet kept.
    editor_.Store(editor_.Current());
    const std::optional<std::string> notes =
        song::WriteSongWithSetUp(FileNameBytes(writeDialog_.fileName), *song_, editor_.Channels());
    // No value means the file could not be written; a non-empty string holds notes about the write
    // to show.
    if (!notes)
        services_.showMessage(Message(kCannotSaveMessage));
    else if (!notes->empty())
        services_.showMessage(Message(*notes));
}
