/*
 * Shortens a path to a width by eliding the folder's middle and keeping the file name whole.
 */
#include "core/elidefolder.h"

#include <QFontMetrics>

QString ElideFolder(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const QString folder = path.left(slash + 1);
    const int room = width - metrics.horizontalAdvance(name);
    // Without a slash, or with less room than an elided folder needs, the name stands alone.
    if (slash < 0 || room < metrics.horizontalAdvance(QStringLiteral("…/")))
        return room >= 0 ? name : metrics.elidedText(name, Qt::ElideLeft, width);
    return metrics.elidedText(folder, Qt::ElideMiddle, room) + name;
}
