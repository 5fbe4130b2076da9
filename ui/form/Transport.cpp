#include "ui/form/Transport.h"

#include "gs/ChannelTransmit.h"
#include "midi/MidiOutDevice.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {
constexpr std::int64_t kNanosecondsPerTenth = 100'000'000;
constexpr std::int64_t kTenthsPerMinute = 600;
} // namespace

Transport::Transport(TransportWidgets widgets, CMidiOutDevice &device,
                     std::function<ChannelBank()> shownSetUp, QObject *timerParent)
    : w_(widgets), device_(device), shownSetUp_(std::move(shownSetUp)),
      timer_(new QTimer(timerParent)) {
    timer_->setInterval(kShowEveryMs);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Follow(); });
    Show();
}

Transport::~Transport() {
    timer_->stop();
}

void Transport::SetSong(std::shared_ptr<const Schedule> song, const QString &name) {
    Stop();
    song_ = std::move(song);
    name_ = song_ ? name : QString();
    position_ = 0;
    Show();
}

void Transport::Play() {
    if (!song_ || Playing() || !device_.IsOpen())
        return;
    if (position_ >= song_->lengthNanoseconds)
        position_ = 0;
    SendShownSetUp();
    progress_ = std::make_shared<PlaybackProgress>();
    progress_->nanoseconds = position_;
    playingPort_ = device_.PortNumber();
    device_.Play(song_, position_, progress_);
    timer_->start();
    Show();
}

void Transport::Stop() {
    if (!Playing())
        return;
    position_ = progress_->nanoseconds.load();
    EndPlaying();
}

void Transport::Follow() {
    if (!Playing())
        return;
    position_ = progress_->nanoseconds.load();
    if (!device_.IsOpen() || device_.PortNumber() != playingPort_) {
        timer_->stop();
        progress_.reset();
        Show();
        return;
    }
    if (progress_->finished.load()) {
        EndPlaying();
        position_ = 0;
        Show();
        return;
    }
    Show();
}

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

void Transport::Show() {
    w_.position->setText(PositionText(song_.get(), position_));
    w_.songName->setText(name_);
    w_.play->setEnabled(song_ && !Playing());
    w_.stop->setEnabled(Playing());
}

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
    const std::int64_t tenths = std::max<std::int64_t>(nanoseconds, 0) / kNanosecondsPerTenth;
    return QStringLiteral("%1:%2  %3:%4.%5")
        .arg(bar)
        .arg(beat)
        .arg(tenths / kTenthsPerMinute)
        .arg(tenths % kTenthsPerMinute / 10, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}
