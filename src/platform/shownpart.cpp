/*
 * Works out which source pixels of a frame magnified by whole factors into a target are visible,
 * and where the trimmed picture lands. It also picks, per side, whether the pipeline renders at
 * the scaled size and leaves the magnification to the X server, or renders at the box size itself.
 * Either function gives the uncut target, or the box, when the sizes do not divide evenly.
 */
#include "platform/shownpart.h"

ShownPart ShownPartOf(const QSize& frame, const QRect& target, const QRect& visible) {
    const ShownPart whole{QMargins(), target};
    // Without a whole magnification along both sides, or with nothing of the target visible,
    // nothing is cut.
    if (frame.isEmpty() || target.isEmpty() || target.width() % frame.width() != 0 ||
        target.height() % frame.height() != 0)
        return whole;
    const QRect seen = target & visible;
    if (seen.isEmpty())
        return whole;
    const int blockX = target.width() / frame.width();
    const int blockY = target.height() / frame.height();
    // The seen part in the target's own coordinates, its right and bottom edges exclusive.
    const int seenLeft = seen.left() - target.left();
    const int seenTop = seen.top() - target.top();
    const int seenRight = seenLeft + seen.width();
    const int seenBottom = seenTop + seen.height();
    // Every source pixel of which a part shows is kept.
    const int left = seenLeft / blockX;
    const int top = seenTop / blockY;
    const int right = (seenRight + blockX - 1) / blockX;
    const int bottom = (seenBottom + blockY - 1) / blockY;
    return {QMargins(left, top, frame.width() - right, frame.height() - bottom),
            QRect(target.left() + left * blockX, target.top() + top * blockY,
                  (right - left) * blockX, (bottom - top) * blockY)};
}

namespace {

// Scaled 100 in a box of 300 is factor 3, and 100 × 9 < 32768, so 100 is rendered; scaled 4000 in
// 12000 gives 36000, so the box size is rendered.
int renderedSide(int scaled, int box) {
    if (scaled <= 0 || box <= 0 || box % scaled != 0)
        return box;
    const qint64 factor = box / scaled;
    // A factor of 1 passes this test too, since 1 & 0 is 0.
    const bool powerOfTwo = (factor & (factor - 1)) == 0;
    return powerOfTwo || qint64{scaled} * factor * factor < (qint64{1} << 15) ? scaled : box;
}

} // namespace

QSize RenderedFrameSize(const QSize& scaled, const QSize& box) {
    return {renderedSide(scaled.width(), box.width()), renderedSide(scaled.height(), box.height())};
}
