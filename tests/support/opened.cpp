#include "opened.h"

#include "core/showstate.h"

#include <QTest>

bool WaitUntilOpened(const ShowState& show, int timeoutMs) {
    return QTest::qWaitFor([&show] { return show.PlaybackState() != Opening; }, timeoutMs);
}
