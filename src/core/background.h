#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <thread>
#include <utility>

// Runs work on a thread of its own and hands its result to done on the interface thread, unless
// the context has gone by then. For work that may wait on a file (its first bytes, a playlist): a
// disk or a share that does not answer, or a file held by another program's lease, holds up no
// window. The thread is not waited for: one that waits on a file at the program's end ends with it.
template <typename Work, typename Done>
void RunInBackground(QObject* context, Work work, Done done) {
    std::thread([context = QPointer<QObject>(context), work = std::move(work),
                 done = std::move(done)]() mutable {
        auto result = work();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [context, done = std::move(done), result = std::move(result)]() mutable {
                if (context)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    }).detach();
}
