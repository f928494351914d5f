#include "support/shownimage.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

QImage ShownImage(QWidget* widget) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Read through the top-level window, so the widget itself is not made a native one.
    const QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
