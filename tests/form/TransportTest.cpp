// Playing a song in the window: the set-up of all sixteen channels first,
// edits heard at once in the song, no note left sounding however playing
// ends, the module's expression put back as the window shows it, and the
// position shown as bar:beat and time.

#include "gs/ChannelTransmit.h"
#include "tests/support/FormHarness.h"
#include "tests/support/HandMadeSong.h"
#include "tests/support/ModuleModel.h"
#include "ui/form/Transport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
const PartParameter &Volume() {
    return ParameterOf(&TChannelData::Volume);
}
const PartParameter &Reverb() {
    return ParameterOf(&TChannelData::Reverb);
}
const PartParameter &Expression() {
    return ParameterOf(&TChannelData::Expression);
}

// The packed short messages the recorder saw, song and window alike.
std::vector<std::uint32_t> ShortTraffic(const RecordingMidiPlatform &platform) {
    std::vector<std::uint32_t> shorts;
    for (const auto &event : platform.Events())
        if (event.kind == RecordedEvent::Kind::Short) {
            std::uint32_t packed = 0;
            for (std::size_t i = 0; i < event.bytes.size(); ++i)
                packed |= std::uint32_t{event.bytes[i]} << (8 * i);
            shorts.push_back(packed);
        }
    return shorts;
}

std::size_t Count(const RecordingMidiPlatform &platform, RecordedEvent::Kind kind) {
    const auto &events = platform.Events();
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [kind](const auto &event) { return event.kind == kind; }));
}
} // namespace

class TransportTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void playingSendsTheShownSetUpOfEveryChannelFirst();
    void anEditWhilePlayingIsHeardAtOnceAndStoppingLeavesNoNoteSounding();
    void playingGoesOnWhereItStoppedAndRewindsAtTheEnd();
    void homeGoesBackToTheStartPlayingOrNot_data();
    void homeGoesBackToTheStartPlayingOrNot();
    void theSwitchHoldsTheEditedValuesAndPlaysOnWhereTheSongIs();
    void resumingSendsWhatTheSongHadSentUntilThere();
    void aLostPortLeavesThePositionWhereTheSongWas();
    void aMutedPartStaysSilentWhateverTheSongSends();
    void whateverEndsPlayingEndsEveryNote_data();
    void whateverEndsPlayingEndsEveryNote();
    void withoutASongThereIsNothingToPlay();
    void thePositionShowsBarBeatAndTime_data();
    void thePositionShowsBarBeatAndTime();

  private:
    void Play(std::int64_t until) {
        harness->Trigger("Play1");
        harness->platform.PlayUntil(until);
    }
    std::unique_ptr<FormHarness> harness;
    TForm1 *form = nullptr;
    std::shared_ptr<Schedule> song;
    std::shared_ptr<Schedule> held; // the same song with the edited values held
};

void TransportTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    form = &harness->Start();
    song = handmade::Song(200, 10);
    held = handmade::Song(200, 10);
    form->SongTransport().SetSong({song, held}, QStringLiteral("song.mid"));
    harness->ClearTraffic();
}

void TransportTest::cleanup() { harness.reset(); }

void TransportTest::playingSendsTheShownSetUpOfEveryChannelFirst() {
    // Typed, not stored: the module must hear it as the window shows it.
    harness->Type(form->PairOf(Volume())->edit, QStringLiteral("90"));
    harness->ClearTraffic();
    harness->Trigger("Play1");

    RecordingMidiPlatform expectedPlatform;
    CMidiOutDevice expectedDevice(expectedPlatform, kDefaultDevice);
    // The expected traffic comes from the second of two passes through a fresh device. The first
    // pass's messages are cleared and never compared, so only messages sent after the device has
    // already transmitted the set-up once count.
    const ChannelBank shown = form->ShownSetUp();
    for (int channel = 0; channel < kChannelCount; ++channel)
        TransmitChannel(expectedDevice, channel, shown[channel], PartSettings::All);
    expectedPlatform.Clear();
    for (int channel = 0; channel < kChannelCount; ++channel)
        TransmitChannel(expectedDevice, channel, shown[channel], PartSettings::All);
    QCOMPARE(harness->platform.MessageTexts(), expectedPlatform.MessageTexts());
    const auto &events = harness->platform.Events();
    // The last recorded event must be a Play at 0 ns, so every set-up message goes out before the
    // song starts and none go out after it.
    QCOMPARE(events.back().kind, RecordedEvent::Kind::Play);
    QCOMPARE(events.back().nanoseconds, std::int64_t{0});

    // ModuleModel replays the recorded events and keeps the values the module ends up with. Volume
    // 90 on channel 0 proves that the typed value was sent even though it was never stored.
    ModuleModel module;
    module.Play(events);
    QCOMPARE(module.Value(0, Volume()), 90);
    QVERIFY(!form->findChild<QAction *>(QStringLiteral("Play1"))->isEnabled());
    QVERIFY(form->findChild<QAction *>(QStringLiteral("Stop1"))->isEnabled());
}

// Expression is typed before playing starts and Reverb while it plays. So both the set-up sent at
// Play and an edit made mid-song must be what the module holds after Stop.
void TransportTest::anEditWhilePlayingIsHeardAtOnceAndStoppingLeavesNoNoteSounding() {
    harness->Type(form->PairOf(Expression())->edit, QStringLiteral("90"));
    Play(handmade::TickTime(700));
    // Counting events right around the edit shows that the edit is sent at once, without advancing
    // the song clock.
    const std::size_t beforeEdit = harness->platform.Events().size();
    harness->Type(form->PairOf(Reverb())->edit, QStringLiteral("30"));
    const std::size_t afterEdit = harness->platform.Events().size();
    QVERIFY(afterEdit > beforeEdit);
    // Advancing the clock afterwards must still add song events, so the edit did not stop
    // playback.
    harness->platform.PlayUntil(handmade::TickTime(1100));
    QVERIFY(harness->platform.Events().size() > afterEdit);
    harness->Trigger("Stop1");

    QVERIFY(!harness->platform.Playing());
    // EveryNoteEnds checks the packed short messages from both song and window. Stop must leave no
    // note without its end.
    QVERIFY(handmade::EveryNoteEnds(ShortTraffic(harness->platform)));
    // Reset All Controllers put expression back to 127, and the song moved
    // pans after the first notes; the window's set-up follows, all of it.
    ModuleModel module;
    module.Play(harness->platform.Events());
    QCOMPARE(module.Value(0, Expression()), 90);
    QCOMPARE(module.Value(0, Reverb()), 30);
    QCOMPARE(module.Value(5, Expression()), form->ShownSetUp()[5].Expression);
    // An empty report means the module has caught up with the window. When it is not empty, its
    // text becomes the failure message.
    const std::string lag = harness->ModuleLag();
    QVERIFY2(lag.empty(), lag.c_str());
}

// Stopping keeps the position, and Play resumes from exactly there. Reaching the song's length
// stops playing by itself and rewinds to 0, so the next Play starts from the beginning.
void TransportTest::playingGoesOnWhereItStoppedAndRewindsAtTheEnd() {
    const std::int64_t stoppedAt = handmade::TickTime(500);
    Play(stoppedAt);
    harness->Trigger("Stop1");
    QCOMPARE(form->SongTransport().Position(), stoppedAt);
    harness->ClearTraffic();
    harness->Trigger("Play1");
    QCOMPARE(harness->platform.Events().back().nanoseconds, stoppedAt);

    // Ending at the song's length is noticed outside this call, so QTRY polls until Playing()
    // turns false.
    harness->platform.PlayUntil(song->lengthNanoseconds);
    QTRY_VERIFY(!form->SongTransport().Playing());
    QCOMPARE(form->SongTransport().Position(), std::int64_t{0});
    // Running out the song must record exactly one Stop, and it must still end every note.
    QCOMPARE(Count(harness->platform, RecordedEvent::Kind::Stop), std::size_t{1});
    QVERIFY(handmade::EveryNoteEnds(ShortTraffic(harness->platform)));
    harness->ClearTraffic();
    harness->Trigger("Play1");
    QCOMPARE(harness->platform.Events().back().nanoseconds, std::int64_t{0});
}

// Four rows: stopped or playing, crossed with the Rewind1 menu item or the Home key.
void TransportTest::homeGoesBackToTheStartPlayingOrNot_data() {
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("stopped, menu") << false << false;
    QTest::newRow("stopped, Home") << false << true;
    QTest::newRow("playing, menu") << true << false;
    QTest::newRow("playing, Home") << true << true;
}

void TransportTest::homeGoesBackToTheStartPlayingOrNot() {
    QFETCH(bool, playing);
    QFETCH(bool, byKey);
    auto *rewind = form->findChild<QAction *>(QStringLiteral("Rewind1"));
    // At position 0 the rewind action is disabled, so it only becomes usable once the song has
    // moved.
    QVERIFY2(!rewind->isEnabled(), "already at the start");
    Play(handmade::TickTime(700));
    if (!playing)
        harness->Trigger("Stop1");
    QVERIFY(rewind->isEnabled());
    harness->ClearTraffic();
    if (byKey) {
        // A key click only reaches the form's shortcut handling when the window is shown and
        // active.
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_Home);
    } else {
        harness->Trigger("Rewind1");
    }
    QCOMPARE(form->SongTransport().Position(), std::int64_t{0});
    QCOMPARE(form->SongTransport().Playing(), playing);
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("SongPosition"))->text(),
             QStringLiteral("1:1  0:00.0"));
    // Rewinding while playing is a Stop followed by a Play at 0. Exactly one Stop is recorded, and
    // the notes sounding at the old position are all ended.
    if (playing) {
        QCOMPARE(Count(harness->platform, RecordedEvent::Kind::Stop), std::size_t{1});
        QCOMPARE(harness->platform.Events().back().kind, RecordedEvent::Kind::Play);
        QCOMPARE(harness->platform.Events().back().nanoseconds, std::int64_t{0});
        QVERIFY(handmade::EveryNoteEnds(ShortTraffic(harness->platform)));
    } else {
        // Rewinding while stopped must not start playing. Back at 0, the action is disabled again.
        QCOMPARE(Count(harness->platform, RecordedEvent::Kind::Play), std::size_t{0});
        QVERIFY(!rewind->isEnabled());
    }
}

// The switch swaps the playing schedule from song to held. Playback restarts at the time of the
// switch, ending the old schedule's notes. With the switch off again, Play goes back to song.
void TransportTest::theSwitchHoldsTheEditedValuesAndPlaysOnWhereTheSongIs() {
    auto *item = form->findChild<QAction *>(QStringLiteral("HoldEdits1"));
    auto *box = form->findChild<QCheckBox *>(QStringLiteral("HoldEditsBox"));
    QVERIFY(!item->isChecked() && !box->isChecked());
    const std::int64_t switchedAt = handmade::TickTime(700);
    Play(switchedAt);
    // init built song and held separately, so comparing pointers tells which of the two the
    // platform is playing.
    QCOMPARE(harness->platform.PlayingSchedule(), song.get());

    box->click(); // the strip's box and the menu's item are one switch
    QVERIFY(item->isChecked());
    QVERIFY(form->SongTransport().HoldsEdits());
    QCOMPARE(harness->platform.PlayingSchedule(), held.get());
    QCOMPARE(harness->platform.Events().back().kind, RecordedEvent::Kind::Play);
    QCOMPARE(harness->platform.Events().back().nanoseconds, switchedAt);
    QVERIFY(handmade::EveryNoteEnds(ShortTraffic(harness->platform)));

    harness->Trigger("Stop1");
    item->trigger();
    QVERIFY(!box->isChecked());
    harness->Trigger("Play1");
    QCOMPARE(harness->platform.PlayingSchedule(), song.get());
}

void TransportTest::resumingSendsWhatTheSongHadSentUntilThere() {
    // A program change and a volume that the song sends after the first note.
    auto written = std::make_shared<Schedule>();
    // Each entry is a time in ns followed by a packed short message, low byte first, as
    // ShortTraffic packs them. For example, the bytes B3 07 14 pack as 0xB3 | 0x07<<8 | 0x14<<16 =
    // 0x1407B3.
    written->messages = {{0, 0x403C93, -1}, {100, 0x0005C3, -1}, {200, 0x1407B3, -1},
                         {250, 0, 0}, {300, 0x003C83, -1}, {1'000'000'000, 0x403C93, -1}};
    // Channel 4 turned to drum map 2.
    written->sysex = {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x14, 0x15, 0x02, 0x15, 0xF7}};
    written->lengthNanoseconds = 1'000'000'000;
    form->SongTransport().SetSong({written, written}, QStringLiteral("song.mid"));
    // Stopping at 500 ns comes after every message up to 300 ns but before the one at one second.
    Play(500);
    harness->Trigger("Stop1");
    harness->ClearTraffic();
    harness->Trigger("Play1");
    // On resuming, the last three messages must be the song's system exclusive, then the
    // controller sent at 200 ns, then the program change sent at 100 ns. The song's notes before
    // 500 ns are not among them.
    const auto texts = harness->platform.MessageTexts();
    // After the shown set-up, so that the song's own changes hold from there.
    QVERIFY(texts.size() >= 3);
    QCOMPARE(texts[texts.size() - 3], std::string("F0 41 10 42 12 40 14 15 02 15 F7"));
    QCOMPARE(texts[texts.size() - 2], std::string("B3 07 14"));
    QCOMPARE(texts.back(), std::string("C3 05"));
}

void TransportTest::aLostPortLeavesThePositionWhereTheSongWas() {
    // LoseSong ends playing from the platform side. Position and label must keep the lost time
    // instead of going back to 1:1 0:00.0.
    const std::int64_t lostAt = handmade::TickTime(900);
    Play(lostAt);
    harness->platform.LoseSong();
    QTRY_VERIFY(!form->SongTransport().Playing());
    QCOMPARE(form->SongTransport().Position(), lostAt);
    QVERIFY(form->findChild<QLabel *>(QStringLiteral("SongPosition"))->text() !=
            QStringLiteral("1:1  0:00.0"));
}

// A muted channel's volume message still goes out, with its value replaced by 00. Muting and
// unmuting during playback affect the song's later messages right away: channel 3's 0x50 passes
// once unmuted, and channel 4's 0x50 becomes 00.
void TransportTest::aMutedPartStaysSilentWhateverTheSongSends() {
    auto written = std::make_shared<Schedule>();
    written->messages = {{0, 0x6407B3, -1}, {100, 0x6407B4, -1}, {200, 0x5007B3, -1},
                         {300, 0x5007B4, -1}};
    written->lengthNanoseconds = 1000;
    form->SongTransport().SetSong({written, written}, QStringLiteral("song.mid"));
    form->MidiOut->SilenceVolume(3, true); // channel 4
    Play(150);
    form->MidiOut->SilenceVolume(3, false);
    form->MidiOut->SilenceVolume(4, true); // while it plays
    harness->platform.PlayUntil(1000);
    std::vector<std::string> fromTheSong;
    // Only events stamped with a non-negative time count as the song's, leaving out what the
    // window itself sends.
    for (const auto &event : harness->platform.Events())
        if (event.nanoseconds >= 0 && event.kind == RecordedEvent::Kind::Short)
            fromTheSong.push_back(HexText(event.bytes));
    QCOMPARE(fromTheSong, (std::vector<std::string>{"B3 07 00", "B4 07 64", "B3 07 50", "B4 07 00"}));
}

// Three endings are action names passed straight to Trigger. Esc, loading another song and closing
// the window are handled separately in the test.
void TransportTest::whateverEndsPlayingEndsEveryNote_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("stop") << "Stop1";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("another song") << "song";
    QTest::newRow("another device") << "Device1";
    QTest::newRow("no device") << "K1";
    QTest::newRow("closing") << "close";
}

void TransportTest::whateverEndsPlayingEndsEveryNote() {
    QFETCH(QString, ending);
    Play(handmade::TickTime(900));
    // The check must fail before the ending, or a passing result afterwards would show nothing.
    QVERIFY(!handmade::EveryNoteEnds(ShortTraffic(harness->platform)));
    if (ending == QStringLiteral("Esc")) {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_Escape);
    } else if (ending == QStringLiteral("song")) {
        const auto other = handmade::Song(3);
        form->SongTransport().SetSong({other, other}, QStringLiteral("other.mid"));
        // Loading another song also shows its name and puts the position at 0.
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("SongName"))->text(), QStringLiteral("other.mid"));
        QCOMPARE(form->SongTransport().Position(), std::int64_t{0});
    } else if (ending == QStringLiteral("close")) {
        form->close();
    } else {
        // Trigger takes a C string, so the action name is converted to Latin-1 bytes.
        harness->Trigger(ending.toLatin1().constData());
    }
    // Whatever the ending, it must record exactly one Stop and leave every note ended.
    QTRY_VERIFY(!form->SongTransport().Playing());
    QCOMPARE(Count(harness->platform, RecordedEvent::Kind::Stop), std::size_t{1});
    QVERIFY(handmade::EveryNoteEnds(ShortTraffic(harness->platform)));
}

void TransportTest::withoutASongThereIsNothingToPlay() {
    // An empty pair leaves nothing to play. The name given is not shown either: the label is
    // empty.
    form->SongTransport().SetSong({}, QStringLiteral("gone.mid"));
    QVERIFY(!form->findChild<QAction *>(QStringLiteral("Play1"))->isEnabled());
    // Calling the handler directly, past the disabled action, must still record no event at all.
    form->Play1Click();
    QVERIFY(harness->platform.Events().empty());
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("SongName"))->text(), QString());
}

// A beat is 480 ticks: TickTime(480) moves to beat 2. Four beats make a bar: 480*4+1 is bar 2,
// beat 1.
void TransportTest::thePositionShowsBarBeatAndTime_data() {
    QTest::addColumn<std::int64_t>("nanoseconds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("start") << std::int64_t{0} << "1:1  0:00.0";
    QTest::newRow("just before a beat") << handmade::TickTime(480) - 1 << "1:1  0:00.4";
    QTest::newRow("on a beat") << handmade::TickTime(480) << "1:2  0:00.5";
    QTest::newRow("second bar, after the tempo change")
        << handmade::TickTime(480 * 4 + 1) << "2:1  0:02.2";
    // 65.46 s shows as 1:05.4, not 1:05.5, so the tenths are cut off rather than rounded. Past the
    // last beat, the bar and beat stay at 2:1.
    QTest::newRow("past the last beat and a minute") << std::int64_t{65'460'000'000} << "2:1  1:05.4";
}

void TransportTest::thePositionShowsBarBeatAndTime() {
    QFETCH(std::int64_t, nanoseconds);
    QFETCH(QString, shown);
    // PositionText is static and only needs the schedule and a time, so it is tested without
    // playing.
    QCOMPARE(Transport::PositionText(song.get(), nanoseconds), shown);
}

QTEST_MAIN(TransportTest)
#include "TransportTest.moc"
