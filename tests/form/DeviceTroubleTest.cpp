// The window when its device is in trouble. It never waits for a port:
// closing, switching the device, looking for ports and starting answer
// within a tenth of a second while the built-in synthesizer's audio output is
// slow to open, while the JACK server is stopped and while the PulseAudio
// server is stopped. A port that loses its receiver is told about once, and
// the module gets the window's whole set-up when it is back; a port that
// fails says why.

#include "midi/ports/BackgroundPort.h"
#include "midi/ports/BackgroundWork.h"
#include "midi/system/SystemMidiPlatform.h"
#include "tests/support/FormHarness.h"
#include "tests/support/JackMidiReceiver.h"
#include "tests/support/JackServer.h"
#include "tests/support/PulseServer.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <future>
#include <new>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the window may be busy with any one action.
constexpr auto kAnswerLimit = 100ms;
const QString kCannotOpen = QStringLiteral("オープンできません");
const QString kConnectionLost =
    QStringLiteral("MIDIﾃﾞﾊﾞｲｽとの接続が切れました。戻りしだい再接続します");

// From the start of an action until the event loop answers a call posted
// after it: what a user waits before the window reacts again.
template <typename Action> std::chrono::milliseconds WindowAnswersAfter(Action action) {
    const auto start = Clock::now();
    action();
    bool answered = false;
    QMetaObject::invokeMethod(qApp, [&answered] { answered = true; }, Qt::QueuedConnection);
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

#define QCOMPARE_ANSWERS(action)                                                                   \
    do {                                                                                           \
        const auto answered = WindowAnswersAfter([&] { action; });                                 \
        QVERIFY2(answered < kAnswerLimit,                                                          \
                 qPrintable(QStringLiteral(#action " held the window %1 ms").arg(answered.count()))); \
    } while (false)

// Building the window takes its own time, longer under a sanitizer or on a
// busy machine, whatever the device does: a start is measured against one on
// the recorder, whose ports answer at once. The second of three such starts
// counts, after the first has loaded what every window shares.
std::chrono::milliseconds PlainStart() {
    static const std::chrono::milliseconds plain = [] {
        std::chrono::milliseconds shortest = std::chrono::milliseconds::max();
        for (int run = 0; run < 3; ++run) {
            FormHarness harness;
            harness.CopyShippedData();
            const auto took = WindowAnswersAfter([&] { harness.Start(); });
            if (run > 0)
                shortest = std::min(shortest, took);
        }
        return shortest;
    }();
    return plain;
}

// What a device held up somewhere adds to the window's start.
#define QCOMPARE_START_ANSWERS(harness)                                                            \
    do {                                                                                           \
        const auto plain = PlainStart();                                                           \
        const auto answered = WindowAnswersAfter([&] { (harness).Start(); });                      \
        QVERIFY2(answered < plain + kAnswerLimit,                                                  \
                 qPrintable(QStringLiteral("the start held the window %1 ms, %2 ms on the recorder")  \
                                .arg(answered.count())                                             \
                                .arg(plain.count())));                                             \
    } while (false)

QAction *DeviceItemNamed(TForm1 &form, const QString &name) {
    for (QAction *item : form.KMIDI1->actions())
        if (item->text() == name && item->isVisible())
            return item;
    return nullptr;
}

// The recorder, except that the built-in synthesizer comes up on a thread of
// its own through the given opener, as the real one does.
class MapperOnItsThread : public RecordingMidiPlatform {
  public:
    MapperOnItsThread(BackgroundWork &work, BackgroundPort::Opener opener)
        : RecordingMidiPlatform({"Port A"}), work_(work), opener_(std::move(opener)) {}
    std::unique_ptr<MidiPort> Open(int id) override {
        if (id == kDefaultDevice)
            return std::make_unique<BackgroundPort>(work_, opener_);
        return RecordingMidiPlatform::Open(id);
    }

  private:
    BackgroundWork &work_;
    BackgroundPort::Opener opener_;
};

// Closes, switches and opens again, each timed, on a window whose device is
// held up somewhere.
void CheckTheWindowAnswers(FormHarness &harness, QAction *heldUpItem) {
    TForm1 &form = *harness.form;
    QCOMPARE_ANSWERS(form.K1->trigger());
    QCOMPARE_ANSWERS(heldUpItem->trigger());
    QCOMPARE_ANSWERS(emit form.KMIDI1->aboutToShow());
    QCOMPARE_ANSWERS(heldUpItem->trigger());
    QCOMPARE_ANSWERS(form.close());
}
} // namespace

class DeviceTroubleTest : public QObject {
    Q_OBJECT
  private slots:
    void slowAudioOutputNeverHoldsTheWindow();
    void stoppedJackServerNeverHoldsTheWindow();
    void stoppedPulseServerNeverHoldsTheWindow();
    void restartedJackServerGetsTheSetUpAgain();
    void lostConnectionIsToldOnceAndTheSetUpFollowsItsReturn();
    void anExceptionWhileLoadingBecomesAMessage();
    void failuresNameTheirCause_data();
    void failuresNameTheirCause();
};

// The audio output takes as long as the test likes to open.
void DeviceTroubleTest::slowAudioOutputNeverHoldsTheWindow() {
    std::promise<void> driverOpens;
    std::shared_future<void> opens = driverOpens.get_future().share();
    BackgroundWork work;
    MapperOnItsThread platform(work, [opens](const std::atomic<bool> &, PortProblem &) {
        opens.wait(); // an audio output does not hear a cancel
        return std::unique_ptr<MidiPort>();
    });
    FormHarness harness;
    harness.CopyShippedData();
    harness.platformInUse = &platform;
    QCOMPARE_START_ANSWERS(harness);
    CheckTheWindowAnswers(harness, harness.form->MIDI1);
    QCOMPARE(work.Running(), 3);
    driverOpens.set_value();
    QVERIFY(work.StopAll(std::chrono::milliseconds(5000)));
}

void DeviceTroubleTest::stoppedJackServerNeverHoldsTheWindow() {
    JackServer server;
    if (!server.Running())
        QSKIP("jackd with the dummy backend does not start here");
    JackMidiReceiver module("sonvara-module");
    BackgroundWork work;
    SystemMidiPlatform platform(work, {MidiSystem::Jack});
    platform.UseAudioDrivers({"no-audio-output"}); // the synthesizer stays out of the way
    FormHarness harness;
    harness.CopyShippedData();
    harness.platformInUse = &platform;
    harness.Start();
    const QString portName = QString::fromStdString(module.PortName());
    QTRY_VERIFY(DeviceItemNamed(*harness.form, portName));
    QAction *port = DeviceItemNamed(*harness.form, portName);
    port->trigger();
    harness.Type(harness.Edit(1), QStringLiteral("5"));
    QVERIFY(!module.Receive(3).empty());

    server.Pause();
    CheckTheWindowAnswers(harness, port);

    // A window that starts while the server is stopped is there at once.
    FormHarness second;
    second.CopyShippedData();
    second.platformInUse = &platform;
    QCOMPARE_START_ANSWERS(second);
    QCOMPARE_ANSWERS(emit second.form->KMIDI1->aboutToShow());
    QCOMPARE_ANSWERS(second.form->close());
    server.Resume();
}

void DeviceTroubleTest::stoppedPulseServerNeverHoldsTheWindow() {
    PulseServer pulse;
    if (!pulse.Running())
        QSKIP("pulseaudio does not start here");
    BackgroundWork work;
    SystemMidiPlatform platform(work, {});
    platform.UseAudioDrivers({"pulseaudio"});
    // A small soundfont, so that the synthesizer soon reaches its audio output.
    platform.UseSoundFont("/usr/share/sounds/sf2/TimGM6mb.sf2");
    pulse.Pause();
    FormHarness harness;
    harness.CopyShippedData();
    harness.platformInUse = &platform;
    QCOMPARE_START_ANSWERS(harness);
    QTest::qWait(1000);
    CheckTheWindowAnswers(harness, harness.form->MIDI1);
    pulse.Resume();
}

void DeviceTroubleTest::restartedJackServerGetsTheSetUpAgain() {
    auto server = std::make_unique<JackServer>();
    if (!server->Running())
        QSKIP("jackd with the dummy backend does not start here");
    auto module = std::make_unique<JackMidiReceiver>("sonvara-module");
    BackgroundWork work;
    SystemMidiPlatform platform(work, {MidiSystem::Jack});
    platform.UseAudioDrivers({"no-audio-output"});
    FormHarness harness;
    harness.CopyShippedData();
    harness.platformInUse = &platform;
    TForm1 &form = harness.Start();
    const QString portName = QString::fromStdString(module->PortName());
    QTRY_VERIFY(DeviceItemNamed(form, portName));
    DeviceItemNamed(form, portName)->trigger();
    harness.Type(harness.Edit(1), QStringLiteral("5"));
    QCOMPARE(module->Receive(3).size(), std::size_t{3});

    // What the window sends as its whole set-up, seen through the recorder.
    FormHarness reference;
    reference.CopyShippedData();
    reference.Start();
    reference.Type(reference.Edit(1), QStringLiteral("5"));
    reference.ClearTraffic();
    reference.form->SendSetUp();
    std::vector<std::string> setUp;
    for (const QString &text : reference.Sent())
        setUp.push_back(text.toStdString());

    module.reset();
    server->Kill();
    QTRY_COMPARE(harness.messages, QStringList{kConnectionLost});
    server = std::make_unique<JackServer>();
    QVERIFY(server->Running());
    module = std::make_unique<JackMidiReceiver>("sonvara-module");
    std::vector<std::string> arrived;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (auto &text : module->Receive(setUp.size() - arrived.size()))
                arrived.push_back(text);
            return arrived.size() >= setUp.size();
        }(),
        15000);
    QCOMPARE(arrived, setUp);
    QCOMPARE(harness.messages, QStringList{kConnectionLost});
    QVERIFY(DeviceItemNamed(form, portName)->isChecked());
}

void DeviceTroubleTest::lostConnectionIsToldOnceAndTheSetUpFollowsItsReturn() {
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    form.findChild<QAction *>(QStringLiteral("Device0"))->trigger();
    harness.ClearTraffic();

    for (int loss = 0; loss < 3; ++loss)
        harness.platform.TellConnection(false);
    QCoreApplication::processEvents();
    QCOMPARE(harness.messages, QStringList{kConnectionLost});
    QVERIFY(harness.Sent().isEmpty());

    harness.platform.TellConnection(true);
    QCoreApplication::processEvents();
    const QStringList sent = harness.Sent();
    QCOMPARE(sent.size(), 1 + 16 * 31);
    QCOMPARE(sent.first(), kGsResetText);
    QVERIFY(form.findChild<QAction *>(QStringLiteral("Device0"))->isChecked());

    // Lost again after it was back: told again.
    harness.platform.TellConnection(false);
    QCoreApplication::processEvents();
    QCOMPARE(harness.messages.size(), 2);
}

// Out of memory while the soundfont loads, on the port's own thread: the
// program goes on, the edits with it, and the message says what happened.
void DeviceTroubleTest::anExceptionWhileLoadingBecomesAMessage() {
    BackgroundWork work;
    MapperOnItsThread platform(work, [](const std::atomic<bool> &,
                                        PortProblem &) -> std::unique_ptr<MidiPort> {
        throw std::bad_alloc();
    });
    FormHarness harness;
    harness.CopyShippedData();
    harness.platformInUse = &platform;
    TForm1 &form = harness.Start();
    QTRY_COMPARE(harness.errors, QStringList{QStringLiteral("std::bad_alloc.")});
    QVERIFY(form.K1->isChecked());
    QVERIFY(!form.MidiOut->IsOpen());
}

void DeviceTroubleTest::failuresNameTheirCause_data() {
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("refused") << int(PortProblem::CannotOpen) << QString() << QStringList{kCannotOpen}
                             << QStringList{};
    QTest::newRow("no soundfont")
        << int(PortProblem::NoSoundFont) << QString()
        << QStringList{kCannotOpen + QStringLiteral("\nｻｳﾝﾄﾞﾌｫﾝﾄを読み込めません")} << QStringList{};
    QTest::newRow("no audio output")
        << int(PortProblem::NoAudioOutput) << QString()
        << QStringList{kCannotOpen + QStringLiteral("\nｵｰﾃﾞｨｵ出力を開けません")} << QStringList{};
    // What an exception on the port's thread said, as any error is shown.
    QTest::newRow("exception while loading")
        << int(PortProblem::InternalError) << QStringLiteral("std::bad_alloc") << QStringList{}
        << QStringList{QStringLiteral("std::bad_alloc.")};
}

void DeviceTroubleTest::failuresNameTheirCause() {
    QFETCH(int, problem);
    QFETCH(QString, detail);
    FormHarness harness;
    harness.CopyShippedData();
    TForm1 &form = harness.Start();
    harness.platform.FailLater(kDefaultDevice, static_cast<PortProblem>(problem),
                               detail.toStdString());
    form.MIDI1->trigger();
    QCoreApplication::processEvents();
    QTEST(harness.messages, "messages");
    QTEST(harness.errors, "errors");
    QVERIFY(form.K1->isChecked());
    QVERIFY(!form.MidiOut->IsOpen());
}

QTEST_MAIN(DeviceTroubleTest)
#include "DeviceTroubleTest.moc"
