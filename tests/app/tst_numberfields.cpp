#include "core/settingsstore.h"
#include "playlist/movsetup.h"
#include "playlist/playlistitem.h"
#include "support/modal.h"
#include "support/testenv.h"
#include "support/typing.h"

#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// A movie row shown 640 x 480 at 0, 0 with both volumes at 75 %.
PlaylistItem movieRow() {
    return NewMovieItem(QStringLiteral("/movies/a.avi"), 2000, QSize(160, 120), QSize(640, 480),
                        QPoint(0, 0), 75, 75);
}

} // namespace

// The number fields of the dialogs driven as a person does: opening and typing at once, clicking,
// and typing with a Japanese input method on.
class TestNumberFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void openedDialogTakesTypingAtOnce();
    void clickAfterTheTextTypesOnFromIt_data();
    void clickAfterTheTextTypesOnFromIt();
    void fullWidthInMovSetup_data();
    void fullWidthInMovSetup();

private:
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<TMovSetup> setup_;
};

void TestNumberFields::init() {
    env_ = std::make_unique<TestEnvironment>();
    setup_ = std::make_unique<TMovSetup>();
    setup_->FillFrom(movieRow(), PlayerSettings);
}

void TestNumberFields::cleanup() {
    setup_.reset();
    env_.reset();
}

// Opened, the first field takes the digits typed at once; opened again, the same holds.
void TestNumberFields::openedDialogTakesTypingAtOnce() {
    for (const QString& keys : {QStringLiteral("123"), QStringLiteral("45")}) {
        QWidget* focused = nullptr;
        OnNextModal([&](QWidget*) {
            AwaitActive(setup_.get());
            focused = QApplication::focusWidget();
            // The field is selected as the dialog takes the focus, which on a loaded machine may
            // come a moment after the window reads as active.
            auto* field = qobject_cast<QLineEdit*>(focused);
            QTest::qWaitFor([&] { return field && field->hasSelectedText(); }, 2000);
            TypeKeys(focused, keys);
            ClickButton(setup_.get(), QStringLiteral("OK"));
        });
        setup_->FillFrom(movieRow(), PlayerSettings);
        QCOMPARE(setup_->exec(), int(QDialog::Accepted));
        QCOMPARE(focused, setup_->ShowSizeX);
        PlaylistItem row = movieRow();
        setup_->TakeInto(row);
        QCOMPARE(row.subItems.value(SubShowSizeX), keys);
    }
}

void TestNumberFields::clickAfterTheTextTypesOnFromIt_data() {
    QTest::addColumn<QString>("filled");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("given");
    QTest::newRow("short value") << "64"
                                 << "0"
                                 << "640";
    QTest::newRow("three of four positions") << "640"
                                             << "5"
                                             << "6405";
    QTest::newRow("backspace from the end") << "640"
                                            << "[BS]7"
                                            << "647";
}

// A click right of the text puts the caret just after it, not after the blanks.
void TestNumberFields::clickAfterTheTextTypesOnFromIt() {
    QFETCH(QString, filled);
    QFETCH(QString, keys);
    QFETCH(QString, given);
    setup_->show();
    AwaitActive(setup_.get());
    TMaskEdit* field = setup_->ShowPosX;
    field->setText(filled);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 3, field->height() / 2));
    QCOMPARE(QApplication::focusWidget(), field);
    QVERIFY(!field->hasSelectedText());
    TypeKeys(field, keys);
    QCOMPARE(field->fieldText(), given);
}

void TestNumberFields::fullWidthInMovSetup_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("how"); // "type" with the input method on, or "paste"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("stored");
    QTest::newRow("display width")
        << "ShowSizeX"
        << "type" << QStringLiteral("１２３") << "123" << int(SubShowSizeX) << "123";
    QTest::newRow("display columns follow")
        << "ShowSizeX"
        << "type" << QStringLiteral("１２３") << "123" << int(SubShowSize) << "123,480";
    QTest::newRow("negative position")
        << "ShowPosY"
        << "type" << QStringLiteral("－５") << "-5" << int(SubShowPosY) << "-5";
    QTest::newRow("mixed with ASCII")
        << "ShowPosX"
        << "type" << QStringLiteral("1２3") << "123" << int(SubShowPosX) << "123";
    QTest::newRow("master volume")
        << "MasterVol"
        << "type" << QStringLiteral("５０") << "50" << int(SubMasterVol) << "50%";
    QTest::newRow("wave volume, unmasked")
        << "WaveVol"
        << "type" << QStringLiteral("８０") << "80" << int(SubWaveVol) << "80%";
    QTest::newRow("pasted into a masked field")
        << "ShowSizeY"
        << "paste" << QStringLiteral("４８０") << "480" << int(SubShowSizeY) << "480";
    QTest::newRow("pasted into the unmasked field")
        << "WaveVol"
        << "paste" << QStringLiteral("２５") << "25" << int(SubWaveVol) << "25%";
}

// Entered by Tab, the field takes full-width digits as the digits they are, and so does the row.
void TestNumberFields::fullWidthInMovSetup() {
    QFETCH(QString, field);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, sub);
    QFETCH(QString, stored);
    setup_->show();
    AwaitActive(setup_.get());
    auto* edit = setup_->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    edit->setFocus(Qt::TabFocusReason);
    QVERIFY(edit->hasSelectedText());
    if (how == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        TypeKeys(edit, text);
    }
    QCOMPARE(edit->displayText().trimmed(), shown);
    PlaylistItem row = movieRow();
    setup_->TakeInto(row);
    QCOMPARE(row.subItems.value(sub), stored);
}

QTEST_MAIN(TestNumberFields)
#include "tst_numberfields.moc"
