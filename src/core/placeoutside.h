#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// Where a window of that size (its frame) can lie wholly on the screen without covering any of
// the region to avoid (the television's part of the desktop): the preferred spot when it does,
// else right of, below, left of or above the region, as near the preferred spot as the screen
// allows. None when the screen leaves no such room.
std::optional<QPoint> PlaceOutside(const QRect& screen, const QRect& avoid, const QSize& size,
                                   const QPoint& preferred);

// Where a window of that size, wholly on the screen where it fits, covers the least of the region
// to avoid: pushed as far right of, below, left of or above the region as the screen allows. The
// preferred spot when nothing covers less (a screen no larger than the region).
QPoint PlaceLeastOver(const QRect& screen, const QRect& avoid, const QSize& size,
                      const QPoint& preferred);
// Where a window that can be made smaller goes clear of the region when it does not fit beside it
// at its size: into the largest of the free strips right of, below, left of and above the region
// that has room for its smallest size, made no larger than the strip, centred in it. None when no
// strip has room even for its smallest size.
std::optional<QRect> ShrinkBeside(const QRect& screen, const QRect& avoid, const QSize& size,
                                  const QSize& minimum);
