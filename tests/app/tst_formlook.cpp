/*
 * Checks that the program's forms draw their texts whole and apart under the interface font set up
 * in initTestCase. Each data row hands textsFitAndKeepApart a WindowMaker, and the MadeWindow it
 * returns owns the window together with any objects its constructor was given by reference.
 * placeOf turns a label, check box, radio button or push button into the rectangle its text is
 * drawn in, plus the width the text needs and the width it gets; the same measure checks the
 * playlist's total. Other cases read pixels from grabbed widgets, the file dialogs' filter boxes
 * and the stretch NarrowToFit leaves on a label's font.
 */
#include "app/aboutbox.h"
#include "app/infowin.h"
#include "app/mainwin.h"
#include "app/openinfo.h"
#include "app/optionwin.h"
#include "audio/analyzewin.h"
#include "audio/meterwindow.h"
#include "audio/mixer.h"
#include "core/errorwindow.h"
#include "core/formatduration.h"
#include "core/formfont.h"
#include "core/showstate.h"
#include "platform/outputmixer.h"
#include "playlist/blankset.h"
#include "playlist/movielist.h"
#include "playlist/movsetup.h"
#include "playlist/playlistitem.h"
#include "support/mixerdouble.h"
#include "support/playlistwindow.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A window made for a test, with the objects its constructor was handed: they go after it.
struct MadeWindow {
    // Takes ownership of a part and hands back a reference for the window's constructor. Moving
    // the unique_ptr into the shared_ptr does not move the object, so the reference stays good
    // while `parts` holds it.
    template <typename Part> Part& keep(std::unique_ptr<Part> part) {
        // The reference is taken first, because once moved from, `part` is null.
        Part& kept = *part;
        parts.push_back(std::shared_ptr<void>(std::move(part)));
        return kept;
    }
    // Each with its own deleter, whatever its type.
    std::vector<std::shared_ptr<void>> parts;
    // Declared after `parts`, so it is destroyed first: the window's destructor still finds alive
    // the objects it was given by reference.
    std::unique_ptr<QWidget> window;
};

using WindowMaker = std::function<MadeWindow()>;

// For windows built with no arguments; the made window keeps `parts` empty.
template <typename Window> WindowMaker maker() {
    return [] {
        MadeWindow made;
        made.window = std::make_unique<Window>();
        return made;
    };
}

// The playlist window with the item dialogs it opens.
WindowMaker playlistMaker() {
    return [] {
        MadeWindow made;
        // Kept in `made` rather than as locals, since the list is given references to them and
        // locals would die when this lambda returns.
        TMovSetup& movSetup = made.keep(std::make_unique<TMovSetup>());
        TBlankSet& blankSet = made.keep(std::make_unique<TBlankSet>());
        made.window = std::make_unique<TMovieList>(movSetup, blankSet, UnopenedMixer());
        return made;
    };
}

// The level meter with the show's state and the analysis window it reports to.
WindowMaker meterMaker() {
    return [] {
        MadeWindow made;
        ShowState& show = made.keep(std::make_unique<ShowState>());
        TAnalyzeWin& analysis = made.keep(std::make_unique<TAnalyzeWin>());
        // The program's own mixer, which the meter opens as at start-up.
        TMixer& mixer = made.keep(std::make_unique<TMixer>(OutputMixer()));
        // All three arguments live in `parts`, which outlives the meter window because `window` is
        // destroyed first.
        made.window = std::make_unique<TMeterWindow>(show, analysis, mixer);
        return made;
    };
}

// Where a label, button or check box draws its text, in its parent's coordinates; empty when it
// shows none. `needed` is the width the text takes, `given` the width the widget leaves it.
struct TextPlace {
    QRect drawn;
    int needed = 0;
    int given = 0;
};

// Finds the text's room by widget kind, then places inside it a box as wide as the text's advance
// and as high as the font, using the widget's alignment. Widgets of any other kind, and the labels
// skipped below, yield an empty TextPlace, which callers treat as no text.
TextPlace placeOf(QWidget* widget) {
    const QFontMetrics metrics = widget->fontMetrics();
    TextPlace place;
    QRect room;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Wrapped, multi-line and picture labels are skipped, since a single line's advance does
        // not measure what they draw.
        if (label->wordWrap() || label->text().contains(u'\n') || !label->pixmap().isNull())
            return {};
        text = label->text();
        // The margin comes off all four sides of the contents rect: a 100-pixel-wide contents rect
        // with a margin of 2 leaves 96.
        room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                              -label->margin());
        alignment = label->alignment();
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        // initFrom copies the widget's rect, state and direction, which subElementRect needs to
        // place the contents beside the indicator.
        option.initFrom(check);
        room = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        text = check->text();
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        text = radio->text();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // Half of the style's button margin comes off each side: with a margin of 6, an 80-pixel
        // button leaves its text 74.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        room = button->rect().adjusted(margin / 2, 0, -margin / 2, 0);
        alignment = Qt::AlignCenter;
        text = button->text();
    }
    // Mnemonic ampersands are not drawn, so they are removed before measuring.
    text.remove(u'&');
    if (text.isEmpty())
        return {};
    place.needed = metrics.horizontalAdvance(text);
    place.given = room.width();
    // alignedRect keeps the text's full size even when it is wider than the room, so an
    // overflowing text sticks out of its widget and can meet a neighbour. For example, 120 pixels
    // centred in a room of 100 starting at 0 gives a box starting at -10. The shift by pos() puts
    // every sibling in the same parent coordinates.
    place.drawn =
        QStyle::alignedRect(Qt::LeftToRight, alignment, QSize(place.needed, metrics.height()), room)
            .translated(widget->pos());
    return place;
}

} // namespace

// Every text the forms give fits the place the forms give it, in the interface font.
class TestFormLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void textsFitAndKeepApart_data();
    void textsFitAndKeepApart();
    void listCellsShowWholeValues_data();
    void listCellsShowWholeValues();
    void fileDialogsNameEachFilterOnce();
    void narrowedTextTakesTheWidestStretchThatFits_data();
    void narrowedTextTakesTheWidestStretchThatFits();
    void aboutPanelIsSetIntoTheBox();

private:
    std::unique_ptr<TestEnvironment> env_;
};

// Runs once before the first test; the environment stays for every test function until
// cleanupTestCase drops it.
void TestFormLook::initTestCase() {
    env_ = std::make_unique<TestEnvironment>();
    RegisterFormFontSubstitutes();
}

void TestFormLook::cleanupTestCase() {
    env_.reset();
}

// One row per form. The makers run inside the test, so each row builds a fresh window.
void TestFormLook::textsFitAndKeepApart_data() {
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("main window") << maker<TMainWin>();
    QTest::newRow("playlist") << playlistMaker();
    QTest::newRow("movie properties") << maker<TMovSetup>();
    QTest::newRow("blank") << maker<TBlankSet>();
    QTest::newRow("options") << maker<TOptionWin>();
    QTest::newRow("info") << maker<Tinfo>();
    QTest::newRow("opening notice") << maker<TOpenInfo>();
    QTest::newRow("about") << maker<TAboutBox>();
    QTest::newRow("level meter") << meterMaker();
    QTest::newRow("analysis") << maker<TAnalyzeWin>();
    QTest::newRow("error") << maker<TErrorWindow>();
}

void TestFormLook::textsFitAndKeepApart() {
    QFETCH(WindowMaker, make);
    // Held for the whole test, so the window's parts outlive every widget read below.
    const MadeWindow made = make();
    const std::unique_ptr<QWidget>& window = made.window;
    // Polishing applies the style and font before any metric is taken.
    window->ensurePolished();
    QStringList faults;
    QList<std::pair<QWidget*, TextPlace>> placed;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Judged relative to the window, which is not shown. A widget counts when it would show
        // once the window does, so widgets hidden themselves or under a hidden parent are left
        // out.
        if (!widget->isVisibleTo(window.get()))
            continue;
        widget->ensurePolished();
        const TextPlace place = placeOf(widget);
        if (place.drawn.isEmpty())
            continue;
        // An overflowing text is still placed and checked for overlap, so one widget can add two
        // faults.
        if (place.needed > place.given)
            faults << QStringLiteral("%1 needs %2 pixels, has %3")
                          .arg(widget->objectName())
                          .arg(place.needed)
                          .arg(place.given);
        // Only widgets already placed are compared, so each pair is checked once, and only
        // siblings, since drawn rects are in parent coordinates. With one text on columns 10 to 49
        // the widened rect spans 8 to 51, so a neighbour starting at 52 passes and one starting at
        // 51 fails.
        for (const auto& [other, otherPlace] : placed) {
            // Texts side by side keep two pixels apart at least, so they never read as one.
            if (other->parentWidget() == widget->parentWidget() &&
                otherPlace.drawn.adjusted(-2, 0, 2, 0).intersects(place.drawn))
                faults << QStringLiteral("%1 runs into %2")
                              .arg(widget->objectName(), other->objectName());
        }
        placed.append({widget, place});
    }
    // All of a form's faults are gathered before failing, so one run reports each of them.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// `sub` picks the item's sub-item that feeds `column`; `widest` is the widest value that cell is
// expected to show.
void TestFormLook::listCellsShowWholeValues_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("widest");
    // 9 h, 59 min and 59.999 s, that is 35999999 ms, the longest time whose hours take a single
    // digit.
    QTest::newRow("time") << 1 << int(SubTime) << FormatDuration(9 * 3600000 + 59 * 60000 + 59999);
    QTest::newRow("movie size") << 2 << int(SubMovieSize) << "1920,1080";
    QTest::newRow("display size") << 3 << int(SubShowSize) << "9999,9999";
    QTest::newRow("position") << 4 << int(SubShowPos) << "-999,-999";
    QTest::newRow("master volume") << 5 << int(SubMasterVol) << "100%";
    QTest::newRow("wave volume") << 6 << int(SubWaveVol) << "100%";
}

// The width of the ink in the cell's row of pixels, from the first to the last pixel that is not
// the background.
int inkWidth(QTreeView* view, const QModelIndex& index) {
    const QRect cell = view->visualRect(index);
    const QImage image = view->viewport()->grab(cell).toImage();
    // The cell's top-left pixel is taken as the background, so ink must not reach that corner.
    const QRgb background = image.pixel(0, 0);
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // With no ink at all, left stays at the width and right at -1, so a 100-pixel cell of plain
    // background gives -100.
    return right - left + 1;
}

// The list's cells and the total show the widest values a playlist has whole: a cell draws the
// same text as it does with plenty of room.
void TestFormLook::listCellsShowWholeValues() {
    QFETCH(int, column);
    QFETCH(int, sub);
    QFETCH(QString, widest);
    PlaylistWindows windows{UnopenedMixer()};
    TMovieList& list = *windows.list;
    // Every other field comes from the helper; only the sub-item under test is overwritten with
    // its widest text.
    PlaylistItem row = NewMovieItem(QStringLiteral("/movies/a.avi"), 2000, QSize(160, 120),
                                    QSize(640, 480), QPoint(0, 0), 75, 75);
    row.subItems[sub] = widest;
    list.replaceRows({row});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTreeView* view = list.ListView;
    // No selection and no current index, so no highlight or focus frame changes the pixels read as
    // background or ink.
    view->clearSelection();
    view->setCurrentIndex({});
    const QModelIndex index = view->model()->index(0, column);
    // The model must hand the view exactly the text set, so any difference in ink below comes from
    // drawing alone.
    QCOMPARE(index.data().toString(), widest);
    const int given = inkWidth(view, index);
    // 200 more pixels leave room for any eliding to undo itself. Equal ink widths before and after
    // mean the text was already drawn whole.
    view->header()->resizeSection(column, view->header()->sectionSize(column) + 200);
    const int whole = inkWidth(view, index);
    QVERIFY2(
        given == whole,
        qPrintable(QStringLiteral("%1 drawn %2 wide, whole %3").arg(widest).arg(given).arg(whole)));

    // The total label is measured by the same rule as the forms' texts.
    list.AllTime->setText(QStringLiteral("00:00:00.000"));
    const TextPlace total = placeOf(list.AllTime);
    QVERIFY2(
        total.needed <= total.given,
        qPrintable(QStringLiteral("total needs %1, has %2").arg(total.needed).arg(total.given)));
}

// The save dialog's filter reads as the form names it, once.
void TestFormLook::fileDialogsNameEachFilterOnce() {
    PlaylistWindows windows{UnopenedMixer()};
    TMovieList& list = *windows.list;
    // Reads the filter box by the object name Qt's widget-based file dialog gives it. Without that
    // box the list stays empty and the comparisons below fail.
    const auto shown = [](QFileDialog* dialog) {
        auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QStringList items;
        for (int i = 0; box && i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    };
    QCOMPARE(shown(list.SaveDialog.get()), QStringList{"Kestrune List(*.KSX)"});
    QCOMPARE(shown(list.LoadDialog.get()), QStringList{"Kestrune List"});
    QCOMPARE(shown(list.OpenDialog.get()),
             (QStringList{"Movie File", "AVI File", "QuickTime File", "MPEG File", "All File"}));
}

// The About box's panel: a lowered outer bevel (dark above and left, light below and right) round
// a raised inner one (the other way round).
void TestFormLook::aboutPanelIsSetIntoTheBox() {
    TAboutBox about;
    const QImage image = about.Panel1->grab().toImage();
    // The window colour's grey level is the face the bevel edges are judged against: darker is
    // shadow, lighter is highlight.
    const int face = qGray(about.palette().color(QPalette::Window).rgb());
    const int w = image.width();
    const int h = image.height();
    const auto dark = [&](int x, int y) {
        return qGray(image.pixel(x, y)) < face;
    };
    const auto light = [&](int x, int y) {
        return qGray(image.pixel(x, y)) > face;
    };
    // Sampled a quarter and half way along each edge, away from the corners where two edges'
    // colours meet.
    for (int x : {w / 4, w / 2}) {
        // Row 0 is the outer bevel and row 1 the inner one, so the two must differ in opposite
        // directions.
        QVERIFY2(dark(x, 0) && light(x, 1), "top");
        QVERIFY2(light(x, h - 1) && dark(x, h - 2), "bottom");
    }
    for (int y : {h / 4, h / 2}) {
        QVERIFY2(dark(0, y) && light(1, y), "left");
        QVERIFY2(light(w - 1, y) && dark(w - 2, y), "right");
    }
}

void TestFormLook::narrowedTextTakesTheWidestStretchThatFits_data() {
    QTest::addColumn<double>("roomShare");
    // The room is the text's full width times the share, truncated: a 401-pixel text at 0.7 gets
    // 280.
    QTest::newRow("room for it all: untouched") << 1.0;
    QTest::newRow("a little short") << 0.97;
    QTest::newRow("much short") << 0.7;
    QTest::newRow("less than half: half wide") << 0.3;
}

void TestFormLook::narrowedTextTakesTheWidestStretchThatFits() {
    QFETCH(double, roomShare);
    QLabel label;
    ApplyFormFont(&label, 12);
    const QString text = QStringLiteral("再生時間 00:00:00.000 Movie File");
    const int full = QFontMetrics(label.font()).horizontalAdvance(text);
    const int room = static_cast<int>(full * roomShare);
    // Read before NarrowToFit, to check that a text with room enough leaves the font as it was.
    const int before = label.font().stretch();
    NarrowToFit(&label, {{text, room}});
    // Measures the text with the label's current font, changing only the stretch.
    const auto widthAt = [&](int stretch) {
        QFont font = label.font();
        font.setStretch(stretch);
        return QFontMetrics(font).horizontalAdvance(text);
    };
    const int stretch = label.font().stretch();
    if (roomShare >= 1.0) {
        QCOMPARE(stretch, before);
        return;
    }
    // A narrowed text lies between half width (50) and full width (100).
    QVERIFY2(stretch >= 50 && stretch < 100, qPrintable(QString::number(stretch)));
    // Above the floor, the chosen stretch must be the largest whole stretch that fits: it fits and
    // one more does not.
    if (stretch > 50) {
        QVERIFY(widthAt(stretch) <= room);
        QVERIFY2(widthAt(stretch + 1) > room, "a wider stretch fits as well");
    } else {
        // At the floor of 50 the text need not fit; 51 must only be too wide, so 50 was not taken
        // while a wider stretch fitted.
        QVERIFY(widthAt(51) > room);
    }
}

// Creates the application object the widgets need and runs the private slots as tests in the order
// they are declared.
QTEST_MAIN(TestFormLook)
#include "tst_formlook.moc"
