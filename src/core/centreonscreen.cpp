#include "core/centreonscreen.h"

#include "core/offtelevision.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->geometry().center() - window->frameGeometry().center() +
                     window->pos());
    // The centre of a desktop a little larger than the television's region lies in it.
    KeepOffTelevision(*window);
}
