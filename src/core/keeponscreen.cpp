/*
 * Keeps top-level dialogs on the primary screen: a Show filter measures each one and moves it by
 * as far as PlaceOnScreen shifts it.
 */
#include "core/keeponscreen.h"

#include "platform/screennow.h"

#include <QDialog>
#include <QEvent>
#include <algorithm>

QRect PlaceOnScreen(const QRect& window, const QRect& screen) {
    if (screen.isEmpty() || screen.contains(window))
        return window;
    QRect placed = window;
    placed.moveCenter(screen.center());
    // Clamping left and top keeps a window larger than the screen showing its top-left corner.
    placed.moveLeft(std::max(placed.left(), screen.left()));
    placed.moveTop(std::max(placed.top(), screen.top()));
    return placed;
}

bool DialogsOnScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow())
        return false;
    // The client area, where the buttons are: before the first map the frame is not known yet.
    const QRect client = dialog->geometry();
    const QRect placed = PlaceOnScreen(client, PrimaryScreenNow());
    if (placed != client)
        dialog->move(dialog->pos() + placed.topLeft() - client.topLeft());
    return false;
}
