#pragma once

#include "core/settingsstore.h"

#include <QObject>
#include <QRect>

class QWidget;

// The part of the desktop the television shows: the stage's region from the settings.
QRect TelevisionRegion(const TPlayerSettings& settings);

// Moves a window that would cover the television's region to the nearest spot beside it where the
// screen (as it is now) has room for its frame, else where it covers the least of the region; a
// window clear of the region, or one that covers no less anywhere else (a display mode switched to
// the region's size), stays where it is.
void KeepOffTelevision(QWidget& window);

// Keeps every window of the program off the television's region as it is shown: the main window,
// the dialogs, the tool windows and the message boxes. Only the stage belongs there: a window with
// the property OnTelevision set is left alone. Installed once on the application.
class WindowsOffTelevision : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The property a window sets to be left on the television.
    static constexpr const char* OnTelevision = "kestruneOnTelevision";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
