#pragma once

#include "core/errorreport.h"

#include <QString>

// What the parts that run the show (the stage, the sequencer) tell the operator. The windows
// answer with the program's message boxes, which stand until the operator closes them and run the
// event loop meanwhile: whatever a part does after a message, it does knowing that anything may
// have happened in between (it checks its play token, see ShowState::beginPlay). Tests answer at
// once, as an operator who closes every box.
class OperatorMessages {
public:
    virtual ~OperatorMessages() = default;
    // A plain message with one OK button.
    virtual void tell(const QString& text) = 0;
    // A report of the error catalogue, unless the operator has switched its code off.
    virtual void report(ErrorCode code) = 0;
};

// The program's message boxes (ShowMessage, ReportError).
class MessageBoxes final : public OperatorMessages {
public:
    void tell(const QString& text) override;
    void report(ErrorCode code) override;
};
