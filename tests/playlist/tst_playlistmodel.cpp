// The playlist's model: rows put in, taken out, moved, copied and replaced keep their values and
// ids and are told by the model's signals, the marks of the row on air and of the next row go with
// their rows, and each kind of row shows its texts in the list's columns.

#include "playlist/playlistmodel.h"
#include "support/modeledits.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QPixmap>
#include <QtTest>

namespace {

// A movie row named by a letter, its length telling it apart from the others.
PlaylistItem rowNamed(const QString& name) {
    return NewMovieItem(QStringLiteral("/movies/%1.avi").arg(name),
                        1000 * (name.at(0).unicode() - u'a' + 1), QSize(160, 120), QSize(320, 240),
                        QPoint(0, 0), 75, 50);
}

QList<PlaylistItem> rowsNamed(const QString& names) {
    QList<PlaylistItem> rows;
    for (const QString& name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        rows << rowNamed(name);
    return rows;
}

// The rows whose name shows that mark, in their order.
QList<int> rowsMarked(const PlaylistModel& model, const QString& mark) {
    QList<int> rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.index(i, 0).data(Qt::AccessibleDescriptionRole).toString() == mark)
            rows << i;
    }
    return rows;
}

QList<int> numbers(const QString& text) {
    QList<int> list;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list << (word == QLatin1String("-") ? -1 : word.toInt());
    return list;
}

} // namespace

class TestPlaylistModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editsKeepRowsAndTellThem_data();
    void editsKeepRowsAndTellThem();
    void eachKindOfRowShowsItsTexts_data();
    void eachKindOfRowShowsItsTexts();
};

void TestPlaylistModel::editsKeepRowsAndTellThem_data() {
    QTest::addColumn<QString>("edit");
    // The rows after the edit, by name.
    QTest::addColumn<QString>("rows");
    // For each row after the edit, the row before it whose id it keeps; "-" for a row of its own.
    QTest::addColumn<QString>("keeps");
    // What the model told: "+2-2" rows put in, "-1-1" taken out, "3-3>1" moved before row 1,
    // "~2" values changed, "reset".
    QTest::addColumn<QString>("told");
    // The row marked as on air (b before the edit) and as the next (c), if any.
    QTest::addColumn<QString>("onAir");
    QTest::addColumn<QString>("next");

    // The rows before every edit are a b c d, b on air and c the next; the edits are EditModel's.
    const struct {
        const char* name;
        const char* edit;
        const char* rows;
        const char* keeps;
        const char* told;
        const char* onAir;
        const char* next;
    } cases[] = {
        {"moved up", "move 3 1", "a d b c", "0 3 1 2", "3-3>1", "2", "3"},
        {"moved down", "move 0 3", "b c a d", "1 2 0 3", "0-0>3", "0", "1"},
        {"moved to the end", "move 1 4", "a c d b", "0 2 3 1", "1-1>4", "3", "1"},
        {"moved onto its own place: nothing moves", "move 1 2", "a b c d", "0 1 2 3", "", "1", "2"},
        {"the row on air taken out", "remove 1", "a c d", "0 2 3", "-1-1", "", "1"},
        {"put in first", "insert x 0", "x a b c d", "- 0 1 2 3", "+0-0", "2", "3"},
        {"put in last", "insert x 4", "a b c d x", "0 1 2 3 -", "+4-4", "1", "2"},
        {"a copy of the row on air is a row of its own", "copy 1 2", "a b b c d", "0 1 - 2 3",
         "+2-2", "1", "3"},
        {"new values for the next row keep its place and marks", "set 2 x", "a b x d", "0 1 2 3",
         "~2", "1", "2"},
        {"every row replaced", "reset x y", "x y", "- -", "reset", "", ""},
    };
    for (const auto& c : cases) {
        QTest::newRow(c.name) << QString::fromUtf8(c.edit) << QString::fromUtf8(c.rows)
                              << QString::fromUtf8(c.keeps) << QString::fromUtf8(c.told)
                              << QString::fromUtf8(c.onAir) << QString::fromUtf8(c.next);
    }
}

void TestPlaylistModel::editsKeepRowsAndTellThem() {
    QFETCH(QString, edit);
    QFETCH(QString, rows);
    QFETCH(QString, keeps);
    QFETCH(QString, told);
    QFETCH(QString, onAir);
    QFETCH(QString, next);

    PlaylistModel model;
    model.setItems(rowsNamed(QStringLiteral("a b c d")));
    QPixmap dot(8, 8);
    dot.fill(Qt::black);
    model.setMarkIcons(QIcon(dot), QIcon(dot));
    const QList<quint64> idsBefore = model.ids();
    model.setMarks(idsBefore[1], idsBefore[2]);

    // Fails the test at any signal that does not agree with the rows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList heard;
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) {
                heard << QStringLiteral("+%1-%2").arg(first).arg(last);
            });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex&, int first, int last) {
                heard << QStringLiteral("-%1-%2").arg(first).arg(last);
            });
    connect(&model, &QAbstractItemModel::rowsMoved, this,
            [&](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                heard << QStringLiteral("%1-%2>%3").arg(first).arg(last).arg(to);
            });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                QCOMPARE(topLeft.row(), bottomRight.row());
                heard << QStringLiteral("~%1").arg(topLeft.row());
            });
    connect(&model, &QAbstractItemModel::modelReset, this,
            [&] { heard << QStringLiteral("reset"); });

    EditModel(model, edit, rowNamed);

    QCOMPARE(model.items(), rowsNamed(rows));
    QCOMPARE(heard.join(QLatin1Char(' ')), told);
    const QList<quint64> ids = model.ids();
    const QList<int> kept = numbers(keeps);
    QCOMPARE(ids.size(), kept.size());
    for (int i = 0; i < ids.size(); ++i) {
        if (kept[i] >= 0)
            QCOMPARE(ids[i], idsBefore[kept[i]]);
        else
            QVERIFY2(!idsBefore.contains(ids[i]), qPrintable(QString::number(i)));
        QVERIFY(ids[i] != 0);
        QCOMPARE(ids.count(ids[i]), 1);
        QCOMPARE(model.rowOf(ids[i]), i);
        QCOMPARE(model.idAt(i), ids[i]);
    }

    QCOMPARE(rowsMarked(model, QStringLiteral("放送中")), numbers(onAir));
    QCOMPARE(rowsMarked(model, QStringLiteral("次に放送")), numbers(next));
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex name = model.index(i, 0);
        const bool marked = !name.data(Qt::AccessibleDescriptionRole).toString().isEmpty();
        QCOMPARE(!qvariant_cast<QIcon>(name.data(Qt::DecorationRole)).isNull(), marked);
        QCOMPARE(qvariant_cast<QFont>(name.data(Qt::FontRole)).bold(), numbers(onAir).contains(i));
    }
}

void TestPlaylistModel::eachKindOfRowShowsItsTexts_data() {
    QTest::addColumn<PlaylistItem>("row");
    // The caption and the seven columns after it; every row's path has a loudness, which only
    // a movie shows.
    QTest::addColumn<QString>("texts");

    QTest::newRow("movie as added")
        << NewMovieItem(QStringLiteral("/movies/番組.avi"), 90000, QSize(720, 576), QSize(640, 480),
                        QPoint(-8, 12), 100, 0)
        << "/movies/番組.avi|0:01:30.000|720,576|640,480|-8,12|100%|0%|-18.3 LUFS";
    QTest::newRow("new blank") << NewBlankItem() << "空白|0:00:02.000|0,0|0,0|0,0|0%|0%|";
    KsxRecord record;
    record.Name[0] = 'n';
    record.ItemKind = 1;
    record.LengthMs = 2500;
    record.ShowSizeX = 9;
    record.WaveVol = 5;
    QTest::newRow("blank as a list holds it")
        << ItemFromRecord(record) << "n|0:00:02.500|0,0|9,0|0,0|0%|5%|";
    PlaylistItem edited = NewMovieItem(QStringLiteral("a.avi"), 1000, QSize(160, 120),
                                       QSize(320, 240), QPoint(0, 0), 75, 50);
    edited.subItems[SubShowSizeX] = QStringLiteral("6 4");
    edited.subItems[SubShowSize] = QStringLiteral("6,240");
    edited.subItems[SubMasterVol] = QStringLiteral("%");
    QTest::newRow("movie as its dialog leaves it")
        << edited << "a.avi|0:00:01.000|160,120|6,240|0,0|%|50%|-18.3 LUFS";
    QTest::newRow("row still empty") << PlaylistItem{} << "|||||||";
}

void TestPlaylistModel::eachKindOfRowShowsItsTexts() {
    QFETCH(PlaylistItem, row);
    QFETCH(QString, texts);
    PlaylistModel model;
    model.setItems({row});
    model.setLoudnessText(row.caption, QStringLiteral("-18.3 LUFS"));
    QStringList shown;
    for (int column = 0; column < model.columnCount(); ++column) {
        const QModelIndex cell = model.index(0, column);
        shown << cell.data().toString();
        // A screen reader reads the loudness as it is shown.
        if (column == PlaylistModel::LoudnessColumn)
            QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), cell.data().toString());
        // The whole path on the name; the figures centred in their columns.
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), column == 0 ? row.caption : QString());
        const QVariant alignment = cell.data(Qt::TextAlignmentRole);
        if (column == 0)
            QVERIFY(!alignment.isValid());
        else
            QCOMPARE(qvariant_cast<Qt::Alignment>(alignment), Qt::Alignment(Qt::AlignCenter));
    }
    QCOMPARE(shown.join(QLatin1Char('|')), texts);
    QCOMPARE(model.item(0), row);
}

QTEST_MAIN(TestPlaylistModel)
#include "tst_playlistmodel.moc"
