#pragma once

#include "core/settingsstore.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
class QWidget;

// The part of the desktop the television shows: the stage's region from the settings.
QRect TelevisionRegion(const TPlayerSettings& settings);

// Moves a window that would cover the television's region to the nearest spot beside it where the
// screen (as it is now) has room for its frame, else where it covers the least of the region; a
// window clear of the region, or one that covers no less anywhere else (a display mode switched to
// the region's size), stays where it is.
void KeepOffTelevision(QWidget& window);

// Where a window that opens while the stage is up goes.
enum class OffAir {
    // It covers none of the region where it is, or was moved beside it.
    Beside,
    // It was made smaller to fit beside the region (a file dialog in the strip beside it).
    Shrunk,
    // Nothing fits beside the region (a display mode switched to its size puts the whole screen on
    // air): it lies on the screen, as little of it under the stage as can be, until the stage
    // comes down.
    Under,
};
// Places a window opening while the stage is up off the air where it can be, else on the screen.
OffAir KeepOffAir(QWidget& window);

// Keeps every window of the program off the television's region as it is shown: the main window,
// the dialogs, the tool windows and the message boxes. Only the stage belongs there: a window with
// the property OnTelevision set is left alone. Installed once on the application.
//
// While the stage is up nothing of the program's is on air: a window opening then goes beside the
// region, made smaller where it can be, else under the stage, which is raised over every window of
// the program shown or activated meanwhile. Whenever the screen changes (a display mode switch) the
// windows are kept on it.
class WindowsOffTelevision : public QObject {
    Q_OBJECT
public:
    explicit WindowsOffTelevision(QObject* parent = nullptr);
    // The property a window sets to be left on the television.
    static constexpr const char* OnTelevision = "kestruneOnTelevision";

    // The stage, which nothing of the program's covers while it is up.
    void setStage(QWidget* stage);
    // Windows that wait under the stage for it to come down.
    bool windowsWaiting() const { return !waiting_.isEmpty(); }

Q_SIGNALS:
    // A window went under the stage, or the last one waiting there was closed or came out.
    void waitingChanged(bool waiting);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool stageUp() const;
    void raiseStageSoon();
    void stageShownOrHidden();
    void setWaiting(QWidget* window, bool waiting);
    void keepWindowsOnScreen();

    QPointer<QWidget> stage_;
    QSet<QWidget*> waiting_;
};
