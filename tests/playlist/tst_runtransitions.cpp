// From one row of a run to the next as the television shows it, read from the stage over time: a
// movie that follows another at once takes the place of its last picture with no black frame
// between them, and a blank after a movie is black.

#include "core/settingsstore.h"
#include "playlist/playlistitem.h"
#include "playlist/playlistrun.h"
#include "support/fixtures.h"
#include "support/mixerdouble.h"
#include "support/playerstage.h"
#include "support/seencolour.h"
#include "support/shownimage.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QtTest>

namespace {

using Seen = SeenColour;

// A 160 x 120 movie at twice its size, filling the 320 x 240 stage.
PlaylistItem movieRow(FixtureKind kind) {
    return NewMovieItem(Fixture(kind), 1000, QSize(160, 120), QSize(320, 240), QPoint(0, 0), 50,
                        50);
}

} // namespace

class TestRunTransitions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void eachRowShowsAsItMust_data();
    void eachRowShowsAsItMust();

private:
    // What the middle of the stage showed from the run's start until the stage went, each change
    // once.
    QList<Seen> watchRun(const QList<PlaylistItem>& rows);

    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<PlayerStage> real_;
    std::unique_ptr<PlaylistRun> run_;
};

void TestRunTransitions::init() {
    env_ = std::make_unique<TestEnvironment>();
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.KeyWait = false;
    PlayerSettings.AfterKey = false;
    real_ = std::make_unique<PlayerStage>();
    run_ =
        std::make_unique<PlaylistRun>(real_->show, real_->sequencer, real_->stage, UnopenedMixer());
}

void TestRunTransitions::cleanup() {
    run_.reset();
    real_.reset();
    env_.reset();
}

QList<Seen> TestRunTransitions::watchRun(const QList<PlaylistItem>& rows) {
    QList<Seen> seen;
    bool finished = false;
    connect(run_.get(), &PlaylistRun::finished, this, [&finished] { finished = true; });
    if (!run_->start(rows))
        return seen;
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 20000) {
        if (real_->stage.isVisible()) {
            const QImage shown = ShownImage(&real_->stage);
            const Seen now = SeenColourOf(shown.pixelColor(shown.width() / 2, shown.height() / 2));
            if (seen.isEmpty() || seen.last() != now)
                seen << now;
        }
        QTest::qWait(2);
    }
    return seen;
}

void TestRunTransitions::eachRowShowsAsItMust_data() {
    QTest::addColumn<QList<PlaylistItem>>("rows");
    QTest::addColumn<QList<Seen>>("expected");
    QTest::newRow("a movie after a movie: no black between them")
        << QList<PlaylistItem>{movieRow(FixtureKind::SolidColour),
                               movieRow(FixtureKind::Checkerboard)}
        << QList<Seen>{Seen::Solid, Seen::Checker};
    QTest::newRow("a blank after a movie: black")
        << QList<PlaylistItem>{movieRow(FixtureKind::SolidColour), NewBlankItem(),
                               movieRow(FixtureKind::Checkerboard)}
        << QList<Seen>{Seen::Solid, Seen::Black, Seen::Checker};
}

void TestRunTransitions::eachRowShowsAsItMust() {
    QFETCH(QList<PlaylistItem>, rows);
    QFETCH(QList<Seen>, expected);
    QList<Seen> seen = watchRun(rows);
    // The black stage before the first movie's first frame is not a transition.
    while (!seen.isEmpty() && seen.first() == Seen::Black)
        seen.removeFirst();
    QStringList names;
    for (Seen s : seen)
        names << NameOf(s);
    QVERIFY2(seen == expected, qPrintable(names.join(QStringLiteral(", "))));
}

KESTRUNE_TEST_MAIN_ON_X_WHEN_ASKED(TestRunTransitions)

#include "tst_runtransitions.moc"
