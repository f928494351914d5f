// Playing movies replaced and stopped hundreds of times at random moments, on an X server, with a
// busy loop on every core: the program neither crashes nor meets a critical, and after each step
// the show is in a state it can be in. Run by `make stress`, never by `make test`;
// KESTRUNE_STRESS_CYCLES sets the number of steps (400), KESTRUNE_STRESS_SEED repeats a walk.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/pipelinecommands.h"
#include "support/fixtures.h"
#include "support/opened.h"
#include "support/playerstage.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

int cycles() {
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("KESTRUNE_STRESS_CYCLES", &given);
    return given && asked > 0 ? asked : 400;
}

// A busy loop on every core while it lives.
class Load {
public:
    Load() {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            auto& loop = loops_.emplace_back(std::make_unique<QProcess>());
            loop->start(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        }
    }
    ~Load() {
        for (auto& loop : loops_) {
            loop->kill();
            loop->waitForFinished();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> loops_;
};

} // namespace

class TestStress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replacedAndStoppedUnderLoad();
};

void TestStress::replacedAndStoppedUnderLoad() {
    const QStringList movies{Fixture(FixtureKind::ColourSteps), Fixture(FixtureKind::MotionJpegAvi),
                             Fixture(FixtureKind::H264Aac51), Fixture(FixtureKind::AnamorphicMpeg)};
    for (const QString& movie : movies)
        QVERIFY(!movie.isEmpty());
    TestEnvironment env;
    UseSmallStage();
    PlayerSettings.KeyWait = false;
    PlayerSettings.AfterKey = false;
    PlayerStage real;
    const Load load;

    bool given = false;
    const quint32 asked = qEnvironmentVariableIntValue("KESTRUNE_STRESS_SEED", &given);
    const quint32 seed = given ? asked : QRandomGenerator::global()->generate();
    qInfo("seed %u (KESTRUNE_STRESS_SEED repeats it)", seed);
    QRandomGenerator random(seed);
    int clean = 0;
    for (int step = 0; step < cycles(); ++step) {
        real.sequencer.MoviePlay(movies[random.bounded(int(movies.size()))]);
        // Replaced or stopped at any moment: half the time while it opens or as it starts, else
        // while it plays.
        QTest::qWait(random.bounded(2) == 0 ? random.bounded(80) : random.bounded(400));
        if (random.bounded(3) == 0) {
            QTest::keyClick(&real.stage, Qt::Key_Space);
            QTest::qWait(random.bounded(50));
        }
        const TPlaybackState state = real.show.PlaybackState();
        QVERIFY2(state == Idle || state == Opening || state == Playing,
                 qPrintable(QStringLiteral("step %1: %2").arg(step).arg(PlaybackStateName(state))));
        QVERIFY2(state != Idle || !real.stage.isVisible(), qPrintable(QString::number(step)));
        ++clean;
        if (clean % 50 == 0)
            qInfo("%d steps clean", clean);
    }
    if (real.show.PlaybackState() != Idle)
        QTest::keyClick(&real.stage, Qt::Key_Space);
    QVERIFY(PipelineCommands::settle(std::chrono::seconds(10)));
    qInfo("%d steps ran clean", clean);
}

KESTRUNE_XVFB_TEST_MAIN(TestStress, QApplication)

#include "tst_stress.moc"
