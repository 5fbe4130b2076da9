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
};

void TransportTest::init() {
    harness = std::make_unique<FormHarness>();
    harness->CopyShippedData();
    form = &harness->Start();
    song = handmade::Song(200, 10);
    form->SongTransport().SetSong(song, QStringLiteral("song.mid"));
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
    const ChannelBank shown = form->ShownSetUp();
    for (int channel = 0; channel < kChannelCount; ++channel)
        TransmitChannel(expectedDevice, channel, shown[channel], PartSettings::All);
    expectedPlatform.Clear();
    for (int channel = 0; channel < kChannelCount; ++channel)
        TransmitChannel(expectedDevice, channel, shown[channel], PartSettings::All);
    QCOMPARE(harness->platform.MessageTexts(), expectedPlatform.MessageTexts());
    const auto &events = harness->platform.Events();
    QCOMPARE(events.back().kind, RecordedEvent::Kind::Play);
    QCOMPARE(events.back().nanoseconds, std::int64_t{0});

    ModuleModel module;
    module.Play(events);
    QCOMPARE(module.Value(0, Volume()), 90);
    QVERIFY(!form->findChild<QAction *>(QStringLiteral("Play1"))->isEnabled());
    QVERIFY(form->findChild<QAction *>(QStringLiteral("Stop1"))->isEnabled());
}

void TransportTest::anEditWhilePlayingIsHeardAtOnceAndStoppingLeavesNoNoteSounding() {
    harness->Type(form->PairOf(Expression())->edit, QStringLiteral("90"));
    Play(handmade::TickTime(700));
    const std::size_t beforeEdit = harness->platform.Events().size();
    harness->Type(form->PairOf(Reverb())->edit, QStringLiteral("30"));
    const std::size_t afterEdit = harness->platform.Events().size();
    QVERIFY(afterEdit > beforeEdit);
    harness->platform.PlayUntil(handmade::TickTime(1100));
    QVERIFY(harness->platform.Events().size() > afterEdit);
    harness->Trigger("Stop1");

    QVERIFY(!harness->platform.Playing());
    QVERIFY(handmade::EveryNoteEnds(ShortTraffic(harness->platform)));
    // Reset All Controllers put expression back to 127, and the song moved
    // pans after the first notes; the window's set-up follows, all of it.
    ModuleModel module;
    module.Play(harness->platform.Events());
    QCOMPARE(module.Value(0, Expression()), 90);
    QCOMPARE(module.Value(0, Reverb()), 30);
    QCOMPARE(module.Value(5, Expression()), form->ShownSetUp()[5].Expression);
    const std::string lag = harness->ModuleLag();
    QVERIFY2(lag.empty(), lag.c_str());
}

void TransportTest::playingGoesOnWhereItStoppedAndRewindsAtTheEnd() {
    const std::int64_t stoppedAt = handmade::TickTime(500);
    Play(stoppedAt);
    harness->Trigger("Stop1");
    QCOMPARE(form->SongTransport().Position(), stoppedAt);
    harness->ClearTraffic();
    harness->Trigger("Play1");
    QCOMPARE(harness->platform.Events().back().nanoseconds, stoppedAt);

    harness->platform.PlayUntil(song->lengthNanoseconds);
    QTRY_VERIFY(!form->SongTransport().Playing());
    QCOMPARE(form->SongTransport().Position(), std::int64_t{0});
    QCOMPARE(Count(harness->platform, RecordedEvent::Kind::Stop), std::size_t{1});
    QVERIFY(handmade::EveryNoteEnds(ShortTraffic(harness->platform)));
    harness->ClearTraffic();
    harness->Trigger("Play1");
    QCOMPARE(harness->platform.Events().back().nanoseconds, std::int64_t{0});
}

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
    QVERIFY(!handmade::EveryNoteEnds(ShortTraffic(harness->platform)));
    if (ending == QStringLiteral("Esc")) {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_Escape);
    } else if (ending == QStringLiteral("song")) {
        form->SongTransport().SetSong(handmade::Song(3), QStringLiteral("other.mid"));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("SongName"))->text(), QStringLiteral("other.mid"));
        QCOMPARE(form->SongTransport().Position(), std::int64_t{0});
    } else if (ending == QStringLiteral("close")) {
        form->close();
    } else {
        harness->Trigger(ending.toLatin1().constData());
    }
    QTRY_VERIFY(!form->SongTransport().Playing());
    QCOMPARE(Count(harness->platform, RecordedEvent::Kind::Stop), std::size_t{1});
    QVERIFY(handmade::EveryNoteEnds(ShortTraffic(harness->platform)));
}

void TransportTest::withoutASongThereIsNothingToPlay() {
    form->SongTransport().SetSong(nullptr, QStringLiteral("gone.mid"));
    QVERIFY(!form->findChild<QAction *>(QStringLiteral("Play1"))->isEnabled());
    form->Play1Click();
    QVERIFY(harness->platform.Events().empty());
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("SongName"))->text(), QString());
}

void TransportTest::thePositionShowsBarBeatAndTime_data() {
    QTest::addColumn<std::int64_t>("nanoseconds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("start") << std::int64_t{0} << "1:1  0:00.0";
    QTest::newRow("just before a beat") << handmade::TickTime(480) - 1 << "1:1  0:00.4";
    QTest::newRow("on a beat") << handmade::TickTime(480) << "1:2  0:00.5";
    QTest::newRow("second bar, after the tempo change")
        << handmade::TickTime(480 * 4 + 1) << "2:1  0:02.2";
    QTest::newRow("past the last beat and a minute") << std::int64_t{65'460'000'000} << "2:1  1:05.4";
}

void TransportTest::thePositionShowsBarBeatAndTime() {
    QFETCH(std::int64_t, nanoseconds);
    QFETCH(QString, shown);
    QCOMPARE(Transport::PositionText(song.get(), nanoseconds), shown);
}

QTEST_MAIN(TransportTest)
#include "TransportTest.moc"
