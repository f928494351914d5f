/*
 * Drives the main window's options dialog through Qt Test slots. Each test checks what the dialog
 * shows, which of its widgets can be used, and what it stores in memory and in the settings file.
 * Settings are written as "Name=value" change lists: settingsWith turns them into TPlayerSettings,
 * and describe turns those back into one fixed text, so expected and actual settings are compared
 * as strings that show every field on failure. Actions inside the dialog are queued with
 * OnNextModal before the menu item is triggered, and are read after the trigger returns. The
 * windows are built once for the whole run; init gives each test a fresh settings folder.
 */
#include "app/mainwin.h"
#include "app/optionwin.h"
#include "app/startup.h"
#include "core/settingsstore.h"
#include "playback/placement.h"
#include "support/modal.h"
#include "support/modalguard.h"
#include "support/testenv.h"
#include "support/typing.h"

#include <QtTest>
#include <memory>

namespace {

// The text the overflow message box must show; confirm() expects it after the caption "Kestrune".
const QString overflowMessage = QStringLiteral("Movie領域がWindowからはみでています。");

// Maps each numeric setting name to its TPlayerSettings member through a pointer to member, so
// settingsWith and describe can reach fields by name. The order of this table is the order
// describe prints them in.
const struct {
    const char* name;
    int32_t TPlayerSettings::*field;
} numbers[] = {
    {"WinShowX", &TPlayerSettings::WinShowX},     {"WinShowY", &TPlayerSettings::WinShowY},
    {"WinSizeX", &TPlayerSettings::WinSizeX},     {"WinSizeY", &TPlayerSettings::WinSizeY},
    {"MovieShowX", &TPlayerSettings::MovieShowX}, {"MovieShowY", &TPlayerSettings::MovieShowY},
    {"MovieSizeX", &TPlayerSettings::MovieSizeX}, {"MovieSizeY", &TPlayerSettings::MovieSizeY}};
// The boolean settings, reached the same way; describe prints them after the numbers, as 0 or 1.
const struct {
    const char* name;
    bool TPlayerSettings::*field;
} flags[] = {
    {"MovieAuto", &TPlayerSettings::MovieAuto}, {"KeyWait", &TPlayerSettings::KeyWait},
    {"AfterKey", &TPlayerSettings::AfterKey},   {"DirectDrawUse", &TPlayerSettings::DirectDrawUse},
    {"Play32", &TPlayerSettings::Play32},       {"ShrinkLarge", &TPlayerSettings::ShrinkLarge}};

// The default settings with "Name=value" changes applied.
TPlayerSettings settingsWith(const QString& changes) {
    // Starts from a default-constructed value, so every field not named keeps its default, and ""
    // gives the defaults unchanged.
    TPlayerSettings s;
    // SkipEmptyParts makes doubled spaces and an empty string yield no entries.
    for (const QString& change : changes.split(u' ', Qt::SkipEmptyParts)) {
        const QString name = change.section(u'=', 0, 0);
        // Everything after the first '=' is the value. toInt gives 0 for text that is not a
        // number, so "MovieSizeX=" sets 0.
        const int value = change.section(u'=', 1).toInt();
        bool known = false;
        // Neither table is left early. A name is looked for in both tables, and known records
        // whether either matched.
        for (const auto& n : numbers) {
            if (name == QLatin1String(n.name)) {
                s.*n.field = value;
                known = true;
            }
        }
        for (const auto& f : flags) {
            if (name == QLatin1String(f.name)) {
                // Any nonzero value sets the flag, e.g. "KeyWait=2" stores true.
                s.*f.field = value != 0;
                known = true;
            }
        }
        // A misspelt name stops the whole run through qFatal, so a typo in a test row cannot turn
        // into an expectation that silently passes.
        if (!known)
            qFatal("unknown setting %s", qPrintable(name));
    }
    return s;
}

// Prints all fields in table order, numbers first, e.g. "... MovieSizeY=480 MovieAuto=1 ...", so
// two settings compare equal exactly when their strings do.
QString describe(const TPlayerSettings& s) {
    QStringList parts;
    for (const auto& n : numbers)
        parts << QStringLiteral("%1=%2").arg(QLatin1String(n.name)).arg(s.*n.field);
    for (const auto& f : flags)
        parts << QStringLiteral("%1=%2").arg(QLatin1String(f.name)).arg(int(s.*f.field));
    return parts.join(u' ');
}

// What the dialog shows, in the same words as describe(): movie fields under the setting names.
QString shown(TOptionWin* w) {
    // Feeds the field texts through settingsWith, so they are read by toInt: an empty or
    // unreadable field shows as 0.
    const TPlayerSettings s = settingsWith(
        QStringLiteral(
            "WinShowX=%1 WinShowY=%2 WinSizeX=%3 WinSizeY=%4 MovieShowX=%5 MovieShowY=%6 "
            "MovieSizeX=%7 MovieSizeY=%8 MovieAuto=%9 KeyWait=%10 AfterKey=%11 DirectDrawUse=%12 "
            "Play32=%13 ShrinkLarge=%14")
            .arg(w->WinShowX->fieldText(), w->WinShowY->fieldText(), w->WinSizeX->fieldText(),
                 w->WinSizeY->fieldText(), w->MovShowX->fieldText(), w->MovShowY->fieldText(),
                 w->MovSizeX->fieldText(), w->MovSizeY->fieldText())
            .arg(int(w->AutoFlag->isChecked()))
            .arg(int(w->KeyWaitFlag->isChecked()))
            .arg(int(w->AfterKeyFlag->isChecked()))
            .arg(int(w->DirectDrawUse->isChecked()))
            .arg(int(w->Play32bits->isChecked()))
            .arg(int(w->ShrinkLargeFlag->isChecked())));
    return describe(s);
}

// Which of the movie fields and their labels, the shrink box, and the rest can be used:
// "movie:1 shrink:0 others:1".
QString usable(TOptionWin* w) {
    // all(list, enabled) is true when every widget's isEnabled() equals enabled.
    auto all = [](std::initializer_list<QWidget*> widgets, bool enabled) {
        return std::all_of(widgets.begin(), widgets.end(),
                           [enabled](QWidget* x) { return x->isEnabled() == enabled; });
    };
    // The four movie fields and their labels Label5 to Label8. If some are enabled and others are
    // not, the state is reported as "mixed", not as 0 or 1.
    const std::initializer_list<QWidget*> movie = {w->Label5,   w->Label6,   w->Label7,
                                                   w->Label8,   w->MovShowX, w->MovShowY,
                                                   w->MovSizeX, w->MovSizeY};
    // Reported as 1 only if every one of these is enabled; a single disabled widget gives 0.
    const std::initializer_list<QWidget*> others = {
        w->Label1,       w->Label2,        w->Label3,     w->Label4,   w->WinShowX,
        w->WinShowY,     w->WinSizeX,      w->WinSizeY,   w->AutoFlag, w->KeyWaitFlag,
        w->AfterKeyFlag, w->DirectDrawUse, w->Play32bits, w->OK,       w->Cancel};
    // With all eight movie widgets enabled this gives "1", with all eight disabled "0".
    const QString movieState = all(movie, true)    ? QStringLiteral("1")
                               : all(movie, false) ? QStringLiteral("0")
                                                   : QStringLiteral("mixed");
    // The shrink box is reported on its own because the tests expect it to be usable exactly when
    // the movie fields are not.
    return QStringLiteral("movie:%1 shrink:%2 others:%3")
        .arg(movieState)
        .arg(int(w->ShrinkLargeFlag->isEnabled()))
        .arg(int(all(others, true)));
}

// Types "Field:keys" entries into the dialog, each field entered with Tab as a user does.
void typeEntries(TOptionWin* w, const QStringList& entries) {
    AwaitActive(w);
    for (const QString& entry : entries) {
        // The text before the first ':' is the widget's objectName. The rest, spaces included, is
        // typed as is: "AutoFlag: " types a space, which toggles a check box.
        QWidget* target = w->findChild<QWidget*>(entry.section(u':', 0, 0));
        // On a missing widget this fails the test and returns from typeEntries, so no further
        // entries are typed.
        QVERIFY2(target, qPrintable(entry));
        TabInAndType(target, entry.section(u':', 1));
    }
}

} // namespace

// Each *_data slot fills the rows for the slot of the same name, and Qt Test runs that slot once
// per row, with init and cleanup around each run.
class TestOptionWin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void confirm_data();
    void confirm();
    void closeWithoutOk_data();
    void closeWithoutOk();
    void autoFlagGovernsMovieFields_data();
    void autoFlagGovernsMovieFields();
    void focusTabOrderAndDefault();
    void okStoresAutomaticPlacement();
    void loudnessOptionShownAndStored_data();
    void loudnessOptionShownAndStored();

private:
    // The settings folders the windows are made and destroyed in.
    std::unique_ptr<TestEnvironment> caseEnv_;
    // Built once in initTestCase and shared by every test, so the options dialog keeps its widget
    // state from one opening to the next.
    std::unique_ptr<KestruneWindows> windows_;
    // Remade for each test by init, so each test starts without a settings file.
    std::unique_ptr<TestEnvironment> env_;
    // GuardUnexpectedModals records here any modal that no queued action was waiting for; each
    // test expects it to stay empty.
    QStringList unexpected_;
};

// Like the program, the tests create the windows once and reuse the options dialog.
void TestOptionWin::initTestCase() {
    // The case environment is made before the windows so they are created in its folders;
    // cleanupTestCase destroys them in the reverse order.
    caseEnv_ = std::make_unique<TestEnvironment>();
    windows_ = std::make_unique<KestruneWindows>(QStringList{});
}

void TestOptionWin::cleanupTestCase() {
    // The windows go first, while the folders they were made in still exist.
    windows_.reset();
    caseEnv_.reset();
}

// Every test starts from a first run: no settings file, the defaults in memory.
void TestOptionWin::init() {
    env_ = std::make_unique<TestEnvironment>();
    unexpected_.clear();
}

void TestOptionWin::cleanup() {
    // Drops any action a failed test left queued, so it cannot act on a dialog in the next test.
    ClearModalActions();
    env_.reset();
}

void TestOptionWin::confirm_data() {
    QTest::addColumn<QString>("before");       // settings in memory when the dialog opens
    QTest::addColumn<QStringList>("typed");    // "Field:keys", each field entered with Tab
    QTest::addColumn<QString>("cameBackWith"); // MovSizeX,MovSizeY after the message; "" = none
    QTest::addColumn<QString>("stored");       // settings after OK, as changes from the defaults

    // The default settings, opened and confirmed, come back unchanged and with no message.
    QTest::newRow("defaults pass unchanged") << "" << QStringList{} << ""
                                             << "";
    // From the rows' numbers: the default stage is 640 x 480 with the movie filling it. Moving the
    // movie 100 across leaves 640 − 100 = 540, so the dialog comes back with 540 as the width and
    // 480 as the height.
    QTest::newRow("too wide: message, back with the room across")
        << "MovieAuto=0" << QStringList{"MovShowX:100"} << "540,480"
        << "MovieAuto=0 MovieShowX=100 MovieSizeX=540";
    // With MovieAuto on, the same overflow is cut to 540 without any message.
    QTest::newRow("too wide under MovieAuto: cut silently")
        << "MovieShowX=100" << QStringList{} << ""
        << "MovieShowX=100 MovieSizeX=540";
    // Both directions are cut in one pass: 640 − 100 = 540 and 480 − 100 = 380, behind a single
    // message.
    QTest::newRow("both sizes too large: one message")
        << "MovieAuto=0" << QStringList{"MovShowX:100", "MovShowY:100"} << "540,380"
        << "MovieAuto=0 MovieShowX=100 MovieShowY=100 MovieSizeX=540 MovieSizeY=380";
    // The emptied stage width counts as 0 in the check, so the movie width is cut to 0. The space
    // typed into AutoFlag turns MovieAuto back on, so the cut is silent. The stage width itself is
    // stored as its default, so it does not appear in the stored changes.
    QTest::newRow("empty stage width: checked as 0, stored as 640")
        << "MovieAuto=0" << QStringList{"WinSizeX:[Del]", "AutoFlag: "} << ""
        << "MovieSizeX=0";
    QTest::newRow("empty stage width without MovieAuto: cut to 0")
        << "MovieAuto=0" << QStringList{"WinSizeX:[Del]"} << "0,480"
        << "MovieAuto=0 MovieSizeX=0";
    // 640 − 700 = −60: a negative width is kept as it is, not raised to 0.
    QTest::newRow("position beyond the stage: negative size")
        << "MovieAuto=0" << QStringList{"MovShowX:700"} << "-60,480"
        << "MovieAuto=0 MovieShowX=700 MovieSizeX=-60";
    // "6 4" is not a number, so the stage width counts as 0 in the check and the movie width is
    // cut to 0.
    QTest::newRow("6 4 counts 0 at the check") << "" << QStringList{"WinSizeX:6 4"} << ""
                                               << "MovieSizeX=0";
    // Unreadable text stores the default, so both earlier values are dropped: 200 for MovieSizeY
    // and 30 for WinShowX.
    QTest::newRow("6 4 takes the default when stored")
        << "MovieAuto=0 MovieSizeY=200 WinShowX=30" << QStringList{"MovSizeY:6 4", "WinShowX:6 4"}
        << ""
        << "MovieAuto=0";
    // "+8" is read as 8. DirectDrawUse is stored as 0 because toggling changes it from its default
    // of 1.
    QTest::newRow("typed values and boxes are taken")
        << "" << QStringList{"WinShowX:-20",   "WinShowY:+8",     "KeyWaitFlag: ",
                             "AfterKeyFlag: ", "DirectDrawUse: ", "Play32bits: "}
        << ""
        << "WinShowX=-20 WinShowY=8 KeyWait=1 AfterKey=1 DirectDrawUse=0 Play32=1";
    QTest::newRow("shrink box is taken") << "" << QStringList{"ShrinkLargeFlag: "} << ""
                                         << "ShrinkLarge=1";
    // Toggling a box that was set brings ShrinkLarge back to its default, so the stored settings
    // show no changes.
    QTest::newRow("shrink box cleared") << "ShrinkLarge=1" << QStringList{"ShrinkLargeFlag: "} << ""
                                        << "";
    // Out of use without MovieAuto, the box keeps its value for when MovieAuto comes back.
    QTest::newRow("shrink kept while MovieAuto is turned off")
        << "ShrinkLarge=1" << QStringList{"AutoFlag: "} << ""
        << "MovieAuto=0 ShrinkLarge=1";
    // Typed values are kept as typed, with their 0 digits.
    QTest::newRow("a typed 0 is not lost")
        << "MovieAuto=0" << QStringList{"MovSizeX:100", "MovSizeY:200"} << ""
        << "MovieAuto=0 MovieSizeX=100 MovieSizeY=200";
    // Digits and the minus sign typed in full width are read as the ordinary numbers.
    QTest::newRow("full-width digits and sign from the input method")
        << "MovieAuto=0"
        << QStringList{"WinShowX:－１０", "WinSizeX:８００", "MovSizeX:６４０", "MovSizeY:２４０"}
        << ""
        << "MovieAuto=0 WinShowX=-10 WinSizeX=800 MovieSizeX=640 MovieSizeY=240";
}

void TestOptionWin::confirm() {
    QFETCH(QString, before);
    QFETCH(QStringList, typed);
    QFETCH(QString, cameBackWith);
    QFETCH(QString, stored);
    TMainWin& main = windows_->main();
    TOptionWin* options = &windows_->options();

    // The dialog takes its values from PlayerSettings when it opens, so this must be set before
    // the trigger.
    PlayerSettings = settingsWith(before);
    const bool message = !cameBackWith.isEmpty();
    QStringList boxTexts;
    QString back;
    // The queued actions are used in the order modals appear: the dialog, then the message box if
    // any, then the dialog again.
    OnNextModal([&](QWidget*) {
        typeEntries(options, typed);
        ClickButton(options, QStringLiteral("OK"));
    });
    if (message) {
        // Collects the box's texts (caption and message) into boxTexts and presses its OK button.
        PressOnNextModal(QStringLiteral("OK"), &boxTexts);
        // After the message the dialog is up again; the sizes it was cut to are read before OK is
        // pressed a second time.
        OnNextModal([&](QWidget*) {
            back = options->MovSizeX->fieldText() + u',' + options->MovSizeY->fieldText();
            ClickButton(options, QStringLiteral("OK"));
        });
    }
    GuardUnexpectedModals(&unexpected_);
    // Triggers the menu action, the same path a user takes, rather than calling the slot.
    main.option1->trigger();

    QCOMPARE(unexpected_, QStringList{});
    if (message) {
        QCOMPARE(boxTexts, (QStringList{QStringLiteral("Kestrune"), overflowMessage}));
        QCOMPARE(back, cameBackWith);
    }
    // stored lists only the changes from the defaults; settingsWith fills in the rest before the
    // comparison.
    const QString expected = describe(settingsWith(stored));
    QCOMPARE(describe(PlayerSettings), expected);
    // The second comparison runs after LoadSettings, so it checks what the settings file holds,
    // not only what is in memory.
    ResetProcessState();
    LoadSettings();
    QCOMPARE(describe(PlayerSettings), expected);
}

void TestOptionWin::closeWithoutOk_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "Cancel";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("title bar") << "close";
}

void TestOptionWin::closeWithoutOk() {
    QFETCH(QString, how);
    TMainWin& main = windows_->main();
    TOptionWin* options = &windows_->options();

    // Nondefault values, so the check that edits are dropped cannot pass just by falling back to
    // the defaults.
    const TPlayerSettings current = settingsWith(QStringLiteral("WinShowX=12 MovieSizeY=300"));
    PlayerSettings = current;
    // Raw file bytes before the dialog; closing without OK must leave the file byte for byte as it
    // was.
    const QByteArray fileBefore = env_->readSettings();
    OnNextModal([&](QWidget*) {
        // Edits a position, a movie size and two check boxes, so that every kind of widget is
        // covered.
        typeEntries(options, {QStringLiteral("WinShowX:99"), QStringLiteral("MovSizeX:100"),
                              QStringLiteral("AutoFlag: "), QStringLiteral("KeyWaitFlag: ")});
        if (how == QLatin1String("Cancel"))
            ClickButton(options, how);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(options, Qt::Key_Escape);
        else
            options->close();
    });
    GuardUnexpectedModals(&unexpected_);
    main.option1Click();
    QCOMPARE(unexpected_, QStringList{});
    QCOMPARE(describe(PlayerSettings), describe(current));
    QCOMPARE(env_->readSettings(), fileBefore);
    // Clears what is left of the first opening's queue before the second opening.
    ClearModalActions();

    QString reopened;
    QString reopenedUsable;
    // The second opening must show the settings from before the edits, not the edits the dialog
    // was left with.
    OnNextModal([&](QWidget*) {
        reopened = shown(options);
        reopenedUsable = usable(options);
        ClickButton(options, QStringLiteral("Cancel"));
    });
    main.option1Click();
    QCOMPARE(reopened, describe(current));
    // MovieAuto is on in current, so the movie fields are disabled again even though the first
    // opening turned it off.
    QCOMPARE(reopenedUsable, QStringLiteral("movie:0 shrink:1 others:1"));
}

void TestOptionWin::autoFlagGovernsMovieFields_data() {
    QTest::addColumn<bool>("movieAuto");
    QTest::addColumn<QString>("atOpening");
    QTest::addColumn<QString>("afterClick");
    QTest::newRow("MovieAuto on") << true << "movie:0 shrink:1 others:1"
                                  << "movie:1 shrink:0 others:1";
    QTest::newRow("MovieAuto off") << false << "movie:1 shrink:0 others:1"
                                   << "movie:0 shrink:1 others:1";
}

void TestOptionWin::autoFlagGovernsMovieFields() {
    QFETCH(bool, movieAuto);
    QFETCH(QString, atOpening);
    QFETCH(QString, afterClick);
    TMainWin& main = windows_->main();
    TOptionWin* options = &windows_->options();

    // The dialog is reused: the previous opening left the box in the other state.
    PlayerSettings.MovieAuto = !movieAuto;
    OnNextModal([options](QWidget*) { ClickButton(options, QStringLiteral("Cancel")); });
    main.option1Click();

    PlayerSettings.MovieAuto = movieAuto;
    QString opening;
    QString clicked;
    OnNextModal([&](QWidget*) {
        opening = usable(options);
        // A click on the box turns it over and changes which widgets are enabled, while the dialog
        // stays open.
        QTest::mouseClick(options->AutoFlag, Qt::LeftButton, {}, QPoint(6, 8));
        clicked = usable(options);
        ClickButton(options, QStringLiteral("Cancel"));
    });
    GuardUnexpectedModals(&unexpected_);
    main.option1Click();
    QCOMPARE(unexpected_, QStringList{});
    QCOMPARE(opening, atOpening);
    QCOMPARE(clicked, afterClick);
}

void TestOptionWin::focusTabOrderAndDefault() {
    TMainWin& main = windows_->main();
    TOptionWin* options = &windows_->options();
    // With MovieAuto off, the movie fields are enabled and in the Tab order, and the movie
    // position typed later overflows, which brings up the message.
    PlayerSettings.MovieAuto = false;
    QStringList order;
    QString focusAtOpening;
    QString focusAfterMessage;
    bool okDefault = false;
    OnNextModal([&](QWidget*) {
        AwaitActive(options);
        focusAtOpening = QApplication::focusWidget()->objectName();
        okDefault = options->OK->isDefault() && !options->Cancel->isDefault();
        // Sixteen Tabs from OK pass through the fifteen other widgets listed below and wrap back
        // to OK. ShrinkLargeFlag and LoudnessTargetBox are not passed through.
        for (int i = 0; i < 16; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        // Enter in a field presses the default button.
        TabInAndType(options->MovShowX, QStringLiteral("100[Return]"));
    });
    PressOnNextModal(QStringLiteral("OK"));
    // After the message, focus must be back on OK, so Return confirms the dialog.
    OnNextModal([&](QWidget*) {
        AwaitActive(options);
        focusAfterMessage = QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    GuardUnexpectedModals(&unexpected_);
    main.option1Click();

    QCOMPARE(unexpected_, QStringList{});
    QCOMPARE(focusAtOpening, QStringLiteral("OK"));
    QVERIFY(okDefault);
    QCOMPARE(order, (QStringList{"Cancel", "WinShowX", "WinShowY", "WinSizeX", "WinSizeY",
                                 "MovShowX", "MovShowY", "MovSizeX", "MovSizeY", "AutoFlag",
                                 "KeyWaitFlag", "AfterKeyFlag", "DirectDrawUse", "Play32bits",
                                 "LoudnessNormFlag", "OK"}));
    QCOMPARE(focusAfterMessage, QStringLiteral("OK"));
    QCOMPARE(PlayerSettings.MovieShowX, 100);
    // 640 − 100 = 540, the width left after the message.
    QCOMPARE(PlayerSettings.MovieSizeX, 540);
}

void TestOptionWin::okStoresAutomaticPlacement() {
    TMainWin& main = windows_->main();
    TOptionWin* options = &windows_->options();
    // A 200 x 150 movie placed automatically on the 640 x 480 stage: three times, centred.
    const MoviePlacement placed = AutoPlacement(200, 150, 640, 480);
    PlayerSettings.MovieShowX = placed.showX;
    PlayerSettings.MovieShowY = placed.showY;
    PlayerSettings.MovieSizeX = placed.sizeX;
    PlayerSettings.MovieSizeY = placed.sizeY;
    // OK with nothing touched must store the placement as it was given.
    OnNextModal([options](QWidget*) { ClickButton(options, QStringLiteral("OK")); });
    GuardUnexpectedModals(&unexpected_);
    main.option1Click();
    QCOMPARE(unexpected_, QStringList{});

    ResetProcessState();
    LoadSettings();
    QCOMPARE(describe(PlayerSettings),
             describe(settingsWith(
                 QStringLiteral("MovieShowX=20 MovieShowY=15 MovieSizeX=600 MovieSizeY=450"))));
}

void TestOptionWin::loudnessOptionShownAndStored_data() {
    QTest::addColumn<bool>("norm");
    QTest::addColumn<int>("target");    // as stored before
    QTest::addColumn<QString>("shown"); // the target as the dialog shows it
    QTest::addColumn<int>("choose");    // the entry chosen, -1: none
    QTest::addColumn<bool>("toggle");   // the box clicked
    QTest::addColumn<int>("stored");    // the target stored after OK

    // Entry 0 is −23, entry 1 is −24 and entry 2 is −16, so choose picks the stored target by
    // index.
    QTest::newRow("EBU, off, left as it is")
        << false << -23 << "-23 LUFS (EBU R128)" << -1 << false << -23;
    QTest::newRow("switched on, ATSC chosen")
        << false << -23 << "-23 LUFS (EBU R128)" << 1 << true << -24;
    QTest::newRow("on, web chosen") << true << -24 << "-24 LUFS (ATSC A/85)" << 2 << false << -16;
    // −20 is not one of the three offered targets. It is shown as "-20 LUFS" and is stored again
    // unchanged when nothing is chosen.
    QTest::newRow("a target stored by hand is kept")
        << true << -20 << "-20 LUFS" << -1 << true << -20;
}

void TestOptionWin::loudnessOptionShownAndStored() {
    QFETCH(bool, norm);
    QFETCH(int, target);
    QFETCH(QString, shown);
    QFETCH(int, choose);
    QFETCH(bool, toggle);
    QFETCH(int, stored);
    TMainWin& main = windows_->main();
    TOptionWin* options = &windows_->options();
    PlayerSettings.LoudnessNorm = norm;
    PlayerSettings.LoudnessTarget = target;
    QString shownText;
    QString label;
    QStringList offered;
    bool boxUsable = false;
    OnNextModal([&](QWidget*) {
        AwaitActive(options);
        label = options->LoudnessNormFlag->text();
        shownText = options->LoudnessTargetBox->currentText();
        // Reads only the first three entries, the offered targets.
        for (int i = 0; i < 3; ++i)
            offered << options->LoudnessTargetBox->itemText(i);
        boxUsable = options->LoudnessTargetBox->isEnabled();
        if (toggle)
            QTest::mouseClick(options->LoudnessNormFlag, Qt::LeftButton);
        if (choose >= 0)
            options->LoudnessTargetBox->setCurrentIndex(choose);
        ClickButton(options, QStringLiteral("OK"));
    });
    GuardUnexpectedModals(&unexpected_);
    main.option1Click();
    QCOMPARE(unexpected_, QStringList{});
    QCOMPARE(label, QStringLiteral("ラウドネスを揃える"));
    QCOMPARE(offered,
             (QStringList{"-23 LUFS (EBU R128)", "-24 LUFS (ATSC A/85)", "-16 LUFS (ウェブ)"}));
    QCOMPARE(shownText, shown);
    // The target is chosen only while levelling is on.
    QCOMPARE(boxUsable, norm);

    ResetProcessState();
    LoadSettings();
    // norm != toggle is a logical XOR: a click on the box turns the stored flag over, and without
    // a click the flag keeps its value.
    QCOMPARE(PlayerSettings.LoudnessNorm, norm != toggle);
    QCOMPARE(PlayerSettings.LoudnessTarget, stored);
}

// Builds a full QApplication, as the dialog's widgets need one.
QTEST_MAIN(TestOptionWin)
#include "tst_optionwin.moc"
