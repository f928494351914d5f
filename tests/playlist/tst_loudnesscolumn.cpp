// The playlist's loudness column: every movie that comes into the list is measured in the
// background, its rows reading 「測定中」 until then; blanks show nothing, a movie that cannot be
// measured 「-」; a list opened again reads its results from the cache.

#include "platform/loudnessmeasurer.h"
#include "playlist/loudnesscolumn.h"
#include "playlist/playlistitem.h"
#include "playlist/playlistmodel.h"
#include "support/fixtures.h"
#include "support/tonewav.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

PlaylistItem movie(const QString& path) {
    return NewMovieItem(path, 3000, QSize(160, 120), QSize(160, 120), QPoint(0, 0), 100, 100);
}

QStringList column(const PlaylistModel& model) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, PlaylistModel::LoudnessColumn).data().toString();
    return texts;
}

} // namespace

class TestLoudnessColumn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rowsReadMeasuringThenTheirLoudness();
    void listOpenedAgainReadsTheCache();

private:
    QTemporaryDir dir_;
    QTemporaryDir cache_;
    QString loud_;
    QString quiet_;
};

void TestLoudnessColumn::initTestCase() {
    loud_ = dir_.filePath(QStringLiteral("loud.wav"));
    quiet_ = dir_.filePath(QStringLiteral("quiet.wav"));
    QVERIFY(WriteToneWav(loud_, {{3, -14}}));
    QVERIFY(WriteToneWav(quiet_, {{3, -30}}));
    QVERIFY(!Fixture(FixtureKind::NotAMovie).isEmpty());
}

void TestLoudnessColumn::rowsReadMeasuringThenTheirLoudness() {
    PlaylistModel model;
    LoudnessMeasurer measurer(cache_.path());
    LoudnessColumn loudness(model, measurer);
    model.setItems({movie(loud_), NewBlankItem(), movie(Fixture(FixtureKind::NotAMovie))});
    QCOMPARE(column(model), (QStringList{"測定中", "", "測定中"}));
    QTRY_COMPARE_WITH_TIMEOUT(column(model), (QStringList{"-14.0 LUFS", "", "-"}), 10000);

    // A row put in, a copy of a known movie, and a row whose movie is changed.
    model.insertItem(1, movie(loud_));
    QCOMPARE(column(model), (QStringList{"-14.0 LUFS", "-14.0 LUFS", "", "-"}));
    model.setItem(0, movie(quiet_));
    QCOMPARE(column(model).first(), QStringLiteral("測定中"));
    QTRY_COMPARE_WITH_TIMEOUT(column(model), (QStringList{"-30.0 LUFS", "-14.0 LUFS", "", "-"}),
                              10000);
    // A screen reader reads what is shown.
    QCOMPARE(model.index(0, PlaylistModel::LoudnessColumn).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("-30.0 LUFS"));
}

void TestLoudnessColumn::listOpenedAgainReadsTheCache() {
    // The results of the test before are in the cache: a new run of the program opens the list
    // with every row measured, none decoded again.
    PlaylistModel model;
    LoudnessMeasurer measurer(cache_.path());
    QVERIFY(measurer.known(loud_));
    QVERIFY(measurer.known(quiet_));
    LoudnessColumn loudness(model, measurer);
    QList<PlaylistItem> rows;
    for (int i = 0; i < 50; ++i)
        rows << movie(loud_) << movie(quiet_);
    model.setItems(rows);
    QTRY_COMPARE_WITH_TIMEOUT(column(model).count(QStringLiteral("-14.0 LUFS")), 50, 2000);
    QCOMPARE(column(model).count(QStringLiteral("-30.0 LUFS")), 50);
}

QTEST_GUILESS_MAIN(TestLoudnessColumn)
#include "tst_loudnesscolumn.moc"
