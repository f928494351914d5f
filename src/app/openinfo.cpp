/*
 * Builds the opening notice from its form, with a bold 16-point black label and a fixed 156×32
 * size, shown without taking activation; each show the program asks for places it at a fixed
 * offset from the playlist window's position.
 */
#include "app/openinfo.h"

#include "core/formfont.h"

#include <QPalette>
#include <QShowEvent>

TOpenInfo::TOpenInfo(const QWidget* playlistWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      playlistWindow_(playlistWindow) {
    setupUi(this);
    ApplyFormFont(Label1, 16, true);
    QPalette black = Label1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(black);
    setFixedSize(156, 32);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TOpenInfo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show from the window system keeps the notice where it is.
    if (!event->spontaneous())
        FormShow();
}

void TOpenInfo::FormShow() {
    // Over the playlist window, wherever that window is.
    if (playlistWindow_)
        move(playlistWindow_->pos() + QPoint(238, 144));
}
