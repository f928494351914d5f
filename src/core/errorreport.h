#pragma once

#include <QString>
#include <cstdint>

// Coded reports of the optional facilities. A code outside the catalogue can still be reported
// (it reads as an unexpected error), so the type stays a plain number.
using ErrorCode = int;
enum ErrorCodes : ErrorCode {
    NoPeakMeter = 0,
    DisplayModeUnavailable = 1,
    ScreenModeUnsupported = 2,
    MixerSetUpFailed = 3,
    // Also the playlist window's code for a movie added that is larger than the stage.
    MovieTooLarge = 4,
};

struct ErrorLines {
    QString first;
    QString second;
};

// The two lines shown for a code; codes outside the catalogue give the unexpected-error lines.
ErrorLines ErrorTexts(ErrorCode code);
// Whether the mask suppresses the code; codes outside the catalogue are never suppressed.
bool IsErrorSuppressed(uint32_t mask, ErrorCode code);

// Shows the error dialog for the code unless ErrorFlag suppresses it, and records a suppression
// the user asks for. Returns when the dialog is closed, or at once for a suppressed code.
void ReportError(ErrorCode code);
