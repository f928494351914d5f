/*
 * Forwards a cursor show or hide only when it differs from the last.
 */
#include "playback/cursorshown.h"

#include "platform/cursor.h"

bool CursorShownMemory = true;

void SetCursorShown(bool show) {
    if (show == CursorShownMemory)
        return;
    ShowSystemCursor(show);
    CursorShownMemory = show;
}
