/*
 * Keeps the level analysis: CountLevel adds ticks to the histogram, and the graph helpers draw
 * each level as a horizontal bar on a white surface, BarRow placing it vertically and BarLength
 * scaling its count.
 */
#include "audio/levelanalysis.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

LevelCount CountLevel(TLevelHistogram& histogram, bool armed, bool movieActive, int64_t leftPercent,
                      int64_t rightPercent) {
    if (!armed || !movieActive)
        return LevelCount::NotCounted;
    // The louder channel decides: left 40 and right 73 counts level 73.
    const int64_t level = std::max(leftPercent, rightPercent);
    if (level < 0 || level > 100)
        return LevelCount::OutOfRange;
    ++histogram[static_cast<size_t>(level)];
    return LevelCount::Counted;
}

int32_t HistogramMaxCount(const TLevelHistogram& histogram) {
    return *std::max_element(histogram.begin() + 1, histogram.end());
}

int AnalizeListCompare(const QString& count1, const QString& count2) {
    const qlonglong a = count1.toLongLong();
    const qlonglong b = count2.toLongLong();
    if (a == b)
        return 0;
    return b > a ? 1 : -1;
}

int BarRow(int level) {
    // Level 100 gives row 1, filling rows 0 and 1; level 1 gives row 199.
    return 2 * (100 - level) + 1;
}

int BarLength(int32_t count, int32_t maxCount) {
    if (maxCount <= 0)
        return 0;
    // Widened to 64 bits before multiplying: count 50 of 200 gives 75 pixels.
    return static_cast<int>(int64_t{count} * GraphWidth / maxCount);
}

void ClearGraph(QImage& image) {
    QPainter painter(&image);
    painter.fillRect(0, 0, GraphWidth, GraphHeight, Qt::white);
}

void DrawBar(QImage& image, int level, int32_t count, int32_t maxCount, const QColor& colour) {
    const int length = BarLength(count, maxCount);
    if (length <= 0)
        return;
    QPainter painter(&image);
    // A line 2 pixels wide along row y covers rows y - 1 and y and leaves out its end point.
    painter.fillRect(0, BarRow(level) - 1, length, 2, colour);
}
