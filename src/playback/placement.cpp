/*
 * Computes a movie's size and position on the stage: the largest whole magnification fitting both
 * directions, else an optional shape-keeping shrink, then centring, in 64 bits so products of
 * 32-bit sides cannot overflow.
 */
#include "playback/placement.h"

#include <algorithm>

namespace {

// The side scaled by numerator / denominator (both positive), to the nearest pixel, at least 1.
int64_t scaledSide(int64_t side, int64_t numerator, int64_t denominator) {
    // Adding half the denominator before dividing rounds to nearest: side 480 at 1024/1920 gives
    // (983040+1920)/3840 = 256.
    return std::max<int64_t>((side * numerator * 2 + denominator) / (denominator * 2), 1);
}

} // namespace

MoviePlacement AutoPlacement(int32_t naturalWidth, int32_t naturalHeight, int32_t stageWidth,
                             int32_t stageHeight, bool shrinkLarge) {
    MoviePlacement placement;
    int64_t sizeX = naturalWidth;
    int64_t sizeY = naturalHeight;
    if (naturalWidth != 0 && naturalHeight != 0) {
        // Integer division gives the whole factor per direction: 320x240 on a 1024x768 stage gives
        // 3 and 3, so 960x720.
        const int64_t vertical = int64_t{stageHeight} / naturalHeight;
        const int64_t horizontal = int64_t{stageWidth} / naturalWidth;
        const int64_t factor = std::min(vertical, horizontal);
        const bool shrinkable =
            naturalWidth > 0 && naturalHeight > 0 && stageWidth > 0 && stageHeight > 0;
        if (factor > 0) {
            sizeX *= factor;
            sizeY *= factor;
        } else if (shrinkLarge && shrinkable) {
            // The side that overhangs more, relative to the stage, fills it; the other keeps
            // the shape.
            if (int64_t{stageWidth} * naturalHeight <= int64_t{stageHeight} * naturalWidth) {
                sizeX = stageWidth;
                sizeY = scaledSide(naturalHeight, stageWidth, naturalWidth);
            } else {
                sizeX = scaledSide(naturalWidth, stageHeight, naturalHeight);
                sizeY = stageHeight;
            }
        } else {
            placement.tooLarge = true;
        }
    }
    placement.sizeX = static_cast<int32_t>(sizeX);
    placement.sizeY = static_cast<int32_t>(sizeY);
    // An oversized side makes this negative, truncated toward zero.
    placement.showX = static_cast<int32_t>((stageWidth - sizeX) / 2);
    placement.showY = static_cast<int32_t>((stageHeight - sizeY) / 2);
    return placement;
}
