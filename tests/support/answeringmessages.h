#pragma once

#include "core/operatormessages.h"

#include <QList>
#include <QStringList>

// The operator of the table tests: reads every message and closes it at once, without an event
// loop, noting what was said.
class AnsweringMessages final : public OperatorMessages {
public:
    void tell(const QString& text) override { told << text; }
    void report(ErrorCode code) override { reported << code; }

    QStringList told;
    QList<ErrorCode> reported;
};
