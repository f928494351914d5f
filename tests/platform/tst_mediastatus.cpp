// The statuses a media device goes through, command by command, on one table: the program's player
// over a real movie, and the double that the sequencer's and the playlist run's table tests play
// through, which must go the same way.

#include "platform/mediaplayer.h"
#include "support/fixtures.h"
#include "support/mediadouble.h"

#include <QtTest>

#include <memory>

using Kind = MediaFailure::Kind;
using PlayerStatus = MediaDevice::PlayerStatus;

class TestMediaStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusFollowsEachCommand_data();
    void statusFollowsEachCommand();
};

// Each row runs once against the program's player and once against the double, so both must give
// the same statuses, notification count and failure.
void TestMediaStatus::statusFollowsEachCommand_data() {
    // True picks the program's player; false picks the double.
    QTest::addColumn<bool>("real");
    // open (a movie, waiting for the answer), open-broken (a file that is no movie), opening (a
    // movie, not waiting), play (with a notification), stop, close, end (the play reaches its end).
    QTest::addColumn<QStringList>("steps");
    // Every status told after the first Closed, in order.
    QTest::addColumn<QList<PlayerStatus>>("statuses");
    // The number of notifications expected by the end. A play after the end counts again, as in
    // the row "played again at its end".
    QTest::addColumn<int>("notifications");
    // The failure kind the device reports once the steps are done; Kind::None means no failure.
    QTest::addColumn<Kind>("failure");

    struct Row {
        const char* name;
        QStringList steps;
        QList<PlayerStatus> statuses;
        int notifications;
        Kind failure;
    };
    const QList<Row> rows = {
        {"played to its end, then closed",
         {"open", "play", "end", "close"},
         {PlayerStatus::Opening, PlayerStatus::Ready, PlayerStatus::Playing, PlayerStatus::Ended,
          PlayerStatus::Closed},
         1,
         Kind::None},
        {"stopped, played on and closed",
         {"open", "play", "stop", "play", "close"},
         {PlayerStatus::Opening, PlayerStatus::Ready, PlayerStatus::Playing, PlayerStatus::Paused,
          PlayerStatus::Playing, PlayerStatus::Closed},
         2,
         Kind::None},
        // There is no rewind: the play ends at once, and the status stays.
        {"played again at its end",
         {"open", "play", "end", "play"},
         {PlayerStatus::Opening, PlayerStatus::Ready, PlayerStatus::Playing, PlayerStatus::Ended},
         2,
         Kind::None},
        {"stopped before it plays",
         {"open", "stop", "close"},
         {PlayerStatus::Opening, PlayerStatus::Ready, PlayerStatus::Closed},
         0,
         Kind::None},
        {"a file that is no movie",
         {"open-broken"},
         {PlayerStatus::Opening, PlayerStatus::Closed},
         0,
         Kind::Stream},
        {"closed while it opens",
         {"opening", "close"},
         {PlayerStatus::Opening, PlayerStatus::Closed},
         0,
         Kind::None},
        {"another movie opened over a play",
         {"open", "play", "open"},
         {PlayerStatus::Opening, PlayerStatus::Ready, PlayerStatus::Playing, PlayerStatus::Closed,
          PlayerStatus::Opening, PlayerStatus::Ready},
         1,
         Kind::None},
        {"a failed open over a play",
         {"open", "play", "open-broken"},
         {PlayerStatus::Opening, PlayerStatus::Ready, PlayerStatus::Playing, PlayerStatus::Closed,
          PlayerStatus::Opening, PlayerStatus::Closed},
         1,
         Kind::Stream},
    };
    // Each row gives two data rows, player first, named for example "double, a file that is no
    // movie".
    for (const Row& row : rows) {
        for (const bool real : {true, false}) {
            QTest::addRow("%s, %s", real ? "player" : "double", row.name)
                << real << row.steps << row.statuses << row.notifications << row.failure;
        }
    }
}

void TestMediaStatus::statusFollowsEachCommand() {
    QFETCH(bool, real);
    QFETCH(QStringList, steps);
    QFETCH(QList<PlayerStatus>, statuses);
    QFETCH(int, notifications);
    QFETCH(Kind, failure);
    // Both fixture paths must resolve before any device is built; an empty path stops the test
    // here.
    const QString movie = Fixture(FixtureKind::MotionJpegAvi);
    const QString broken = Fixture(FixtureKind::NotAMovie);
    QVERIFY(!movie.isEmpty() && !broken.isEmpty());

    std::unique_ptr<MediaDevice> device;
    MediaDouble* doubled = nullptr;
    // Only the double gets these settings. doubled stays null for the real player, and the step
    // loop tests it to tell the two apart.
    if (real) {
        device = std::make_unique<TMediaPlayer>();
    } else {
        auto made = std::make_unique<MediaDouble>();
        doubled = made.get();
        // The double treats only the broken fixture's path as no movie, so opening the movie path
        // succeeds.
        doubled->broken = {broken};
        device = std::move(made);
    }
    // The device starts Closed before any command. That first Closed is never recorded, because
    // the recording below only sees changes made after it is connected.
    QCOMPARE(device->status(), PlayerStatus::Closed);
    QList<PlayerStatus> told;
    int answers = 0;
    int notified = 0;
    // The lambdas capture the locals by reference, so every status change and signal lands in the
    // lists and counters checked at the end.
    connect(device.get(), &MediaDevice::statusChanged, this,
            [&told](PlayerStatus status) { told << status; });
    connect(device.get(), &MediaDevice::OnOpened, this, [&answers] { ++answers; });
    connect(device.get(), &MediaDevice::OnNotify, this, [&notified] { ++notified; });

    // Counts every open step, "opening" included. The final checks expect one OnOpened answer per
    // open, even for a broken file or an open that is closed before it finishes.
    int opens = 0;
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("open"))) {
            ++opens;
            device->setFileName(step == QLatin1String("open-broken") ? broken : movie);
            if (doubled)
                doubled->opensLater = step == QLatin1String("opening");
            // Except for "opening", each open waits up to 11 s until answers catches up with
            // opens. The next step then runs on a device that has answered.
            device->BeginOpen();
            if (step != QLatin1String("opening"))
                QTRY_COMPARE_WITH_TIMEOUT(answers, opens, 11000);
        } else if (step == QLatin1String("play")) {
            // Notification is switched on before each play, so a play that reaches its end raises
            // OnNotify.
            device->setNotify(true);
            device->Play();
        } else if (step == QLatin1String("stop")) {
            device->Stop();
        } else if (step == QLatin1String("close")) {
            device->Close();
        } else if (step == QLatin1String("end")) {
            // The double ends its play on command. The real movie must reach its end on its own,
            // which the test sees as a new notification within 6 s.
            if (doubled) {
                doubled->finishPlay();
            } else {
                const int before = notified;
                QTRY_VERIFY_WITH_TIMEOUT(notified > before, 6000);
            }
        } else {
            // An unknown step name fails the row at once instead of being skipped.
            QFAIL(qPrintable(QStringLiteral("no step ") + step));
        }
    }

    // Signals can arrive after the last command, so these comparisons retry until they match or
    // time out.
    QTRY_COMPARE(told, statuses);
    QTRY_COMPARE(notified, notifications);
    QTRY_COMPARE(answers, opens);
    // Nothing more comes: no second notification of a play, no status told twice.
    QTest::qWait(200);
    QCOMPARE(told, statuses);
    QCOMPARE(notified, notifications);
    QCOMPARE(answers, opens);
    // The device's current status must be the last one it reported.
    QCOMPARE(device->status(), statuses.constLast());
    // The device counts as open exactly when its last status is anything but Closed.
    QCOMPARE(device->isOpen(), statuses.constLast() != PlayerStatus::Closed);
    QCOMPARE(device->failure().kind, failure);
    // The failure converts to true just when its kind is something other than Kind::None.
    QCOMPARE(bool(device->failure()), failure != Kind::None);
}

QTEST_MAIN(TestMediaStatus)
#include "tst_mediastatus.moc"
