#include "playback/blackwin.h"

#include "core/offtelevision.h"
#include "core/operatormessages.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/displaymode.h"
#include "playback/stagehook.h"
#include "playback/stagesize.h"

#include <QApplication>

#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

TBlackWin::TBlackWin(ShowState& show, OperatorMessages& messages, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), show_(show),
      messages_(messages) {
    setupUi(this);
    // The one window of the program that belongs on the television.
    setProperty(WindowsOffTelevision::OnTelevision, true);
    // Black whatever the desktop's look, the movie area too (its background is what the picture's
    // painter fills beside a frame): a style sheet of the application (a dark theme's) sets the
    // background of every widget over its palette, but never over a sheet of the stage's own.
    setStyleSheet(QStringLiteral("background-color: black;"));
    setAutoFillBackground(true);
    Panel1->setAutoFillBackground(true);
    // Presses on the movie area reach the stage itself, so each press is seen exactly once.
    Panel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    qApp->installEventFilter(new StageMessageHook(*this, *Panel1, [this] { FormKeyDown(); }));
}

TBlackWin::~TBlackWin() = default;

void TBlackWin::setStageBounds(int left, int top, int width, int height) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize shown =
        ShownStageSize(width, height, StageSizeLimit(screen ? screen->virtualSize() : QSize()));
    const QSize stored(width, height);
    if (shown != stored.expandedTo(QSize(0, 0)) && stored != noticedSize_) {
        noticedSize_ = stored;
        messages_.tell(StageSizeNoticeText(width, height, shown));
    }
    setGeometry(left, top, shown.width(), shown.height());
}

void TBlackWin::showStage() {
    if (!isVisible())
        show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void TBlackWin::hideStage() {
    hide();
}

void TBlackWin::placePicture(const QRect& area) {
    Panel1->setGeometry(area.x(), area.y(), std::max(area.width(), 0), std::max(area.height(), 0));
    Panel1->setCursor(Qt::BlankCursor);
}

void TBlackWin::showPicture() {
    Panel1->show();
}

void TBlackWin::hidePicture() {
    Panel1->hide();
}

void TBlackWin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TBlackWin::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TBlackWin::keyPressEvent(QKeyEvent* event) {
    event->accept();
    FormKeyDown();
}

void TBlackWin::FormKeyDown() {
    Q_EMIT startStop();
}

void TBlackWin::FormShow() {
    show_.setStageShown(true);
    switchDisplayMode();
    // A box of the switch runs a nested loop, in which the stage may have been hidden again: then
    // nothing of its show may stay behind.
    if (!isVisible()) {
        displayMode_.reset();
        return;
    }
    SetCursorShown(false);
}

void TBlackWin::FormHide() {
    SetCursorShown(true);
    // Releasing the switch gives the previous display mode back.
    displayMode_.reset();
    show_.setStageShown(false);
}

void TBlackWin::switchDisplayMode() {
    const int width = PlayerSettings.WinSizeX;
    const int height = PlayerSettings.WinSizeY;
    const bool switchable = (width == 320 && height == 240) || (width == 640 && height == 480);
    if (!PlayerSettings.DirectDrawUse || !switchable)
        return;

    std::unique_ptr<DisplayModeDevice> device = CreateDisplayMode()();
    if (!device) {
        messages_.report(DisplayModeUnavailable);
        return;
    }
    if (!device->setExclusiveLevel(this)) {
        device->setNormalLevel(this);
        device.reset();
        messages_.report(DisplayModeUnavailable);
        return;
    }
    const int first = PlayerSettings.Play32 ? 32 : 24;
    const int second = PlayerSettings.Play32 ? 24 : 32;
    bool switched = device->setDisplayMode(width, height, first);
    if (!switched) {
        if (first == 32)
            messages_.tell(
                QStringLiteral("32bits colorで再生できません\n24bits colorで再生します"));
        switched = device->setDisplayMode(width, height, second);
    }
    device->setNormalLevel(this);
    if (!switched) {
        device.reset();
        messages_.report(ScreenModeUnsupported);
        return;
    }
    device->flipToNormalSurface();
    displayMode_ = std::move(device);
}
