/*
 * Turns a small script of characters into input for a widget, through QTest and Qt's event
 * delivery. TypeKeys walks the string once: a bracketed name goes through namedKey to a key click,
 * a run of non-ASCII UTF-16 units goes out as one input method commit, and any other character is
 * clicked as its Latin-1 key.
 */
#include "typing.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace {

Qt::Key namedKey(QStringView name) {
    static const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},  {"Home", Qt::Key_Home},
                {"End", Qt::Key_End},       {"Del", Qt::Key_Delete},   {"BS", Qt::Key_Backspace},
                {"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape}};
    for (const auto& k : keys) {
        if (name == QLatin1String(k.name))
            return k.key;
    }
    // qFatal ends the test run, so a misspelt bracket name stops the test instead of typing
    // nothing.
    qFatal("unknown key name [%s]", qPrintable(name.toString()));
}

} // namespace

void AwaitActive(QWidget* widget) {
    if (!QTest::qWaitForWindowActive(widget->window()))
        qWarning("%s did not become active", qPrintable(widget->window()->objectName()));
}

void TypeKeys(QWidget* widget, const QString& keys) {
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] == u'[') {
            const qsizetype close = keys.indexOf(u']', i);
            QTest::keyClick(widget, namedKey(QStringView(keys).mid(i + 1, close - i - 1)));
            // The loop's ++i then steps past the ']'.
            i = close;
        } else if (keys[i].unicode() >= 0x80) {
            // What an input method commits: QTest cannot type these as keys.
            qsizetype end = i;
            while (end < keys.size() && keys[end].unicode() >= 0x80)
                ++end;
            QInputMethodEvent commit;
            commit.setCommitString(keys.mid(i, end - i));
            QCoreApplication::sendEvent(widget, &commit);
            // Leaves i on the run's last unit so that ++i lands just after it: for "ab１２c" the run
            // is 2..3, end is 4, i becomes 3, and 'c' comes next.
            i = end - 1;
        } else {
            QTest::keyClick(widget, keys[i].toLatin1());
        }
    }
}

void TabInAndType(QWidget* widget, const QString& keys) {
    widget->setFocus(Qt::TabFocusReason);
    TypeKeys(widget, keys);
}
