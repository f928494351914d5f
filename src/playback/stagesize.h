#pragma once

#include <QSize>
#include <QString>

// The stored stage size is taken as it is, but a window far larger than any screen is not
// something to ask of the window system: X gives it a backing store in proportion to its size
// and paints it without end. The stage is shown at most as large as the desktop, never smaller
// than the largest display mode the stage may switch to, and never beyond X's coordinate range.

// The largest stage the window system is asked for, from the desktop's size (empty when there is
// no screen).
QSize StageSizeLimit(QSize desktop);
// The stage's size as shown: each side of the stored size between 0 and the limit.
QSize ShownStageSize(int width, int height, QSize limit);
// The notice that the stored size is shown smaller.
QString StageSizeNoticeText(int width, int height, QSize shown);
