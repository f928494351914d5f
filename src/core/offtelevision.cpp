#include "core/offtelevision.h"

#include "core/keeponscreen.h"
#include "core/placeoutside.h"
#include "platform/screennow.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// A title bar and borders and more, for a window the window manager has not framed yet.
constexpr int FrameAllowance = 32;

} // namespace

QRect TelevisionRegion(const TPlayerSettings& settings) {
    return QRect(settings.WinShowX, settings.WinShowY, std::clamp(settings.WinSizeX, 0, 1 << 16),
                 std::clamp(settings.WinSizeY, 0, 1 << 16));
}

namespace {

// The room a window takes with its frame: before its first map the frame is not known, so its
// client area and a title bar's room.
QRect NeededFrame(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return QRect(frame.topLeft(), frame.size().expandedTo(
                                      window.size() + QSize(FrameAllowance / 4, FrameAllowance)));
}

// Moves the window so that its frame lies at that spot.
void MoveFrameTo(QWidget& window, const QPoint& spot) {
    const QPoint frame = window.frameGeometry().topLeft();
    if (spot != frame)
        window.move(window.pos() + spot - frame);
}

bool CanBeResized(const QWidget& window) {
    return window.minimumSize() != window.maximumSize();
}

} // namespace

OffAir KeepOffAir(QWidget& window) {
    const QRect television = TelevisionRegion(PlayerSettings);
    const QRect needed = NeededFrame(window);
    const QRect screen = PrimaryScreenNow();
    if (television.isEmpty() || screen.isEmpty() || !needed.intersects(television))
        return OffAir::Beside;
    if (const std::optional<QPoint> spot =
            PlaceOutside(screen, television, needed.size(), needed.topLeft())) {
        MoveFrameTo(window, *spot);
        return OffAir::Beside;
    }
    if (CanBeResized(window)) {
        const QSize frameRoom = needed.size() - window.size();
        const QSize smallest =
            window.minimumSizeHint().expandedTo(window.minimumSize()).expandedTo(QSize(1, 1));
        if (const std::optional<QRect> placed =
                ShrinkBeside(screen, television, needed.size(), smallest + frameRoom)) {
            window.resize(placed->size() - frameRoom);
            MoveFrameTo(window, placed->topLeft());
            return OffAir::Shrunk;
        }
    }
    // Under the stage, as little of it as can be.
    MoveFrameTo(window, PlaceLeastOver(screen, television, needed.size(), needed.topLeft()));
    return OffAir::Under;
}

void KeepOffTelevision(QWidget& window) {
    const QRect television = TelevisionRegion(PlayerSettings);
    if (television.isEmpty())
        return;
    const QRect frame = window.frameGeometry();
    const QRect needed = NeededFrame(window);
    const QSize size = needed.size();
    if (!needed.intersects(television))
        return;
    const QRect screen = PrimaryScreenNow();
    // No screen known (no X server): nowhere to place it by.
    if (screen.isEmpty())
        return;
    const QPoint spot = PlaceOutside(screen, television, size, frame.topLeft())
                            .value_or(PlaceLeastOver(screen, television, size, frame.topLeft()));
    if (spot != frame.topLeft())
        window.move(window.pos() + spot - frame.topLeft());
}

WindowsOffTelevision::WindowsOffTelevision(QObject* parent) : QObject(parent) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::geometryChanged, this,
                &WindowsOffTelevision::keepWindowsOnScreen);
}

void WindowsOffTelevision::setStage(QWidget* stage) {
    stage_ = stage;
}

bool WindowsOffTelevision::stageUp() const {
    return stage_ && stage_->isVisible();
}

void WindowsOffTelevision::raiseStageSoon() {
    // Once the window has been mapped: the stage's raise then comes after it.
    QTimer::singleShot(0, stage_, [stage = stage_] {
        if (stage && stage->isVisible())
            stage->raise();
    });
}

void WindowsOffTelevision::setWaiting(QWidget* window, bool waiting) {
    const bool before = !waiting_.isEmpty();
    if (waiting)
        waiting_.insert(window);
    else
        waiting_.remove(window);
    if (before != !waiting_.isEmpty())
        Q_EMIT waitingChanged(!waiting_.isEmpty());
}

void WindowsOffTelevision::stageShownOrHidden() {
    if (stageUp() || waiting_.isEmpty())
        return;
    // The stage came down: what waited under it is seen now.
    waiting_.clear();
    Q_EMIT waitingChanged(false);
}

void WindowsOffTelevision::keepWindowsOnScreen() {
    const QRect screen = PrimaryScreenNow();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->property(OnTelevision).toBool())
            continue;
        if (stageUp()) {
            if (KeepOffAir(*window) == OffAir::Under)
                setWaiting(window, true);
        } else {
            KeepOffTelevision(*window);
        }
        const QRect needed = NeededFrame(*window);
        MoveFrameTo(*window, PlaceOnScreen(needed, screen).topLeft());
    }
    if (stageUp())
        raiseStageSoon();
}

bool WindowsOffTelevision::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate) ||
        !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (window == stage_) {
        if (type != QEvent::WindowActivate)
            stageShownOrHidden();
        return false;
    }
    if (!window->isWindow() || window->property(OnTelevision).toBool())
        return false;
    const Qt::WindowType kind = window->windowType();
    if (kind != Qt::Window && kind != Qt::Dialog && kind != Qt::Tool)
        return false;
    if (type == QEvent::Hide) {
        setWaiting(window, false);
        return false;
    }
    if (!stageUp()) {
        if (type == QEvent::Show)
            KeepOffTelevision(*window);
        return false;
    }
    if (type == QEvent::Show && KeepOffAir(*window) == OffAir::Under)
        setWaiting(window, true);
    // Nothing of the program's comes over the stage while it is up.
    raiseStageSoon();
    return false;
}
