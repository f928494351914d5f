#pragma once

class ShowState;

// Waits while a movie taken up for the stage opens in the background; false when the show is still
// Opening after the time.
bool WaitUntilOpened(const ShowState& show, int timeoutMs = 15000);
