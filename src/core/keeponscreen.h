#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

// Keeps every dialog and message box of the program wholly on the screen as it is when the box
// appears, also right after a display-mode switch that Qt has not taken in yet: a box that would
// not lie wholly on it is centred on it instead. Installed once on the application.
class DialogsOnScreen : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Where a window of that geometry goes so that it lies on the screen: where it is when it does,
// else centred (its top-left corner kept on the screen when it is larger).
QRect PlaceOnScreen(const QRect& window, const QRect& screen);
