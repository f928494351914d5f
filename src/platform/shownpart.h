#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// The part of a movie's frames that can be seen when they are scaled into target and only
// visible can be seen (both in one widget's coordinates): at a whole magnification along both
// directions the frames are cut to the source pixels that show, so that nothing nobody sees is
// converted or scaled (a large movie shown at its size on a small stage). At other sizes nothing
// is cut.
struct ShownPart {
    // Source pixels cut off each side.
    QMargins crop;
    // Where the cut picture goes: the target, less the blocks of the pixels cut.
    QRect window;

    friend bool operator==(const ShownPart&, const ShownPart&) = default;
};

ShownPart ShownPartOf(const QSize& frame, const QRect& target, const QRect& visible);

// The size of the frames the pipeline makes for a box of that size, the frames coming to it at
// scaled (the source after cutting and any smooth scaling, so each side is the box's own or divides
// it). The X server magnifies the rest with a nearest-neighbour transform where its fixed-point
// scale puts every pixel centre in its own source pixel: a factor of 1, a power of two, or one
// small enough for the side (side x factor squared under 2^15); beyond, the pipeline magnifies
// exactly.
QSize RenderedFrameSize(const QSize& scaled, const QSize& box);
