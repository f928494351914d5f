#pragma once

#include "playback/cursorshown.h"
#include "ui_blackwin.h"

#include <QSize>
#include <QWidget>
#include <memory>

class DisplayModeDevice;
class OperatorMessages;
class ShowState;

// The stage: a borderless black window on top of all others over the region the scan converter
// shows. Its child Panel1 is the movie area, reached only through the picture's calls below. Keys
// and left presses on it are the start/stop input.
class TBlackWin : public QWidget, public Ui::TBlackWin {
    Q_OBJECT
public:
    // Tells the operator through the messages of a stage larger than the screen and of a display
    // mode it cannot switch to.
    TBlackWin(ShowState& show, OperatorMessages& messages, QWidget* parent = nullptr);
    ~TBlackWin() override;

    // Client area at (left, top) of size width x height, in desktop pixels. A size beyond what
    // the window system can show is shown at that limit, and said so once for each stored size.
    void setStageBounds(int left, int top, int width, int height);
    // Shows the stage; when it is already shown only brings it to the front.
    void showStage();
    void hideStage();

    // The window a movie's picture is drawn in (a media device's display).
    QWidget* pictureWindow() const { return Panel1; }
    // Where the picture goes on the stage, in stage pixels (a negative size shows nothing).
    void placePicture(const QRect& area);
    // The picture shows; or the stage is all black, whatever the picture last drawn.
    void showPicture();
    void hidePicture();

    // Whether the display mode was switched and the switch is still held.
    bool displayModeChanged() const { return displayMode_ != nullptr; }

Q_SIGNALS:
    // Every start/stop input: every key-down, every physical left press.
    void startStop();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void FormKeyDown();
    void switchDisplayMode();

    ShowState& show_;
    OperatorMessages& messages_;
    std::unique_ptr<DisplayModeDevice> displayMode_;
    // The last stored size that was too large, already told.
    QSize noticedSize_;
};
