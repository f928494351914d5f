// The movie entry of the file dialogs that choose a movie (Open and Info share one, the playlist
// window adds movies with another) offers every kind the desktop entry declares the program
// plays, and only those; the dialogs show such files whatever the case of their names.

#include "app/mainwin.h"
#include "app/startup.h"
#include "playlist/movielist.h"
#include "support/testenv.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

const QString DesktopEntry =
    QStringLiteral(KESTRUNE_SOURCE_DIR "/packaging/org.quillmoor.Kestrune.desktop");

// The movie kinds the desktop entry declares: its video MIME types (a playlist is not chosen in a
// movie dialog).
QStringList declaredMovieTypes() {
    QFile entry(DesktopEntry);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList types;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("MimeType=")))
            continue;
        for (const QString& type : line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (type.startsWith(QLatin1String("video/")))
                types << type;
        }
    }
    return types;
}

// The patterns of a Qt filter entry, "Movie File (*.AVI *.MOV)".
QStringList patternsOf(const QString& entry) {
    static const QRegularExpression inBrackets(QStringLiteral("\\(([^)]*)\\)$"));
    return inBrackets.match(entry).captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool covers(const QStringList& patterns, const QString& suffix) {
    return patterns.contains(QStringLiteral("*.") + suffix, Qt::CaseInsensitive);
}

// Whether a MIME type is one of the declared ones, under any of its names or as a kind of one.
bool isDeclared(const QMimeType& type, const QStringList& declared) {
    const QMimeDatabase db;
    for (const QString& name : declared) {
        const QMimeType kind = db.mimeTypeForName(name);
        if (type == kind || type.inherits(kind.name()))
            return true;
    }
    return false;
}

// The names the dialog lists in its folder now.
QStringList listed(QFileDialog& dialog) {
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view || !view->model())
        return {};
    QStringList names;
    const QAbstractItemModel& model = *view->model();
    for (int row = 0; row < model.rowCount(view->rootIndex()); ++row)
        names << model.index(row, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}

} // namespace

class TestMovieFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void movieEntryAgreesWithTheDesktopEntry_data();
    void movieEntryAgreesWithTheDesktopEntry();
    void dialogShowsEveryMovie_data();
    void dialogShowsEveryMovie();

private:
    QFileDialog& dialogNamed(const QString& name);

    std::unique_ptr<TestEnvironment> env_;
    // The windows as the program makes them, with their dialogs.
    std::unique_ptr<KestruneWindows> windows_;
};

void TestMovieFilter::initTestCase() {
    env_ = std::make_unique<TestEnvironment>();
    windows_ = std::make_unique<KestruneWindows>(QStringList{});
    QVERIFY2(!declaredMovieTypes().isEmpty(), qPrintable(DesktopEntry));
}

void TestMovieFilter::cleanupTestCase() {
    windows_.reset();
    env_.reset();
}

QFileDialog& TestMovieFilter::dialogNamed(const QString& name) {
    return name == QLatin1String("Open and Info") ? *windows_->main().OpenDialog1
                                                  : *windows_->playlist().OpenDialog;
}

void TestMovieFilter::movieEntryAgreesWithTheDesktopEntry_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Open and Info") << QStringLiteral("Open and Info");
    QTest::newRow("playlist, add a movie") << QStringLiteral("playlist");
}

void TestMovieFilter::movieEntryAgreesWithTheDesktopEntry() {
    QFETCH(QString, dialog);
    const QStringList entries = dialogNamed(dialog).nameFilters();
    QVERIFY(entries.size() >= 2);
    QVERIFY2(entries.first().startsWith(QLatin1String("Movie File (")), qPrintable(entries[0]));
    QCOMPARE(entries.last(), QStringLiteral("All File (*)"));
    const QStringList patterns = patternsOf(entries.first());
    const QStringList declared = declaredMovieTypes();
    const QMimeDatabase db;

    // Each declared kind is offered by its usual extension.
    for (const QString& name : declared) {
        const QMimeType type = db.mimeTypeForName(name);
        QVERIFY2(type.isValid(), qPrintable(name));
        QVERIFY2(covers(patterns, type.preferredSuffix()),
                 qPrintable(
                     QStringLiteral("%1 (*.%2) is not offered").arg(name, type.preferredSuffix())));
    }
    // Each extension offered names a declared kind (".ts" is also a translation source; it is
    // offered as an MPEG transport stream).
    for (const QString& pattern : patterns) {
        QVERIFY2(pattern.startsWith(QLatin1String("*.")), qPrintable(pattern));
        const QList<QMimeType> kinds =
            db.mimeTypesForFileName(QStringLiteral("movie") + pattern.mid(1).toLower());
        QVERIFY2(
            std::any_of(kinds.begin(), kinds.end(),
                        [&](const QMimeType& kind) { return isDeclared(kind, declared); }),
            qPrintable(QStringLiteral("%1 is not a kind the desktop entry declares").arg(pattern)));
    }
}

void TestMovieFilter::dialogShowsEveryMovie_data() {
    movieEntryAgreesWithTheDesktopEntry_data();
}

// A folder of movies of every kind a user brings, in any case, and files that are not movies: the
// movie entry shows the movies alone, the last entry every file.
void TestMovieFilter::dialogShowsEveryMovie() {
    QFETCH(QString, dialog);
    const QStringList movies{
        QStringLiteral("a.avi"),  QStringLiteral("b.MOV"), QStringLiteral("c.mpg"),
        QStringLiteral("d.mpeg"), QStringLiteral("e.mp4"), QStringLiteral("f.MKV"),
        QStringLiteral("g.webm"), QStringLiteral("h.ts"),  QStringLiteral("i.m2ts"),
        QStringLiteral("j.Wmv"),  QStringLiteral("k.flv"), QStringLiteral("l.ogv"),
        QStringLiteral("m.dv"),   QStringLiteral("n.m4v"), QStringLiteral("o.vob"),
        QStringLiteral("p.mts")};
    const QStringList others{QStringLiteral("list.ksx"), QStringLiteral("notes.txt"),
                             QStringLiteral("poster.png"), QStringLiteral("no extension"),
                             QStringLiteral("e.mp4.part")};
    QTemporaryDir folder;
    for (const QString& name : movies + others)
        QVERIFY(QFile(folder.filePath(name)).open(QIODevice::WriteOnly));

    QFileDialog& shown = dialogNamed(dialog);
    shown.setDirectory(folder.path());
    QStringList all = movies + others;
    all.sort();
    QStringList moviesOnly = movies;
    moviesOnly.sort();
    shown.selectNameFilter(shown.nameFilters().first());
    QTRY_COMPARE_WITH_TIMEOUT(listed(shown), moviesOnly, 10000);
    shown.selectNameFilter(shown.nameFilters().last());
    QTRY_COMPARE_WITH_TIMEOUT(listed(shown), all, 10000);
    shown.selectNameFilter(shown.nameFilters().first());
}

QTEST_MAIN(TestMovieFilter)
#include "tst_moviefilter.moc"
