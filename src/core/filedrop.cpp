/*
 * Gathers the local file paths a drag carries; a drop with any is accepted and its handler is
 * queued on the context object, so it runs from that object's event loop after the drop handling
 * has returned.
 */
#include "core/filedrop.h"

#include "platform/localpath.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList localFiles(const QMimeData* mime) {
    QStringList paths;
    for (const QUrl& url : mime->urls()) {
        // A URL that is not a local file, or whose path comes back empty, is skipped.
        const QString path = url.isLocalFile() ? PathFromUrl(url) : QString();
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

} // namespace

void AcceptFileDrag(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TakeFileDrop(QDropEvent* event, QObject* context,
                  const std::function<void(const QStringList&)>& handler) {
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    QMetaObject::invokeMethod(
        context, [handler, paths] { handler(paths); }, Qt::QueuedConnection);
}
