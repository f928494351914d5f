#pragma once

#include <QString>

// Whether something exists at the path that is not a regular file (after symbolic links): a FIFO,
// a device, a socket or a folder. Opening such a thing to read a movie or a list can block the
// program for ever (a FIFO waits for a writer), so it is refused before it is opened. A missing
// path is not special: its open fails on its own, with the usual message.
bool IsSpecialFile(const QString& path);

// The message that refuses it.
QString SpecialFileText();
