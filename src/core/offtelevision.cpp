#include "core/offtelevision.h"

#include "core/placeoutside.h"
#include "platform/screennow.h"

#include <QEvent>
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

void KeepOffTelevision(QWidget& window) {
    const QRect television = TelevisionRegion(PlayerSettings);
    if (television.isEmpty())
        return;
    // Before its first map a window's frame is not known: its client area and a title bar's room.
    const QRect frame = window.frameGeometry();
    const QSize size =
        frame.size().expandedTo(window.size() + QSize(FrameAllowance / 4, FrameAllowance));
    const QRect needed(frame.topLeft(), size);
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

bool WindowsOffTelevision::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window->property(OnTelevision).toBool())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
        return false;
    KeepOffTelevision(*window);
    return false;
}
