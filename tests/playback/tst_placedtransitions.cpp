// From one row of a run to the next when the rows are placed differently, read from the whole
// stage over time on an X server: every change of picture is one step from the last picture to the
// next one, each with its black around it. No grab shows a black stage between two movies, or a
// mix of the two (the rest of a larger picture beside a smaller one).

#include "core/settingsstore.h"
#include "platform/xvideooutput.h"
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

const QSize Stage(320, 240);

struct Placed {
    const char* name;
    QRect rect; // on the 320 x 240 stage
};

// Every kind of placement a row can have, for the 160 x 120 fixtures.
const Placed Placements[] = {
    {"the whole stage", {0, 0, 320, 240}},
    {"smaller than the stage", {100, 80, 160, 120}},
    {"larger than the stage", {-80, -60, 480, 360}},
    {"a stored size, not a whole multiple", {30, 20, 240, 180}},
};

// Each ordered pair of different placements once, one after the other.
const int Order[] = {0, 1, 0, 2, 0, 3, 1, 2, 1, 3, 2, 3, 0};

enum class Seen { Black, Solid, Checker, Other };

// A checkerboard scaled smoothly blends its red and green.
Seen seenAt(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    switch (SeenColourOf(c)) {
    case SeenColour::Black:
        return Seen::Black;
    case SeenColour::Solid:
        return Seen::Solid;
    case SeenColour::Checker:
        return Seen::Checker;
    case SeenColour::Other:
        break;
    }
    return c.blue() < 30 && c.red() + c.green() > 200 ? Seen::Checker : Seen::Other;
}

// The stage as row `index` of Order shows it: its picture in its rectangle, black around it.
Seen expectedAt(int index, int x, int y) {
    if (!Placements[Order[index]].rect.contains(x, y))
        return Seen::Black;
    return index % 2 == 0 ? Seen::Solid : Seen::Checker;
}

// The pixels of the grab that differ from what the row shows.
int differences(const QImage& grab, int index) {
    int count = 0;
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x)
            count += seenAt(grab, x, y) != expectedAt(index, x, y);
    }
    return count;
}

PlaylistItem rowOf(int index) {
    const QRect rect = Placements[Order[index]].rect;
    const FixtureKind kind = index % 2 == 0 ? FixtureKind::SolidColour : FixtureKind::Checkerboard;
    return NewMovieItem(Fixture(kind), 1000, QSize(160, 120), rect.size(), rect.topLeft(), 50, 50);
}

} // namespace

class TestPlacedTransitions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void eachChangeIsOneStep();

private:
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<PlayerStage> real_;
    std::unique_ptr<PlaylistRun> run_;
};

void TestPlacedTransitions::init() {
    env_ = std::make_unique<TestEnvironment>();
    PlayerSettings.WinShowX = 0;
    PlayerSettings.WinShowY = 0;
    PlayerSettings.WinSizeX = Stage.width();
    PlayerSettings.WinSizeY = Stage.height();
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.KeyWait = false;
    PlayerSettings.AfterKey = false;
    real_ = std::make_unique<PlayerStage>();
    run_ =
        std::make_unique<PlaylistRun>(real_->show, real_->sequencer, real_->stage, UnopenedMixer());
}

void TestPlacedTransitions::cleanup() {
    run_.reset();
    real_.reset();
    env_.reset();
}

void TestPlacedTransitions::eachChangeIsOneStep() {
    if (!XVideoOutput::available())
        QSKIP("no X video output");
    QList<PlaylistItem> rows;
    for (int i = 0; i < int(std::size(Order)); ++i)
        rows << rowOf(i);
    for (const PlaylistItem& row : rows)
        QVERIFY2(!row.caption.isEmpty(), "fixture could not be made");

    bool finished = false;
    connect(run_.get(), &PlaylistRun::finished, this, [&finished] { finished = true; });
    QVERIFY(run_->start(rows));
    // A grab within a few pixels of a row's picture (JPEG and smooth scaling at the edges) is
    // that row; the rows seen in order, each change once.
    const int tolerance = Stage.width() * Stage.height() / 200;
    QList<int> seen;
    QStringList faults;
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 40000) {
        if (real_->stage.isVisible()) {
            const QImage grab = ShownImage(&real_->stage).copy(QRect(QPoint(0, 0), Stage));
            const int current = seen.isEmpty() ? -1 : seen.last();
            if (current >= 0 && differences(grab, current) <= tolerance) {
                // Still the row on air.
            } else if (current + 1 < int(std::size(Order)) &&
                       differences(grab, current + 1) <= tolerance) {
                seen << current + 1;
            } else if (current >= 0) {
                // The black stage before the first frame is not a change between rows.
                const QString name = QStringLiteral("after row %1 (%2): %3 pixels off")
                                         .arg(current)
                                         .arg(QLatin1String(Placements[Order[current]].name))
                                         .arg(differences(grab, current));
                if (faults.isEmpty() || faults.last() != name)
                    faults << name;
            }
        }
        QTest::qWait(2);
    }
    QVERIFY(finished);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QCOMPARE(seen.size(), int(std::size(Order)));
}

KESTRUNE_XVFB_TEST_MAIN(TestPlacedTransitions, QApplication)

#include "tst_placedtransitions.moc"
