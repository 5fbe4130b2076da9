#pragma once
// Playing the open song through the current device: from the start, or from
// where it stopped. Playing sends the window's set-up of all sixteen
// channels first, so the song is heard through the parts as edited; every
// edit meanwhile goes out at once, between the song's messages. Stopping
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
    void SetSong(std::shared_ptr<const Schedule> song, const QString &name);
    void Play();
    void Stop();
    bool Playing() const { return progress_ != nullptr; }
    // Where playing goes on from, in the song.
    std::int64_t Position() const { return position_; }
    // What the position shows: "bar:beat  m:ss.s".
    static QString PositionText(const Schedule *song, std::int64_t nanoseconds);

  private:
    // The timer's turn: shows the port's progress; a song that has played to
    // its end stops and goes back to the start. A port that closed (the
    // device changed, or failed) stopped the song as it closed.
    void Follow();
    void EndPlaying();
    void SendShownSetUp();
    void Show();

    TransportWidgets w_;
    CMidiOutDevice &device_;
    std::function<ChannelBank()> shownSetUp_;
    QTimer *timer_;
    std::shared_ptr<const Schedule> song_;
    QString name_;
    std::shared_ptr<PlaybackProgress> progress_; // while playing
    int playingPort_ = 0; // the device's port that plays it
    std::int64_t position_ = 0;
};
