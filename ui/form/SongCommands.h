#pragma once
// Open Song and Write to Song: the set-up a song gives the sixteen parts
// becomes the window's, and the window's goes back into a copy of the song.
// The window keeps the song it opened, and what a port needs to play it.

#include "gs/ChannelData.h"
#include "midi/Schedule.h"
#include "ui/form/FormServices.h"
#include "ui/form/Transport.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class ChannelEditor;
class HandlerRunner;
class ProgramGroup;
class SystemExclusiveSender;
namespace song {
struct Song;
}

// What the window tells of the song it holds.
struct SongInWindow {
    SongSchedules schedules; // null while no song is open
    QString name;            // the file's name as shown
    std::string path;        // its path as bytes
};

class SongCommands : public QObject {
  public:
    SongCommands(ChannelEditor &editor, ProgramGroup &program, SystemExclusiveSender &sysex,
                 HandlerRunner &handlers, FileDialogState &openDialog, FileDialogState &writeDialog,
                 WindowServices services, std::function<void()> opened);
    ~SongCommands() override;

    void OpenSongClick();
    void WriteSongClick();
    // Reads the song named by its bytes on a thread of its own, so that a
    // long song never holds the window up, and then, as a user action of its
    // own (one undoable step), sets the sixteen channels to the song's
    // set-up, shows the current channel and sends every channel as after
    // Open. A file that is no song says why and changes nothing.
    void OpenSong(const std::string &path);

    const SongInWindow &Current() const { return current_; }
    // A song is being read: its set-up is not in the window yet.
    bool Reading() const { return pending_ > 0; }

  private:
    struct ReadSong;
    // A thread that reads one song; it ends by itself once the file is read,
    // or soon after it is asked to stop, and then posts nothing.
    struct ReaderThread {
        std::thread thread;
        std::atomic<bool> stop = false;
        std::atomic<bool> ended = false;
    };
    // Null when the read was asked to stop.
    static std::shared_ptr<ReadSong> ReadSongFile(unsigned id, const std::string &path,
                                                  const std::atomic<bool> &stop);
    void Apply(const ReadSong &read);
    // Joins the readers that have ended, which is at once.
    void JoinEndedReaders();

    ChannelEditor &editor_;
    ProgramGroup &program_;
    SystemExclusiveSender &sysex_;
    HandlerRunner &handlers_;
    FileDialogState &openDialog_;
    FileDialogState &writeDialog_;
    WindowServices services_;
    std::function<void()> opened_;

    std::string path_; // the opened song's path as bytes
    std::shared_ptr<const song::Song> song_;
    SongInWindow current_;
    int pending_ = 0;         // reads started and not yet applied
    unsigned latestRead_ = 0; // only the last read asked for is applied
    std::vector<std::unique_ptr<ReaderThread>> readers_;
};
