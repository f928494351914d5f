#include "core/placeoutside.h"

#include <algorithm>
#include <array>

namespace {

// The value nearest to wanted within [low, high]; low when the range is empty.
int clampInto(int wanted, int low, int high) {
    return std::max(low, std::min(wanted, high));
}

} // namespace

std::optional<QPoint> PlaceOutside(const QRect& screen, const QRect& avoid, const QSize& size,
                                   const QPoint& preferred) {
    const auto fits = [&](const QPoint& at) {
        const QRect window(at, size);
        return screen.contains(window) && !window.intersects(avoid);
    };
    if (fits(preferred))
        return preferred;
    const int nearX = clampInto(preferred.x(), screen.left(), screen.right() + 1 - size.width());
    const int nearY = clampInto(preferred.y(), screen.top(), screen.bottom() + 1 - size.height());
    const std::array<QPoint, 4> sides = {
        QPoint(avoid.right() + 1, nearY),
        QPoint(nearX, avoid.bottom() + 1),
        QPoint(avoid.left() - size.width(), nearY),
        QPoint(nearX, avoid.top() - size.height()),
    };
    for (const QPoint& at : sides) {
        if (fits(at))
            return at;
    }
    return std::nullopt;
}
