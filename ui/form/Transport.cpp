/*
 * Plays the open song's schedule through the device and keeps the position label and the play,
 * stop, rewind and hold actions in step with it. Play sends the shown set-up, then what the song
 * had sent up to the position, and then hands the chosen schedule and a shared progress object to
 * the device. The timer's Follow reads that progress every kShowEveryMs. Playing() only tests
 * whether progress_ is set, so each way of ending a play resets it. SetSong, Rewind and
 * SetHoldEdits stop first, and Rewind and SetHoldEdits play again if a song was playing.
 */
#include "ui/form/Transport.h"

#include "gs/ChannelTransmit.h"
#include "midi/MidiConstants.h"
#include "midi/MidiOutDevice.h"
#include "song/SongSchedule.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {
// One tenth of a second, the smallest step the position text shows.
constexpr std::int64_t kNanosecondsPerTenth = 100'000'000;
constexpr std::int64_t kTenthsPerMinute = 600;
} // namespace

// The timer is the connection's context, so Follow is never called once the timer is gone. Show
// runs once so the actions start disabled when there is no song.
Transport::Transport(TransportWidgets widgets, CMidiOutDevice &device,
                     std::function<ChannelBank()> shownSetUp, QObject *timerParent)
    : w_(widgets), device_(device), shownSetUp_(std::move(shownSetUp)),
      timer_(new QTimer(timerParent)) {
    timer_->setInterval(kShowEveryMs);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Follow(); });
    Show();
}

// The timer belongs to timerParent, so it is only stopped here and not deleted.
Transport::~Transport() {
    timer_->stop();
}

// The name is dropped when there is no asWritten schedule, so the label is empty whenever there is
// nothing to play.
void Transport::SetSong(SongSchedules song, const QString &name) {
    Stop();
    song_ = std::move(song);
    name_ = song_.asWritten ? name : QString();
    position_ = 0;
    Show();
}

// Either schedule may be null, so every caller has to check the result.
const Schedule *Transport::Playable() const {
    return (holdEdits_ ? song_.editsHeld : song_.asWritten).get();
}

void Transport::Play() {
    const Schedule *song = Playable();
    if (!song || Playing() || !device_.IsOpen())
        return;
    // A position at or past the end, left from an earlier play, starts the song over from 0.
    if (position_ >= song->lengthNanoseconds)
        position_ = 0;
    // The set-up goes first so that the song's own state at the position, sent next, overrides it
    // as it would have during play.
    SendShownSetUp();
    SendSongStateAtPosition();
    progress_ = std::make_shared<PlaybackProgress>();
    progress_->nanoseconds = position_;
    // Remembered so that Follow can tell when the device has moved to another port.
    playingPort_ = device_.PortNumber();
    device_.Play(holdEdits_ ? song_.editsHeld : song_.asWritten, position_, progress_);
    timer_->start();
    Show();
}

void Transport::Stop() {
    if (!Playing())
        return;
    // The position must be read before EndPlaying resets progress_.
    position_ = progress_->nanoseconds.load();
    EndPlaying();
}

void Transport::Rewind() {
    const bool playing = Playing();
    Stop();
    position_ = 0;
    Show();
    if (playing)
        Play();
}

void Transport::SetHoldEdits(bool hold) {
    if (hold == holdEdits_)
        return;
    // Stopping keeps position_, so the other schedule goes on from the same point.
    const bool playing = Playing();
    Stop();
    holdEdits_ = hold;
    Show();
    if (playing)
        Play();
}

void Transport::Follow() {
    if (!Playing())
        return;
    position_ = progress_->nanoseconds.load();
    // On a closed or changed port only the progress is dropped: the device is not told to stop and
    // no set-up is sent.
    if (!device_.IsOpen() || device_.PortNumber() != playingPort_) {
        timer_->stop();
        progress_.reset();
        Show();
        return;
    }
    if (progress_->finished.load()) {
        // Finished with messages still to come: the port was lost under it
        // (its server went away) and the song stays where it was.
        const Schedule &song = *Playable();
        // If the last message time is at or before the position, the song played out. Example:
        // last message at 90 s, position 90.2 s means played, so the position goes back to 0.
        const bool played = song.messages.empty() || song.messages.back().nanoseconds <= position_;
        EndPlaying();
        if (played)
            position_ = 0;
        Show();
        return;
    }
    Show();
}

// progress_ is reset before Show so that the actions show the stopped state.
void Transport::EndPlaying() {
    timer_->stop();
    progress_.reset();
    device_.StopPlaying();
    SendShownSetUp();
    Show();
}

void Transport::SendShownSetUp() {
    // Every part setting, even at its default: the song may have moved one
    // (a pan sweep, a bend range) after the channel's first note.
    const ChannelBank setUp = shownSetUp_();
    for (int channel = 0; channel < kChannelCount; ++channel)
        TransmitChannel(device_, channel, setUp[channel], PartSettings::All);
}

void Transport::SendSongStateAtPosition() {
    // At 0 the song has sent nothing yet, so there is no state to resume.
    if (position_ <= 0)
        return;
    for (const std::vector<std::uint8_t> &dataSet : song::ResumePartDataSets(*Playable(), position_))
        device_.LongMsg(dataSet.data(), static_cast<int>(dataSet.size()));
    for (const std::uint32_t message : song::ResumeMessages(*Playable(), position_)) {
        // A message packs status, data1 and data2 into its low three bytes. Example: 0x00402390
        // gives status 0x90, data1 0x23 and data2 0x40.
        const int status = static_cast<int>(message & 0xFF);
        const int data1 = static_cast<int>((message >> 8) & 0x7F);
        const int data2 = static_cast<int>((message >> 16) & 0x7F);
        const int channel = status & midi::kChannelMask;
        // Through the device's controller, so that a muted part's volume
        // stays silent.
        if ((status & midi::kKindMask) == midi::kControlChange)
            device_.ControlChange(channel, data1, data2);
        else
            device_.ShortMsg(status & midi::kKindMask, channel, data1, data2);
    }
}

void Transport::Show() {
    const bool song = Playable() != nullptr;
    w_.position->setText(PositionText(Playable(), position_));
    w_.songName->setText(name_);
    w_.play->setEnabled(song && !Playing());
    w_.stop->setEnabled(Playing());
    w_.rewind->setEnabled(song && (Playing() || position_ > 0));
    if (w_.holdEdits->isChecked() != holdEdits_)
        w_.holdEdits->setChecked(holdEdits_);
}

// upper_bound finds the first beat mark after the time, and the one before it is the current bar
// and beat. This needs beats sorted by time. Before the first mark, or with no song, it shows 1:1.
QString Transport::PositionText(const Schedule *song, std::int64_t nanoseconds) {
    int bar = 1;
    int beat = 1;
    if (song) {
        const auto after = std::upper_bound(
            song->beats.begin(), song->beats.end(), nanoseconds,
            [](std::int64_t time, const BeatMark &mark) { return time < mark.nanoseconds; });
        if (after != song->beats.begin()) {
            bar = std::prev(after)->bar;
            beat = std::prev(after)->beat;
        }
    }
    // Example: 83,450,000,000 ns is 834 tenths, which gives minutes 834/600 = 1, seconds 234/10 =
    // 23 and tenth 4, so "1:23.4". Negative times show as 0:00.0.
    const std::int64_t tenths = std::max<std::int64_t>(nanoseconds, 0) / kNanosecondsPerTenth;
    return QStringLiteral("%1:%2  %3:%4.%5")
        .arg(bar)
        .arg(beat)
        .arg(tenths / kTenthsPerMinute)
        .arg(tenths % kTenthsPerMinute / 10, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}
