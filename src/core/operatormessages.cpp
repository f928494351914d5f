/*
 * Passes operator messages on to the program's message box functions.
 */
#include "core/operatormessages.h"

#include "core/messages.h"

void MessageBoxes::tell(const QString& text) {
    ShowMessage(text);
}

void MessageBoxes::report(ErrorCode code) {
    ReportError(code);
}
