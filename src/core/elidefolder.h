#pragma once

#include <QString>

class QFontMetrics;

// A path cut to fit a width so that rows of one folder stay apart: the folder is elided in its
// middle and the file's own name kept whole (alone when the folder has no room); only a name too
// long for the width by itself is cut, at its start, so its end and extension show. A path that
// fits is returned as it is.
QString ElideFolder(const QString& path, const QFontMetrics& metrics, int width);
