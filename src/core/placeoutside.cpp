/*
 * Works out where a window frame of a given size can lie on the screen relative to a region to
 * avoid. PlaceOutside tries the preferred spot, then one spot on each side. ShrinkBeside picks the
 * largest side strip that holds a minimum size. PlaceLeastOver tries eight candidates for the
 * least overlap.
 */
#include "core/placeoutside.h"

#include <algorithm>
#include <array>
#include <cstdint>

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
    // right()+1 is the screen's end, so nearX is at most the last column where a window of that
    // width still fits. For a screen spanning 0..1919 and a width of 800, that is 1120.
    const int nearX = clampInto(preferred.x(), screen.left(), screen.right() + 1 - size.width());
    const int nearY = clampInto(preferred.y(), screen.top(), screen.bottom() + 1 - size.height());
    // The order sets the preference: right, below, left, above. Each side keeps the other
    // coordinate as near the preferred spot as the screen allows.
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

std::optional<QRect> ShrinkBeside(const QRect& screen, const QRect& avoid, const QSize& size,
                                  const QSize& minimum) {
    const QRect free = screen;
    const std::array<QRect, 4> strips = {
        QRect(QPoint(avoid.right() + 1, free.top()), free.bottomRight()),
        QRect(QPoint(free.left(), avoid.bottom() + 1), free.bottomRight()),
        QRect(free.topLeft(), QPoint(avoid.left() - 1, free.bottom())),
        QRect(free.topLeft(), QPoint(free.right(), avoid.top() - 1)),
    };
    std::optional<QRect> best;
    int64_t bestArea = 0;
    for (const QRect& strip : strips) {
        // Where the region reaches or passes a screen edge, that strip has zero or negative width
        // or height and is skipped here.
        if (strip.width() < minimum.width() || strip.height() < minimum.height())
            continue;
        const int64_t area = int64_t{strip.width()} * strip.height();
        // Using <= keeps the first strip on a tie, in the order right, below, left, above.
        if (best && area <= bestArea)
            continue;
        // The size is first bounded by the strip, then raised back to the minimum, which the check
        // above proved fits in the strip.
        QRect placed(QPoint(), size.boundedTo(strip.size()).expandedTo(minimum));
        placed.moveCenter(strip.center());
        best = placed;
        bestArea = area;
    }
    return best;
}

QPoint PlaceLeastOver(const QRect& screen, const QRect& avoid, const QSize& size,
                      const QPoint& preferred) {
    const auto covered = [&](const QPoint& at) {
        const QRect over = QRect(at, size).intersected(avoid);
        return over.isEmpty() ? int64_t{0} : int64_t{over.width()} * over.height();
    };
    // These are the last positions that keep the window on the screen. For a window larger than
    // the screen they fall before its left or top, and clampInto then gives the screen's own edge.
    const int right = screen.right() + 1 - size.width();
    const int bottom = screen.bottom() + 1 - size.height();
    const int nearX = clampInto(preferred.x(), screen.left(), right);
    const int nearY = clampInto(preferred.y(), screen.top(), bottom);
    const std::array<QPoint, 8> candidates = {
        QPoint(clampInto(avoid.right() + 1, screen.left(), right), nearY),
        QPoint(nearX, clampInto(avoid.bottom() + 1, screen.top(), bottom)),
        QPoint(clampInto(avoid.left() - size.width(), screen.left(), right), nearY),
        QPoint(nearX, clampInto(avoid.top() - size.height(), screen.top(), bottom)),
        QPoint(right, bottom),
        QPoint(screen.left(), bottom),
        QPoint(right, screen.top()),
        QPoint(nearX, nearY),
    };
    // Starting from the preferred spot means a candidate must cover strictly less to win, and on a
    // tie the earlier candidate stays.
    QPoint best = preferred;
    int64_t least = covered(preferred);
    for (const QPoint& at : candidates) {
        const int64_t over = covered(at);
        if (over < least) {
            least = over;
            best = at;
        }
    }
    return best;
}
