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
