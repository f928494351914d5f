#include "opened.h"

#include "core/showstate.h"
#include "platform/mediadevice.h"

#include <QTest>

bool WaitUntilOpened(const ShowState& show, int timeoutMs) {
    return QTest::qWaitFor([&show] { return show.PlaybackState() != Opening; }, timeoutMs);
}

bool OpenAndWait(MediaDevice& device, int timeoutMs) {
    // Known before the call: a device may answer an open that it settles at once from within.
    const quint64 open = device.lastOpen() + 1;
    bool answered = false;
    const QMetaObject::Connection watch =
        QObject::connect(&device, &MediaDevice::OnOpened,
                         [open, &answered](quint64 which) { answered |= which == open; });
    device.BeginOpen();
    const bool inTime = QTest::qWaitFor([&answered] { return answered; }, timeoutMs);
    QObject::disconnect(watch);
    return inTime;
}
