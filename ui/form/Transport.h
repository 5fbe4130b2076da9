#pragma once
// Playing the open song through the current device: from the start, or from
// where it stopped. Playing sends the window's set-up of all sixteen
// channels first, so the song is heard through the parts as edited, and,
// from the middle, what the song had sent until there; every edit meanwhile
// goes out at once, between the song's messages. From each channel's first
// note the song plays as written, so an edit holds until the song next
// changes the value, unless the edited values are held for the whole song. Stopping
// (and closing, a change of device or of song) ends every sounding note and
// resets the channels' controllers, which puts expression back to 127 on a
// GS module, and the song may have moved a part's pan, bend range, tuning
// or key shift after its first note: the window's whole set-up is sent again
// so that the module and the window agree. The position comes from the playing port's progress,
// read by a timer on the window's thread, which never waits for the port.

#include "gs/ChannelData.h"
#include "midi/Schedule.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CMidiOutDevice;
class QAction;
class QLabel;
class QObject;
class QTimer;

struct TransportWidgets {
    QLabel *position; // bar:beat and m:ss.s
    QLabel *songName;
    QAction *play;    // the menu's items, which the strip's buttons show
    QAction *stop;
    QAction *rewind;
    QAction *holdEdits; // checkable: the edited values hold for the whole song
};

// A song as the transport plays it, in either way (see song::EditorSetUp).
struct SongSchedules {
    std::shared_ptr<const Schedule> asWritten; // null for no song
    std::shared_ptr<const Schedule> editsHeld;
};

class Transport {
  public:
    // How often the position is shown anew while a song plays.
    static constexpr int kShowEveryMs = 50;

    Transport(TransportWidgets widgets, CMidiOutDevice &device,
              std::function<ChannelBank()> shownSetUp, QObject *timerParent);
    ~Transport();
    Transport(const Transport &) = delete;
    Transport &operator=(const Transport &) = delete;

    // The song to play from now on (null for none), shown under its name. A
    // song that plays stops first, and the new one plays from its start.
    void SetSong(SongSchedules song, const QString &name);
    void Play();
    void Stop();
    // Back to the start; a song that plays goes on from there.
    void Rewind();
    // Whether the edited values hold for the whole song (the switch of the
    // same name); a song that plays goes on from where it is in the new way.
    void SetHoldEdits(bool hold);
    bool HoldsEdits() const { return holdEdits_; }
    bool Playing() const { return progress_ != nullptr; }
    // Where playing goes on from, in the song.
    std::int64_t Position() const { return position_; }
    // What the position shows: "bar:beat  m:ss.s".
    static QString PositionText(const Schedule *song, std::int64_t nanoseconds);

  private:
    // The timer's turn: shows the port's progress; a song that has played to
    // its end stops and goes back to the start. A port that closed or was
    // lost (the device changed, its server went away) stopped the song as
    // it went, and the position stays where the song was.
    void Follow();
    void EndPlaying();
    void SendShownSetUp();
    // What the song had sent until the position, after the set-up.
    void SendSongStateAtPosition();
    void Show();
    const Schedule *Playable() const;

    TransportWidgets w_;
    CMidiOutDevice &device_;
    std::function<ChannelBank()> shownSetUp_;
    QTimer *timer_;
    SongSchedules song_;
    bool holdEdits_ = false;
    QString name_;
    std::shared_ptr<PlaybackProgress> progress_; // while playing
    int playingPort_ = 0; // the device's port that plays it
    std::int64_t position_ = 0;
};
