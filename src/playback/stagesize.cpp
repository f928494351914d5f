#include "playback/stagesize.h"

#include <algorithm>

namespace {

// X window coordinates and sizes are 16-bit; Qt keeps a window within this.
constexpr int XLimit = 32767;
// The display mode switch may make the screen 640 x 480 when the stage is shown.
constexpr QSize LargestSwitchedMode(640, 480);

} // namespace

QSize StageSizeLimit(QSize desktop) {
    return desktop.expandedTo(LargestSwitchedMode).boundedTo(QSize(XLimit, XLimit));
}

QSize ShownStageSize(int width, int height, QSize limit) {
    return {std::clamp(width, 0, limit.width()), std::clamp(height, 0, limit.height())};
}

QString StageSizeNoticeText(int width, int height, QSize shown) {
    return QStringLiteral("Windowサイズ %1x%2 は画面に入りません\n%3x%4 で表示します")
        .arg(width)
        .arg(height)
        .arg(shown.width())
        .arg(shown.height());
}
