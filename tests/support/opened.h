#pragma once

class MediaDevice;
class ShowState;

// Waits while a movie taken up for the stage opens in the background; false when the show is still
// Opening after the time.
bool WaitUntilOpened(const ShowState& show, int timeoutMs = 15000);

// Opens the device's file as the program does (BeginOpen) and waits for the answer to that open;
// false when none came in the time. failure() then says how the open went.
bool OpenAndWait(MediaDevice& device, int timeoutMs = 15000);
