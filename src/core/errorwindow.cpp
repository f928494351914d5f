/*
 * Builds the fixed-size, always-on-top error dialog with larger, black text lines and centres it
 * on the primary screen.
 */
#include "core/errorwindow.h"

#include "core/formfont.h"

#include <QGuiApplication>
#include <QScreen>

TErrorWindow::TErrorWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setupUi(this);
    ApplyFormFont(this, 12);
    ApplyFormFont(Error1, 15, true);
    ApplyFormFont(Error2, 15);
    Error1->setStyleSheet(QStringLiteral("color: black"));
    Error2->setStyleSheet(QStringLiteral("color: black"));
    // The size is fixed before centring, so rect() already gives the 392 by 86 the move centres
    // on.
    setFixedSize(392, 86);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TErrorWindow::reject() {}
