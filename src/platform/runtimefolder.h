#pragma once

#include <QList>
#include <QString>

// The folder for what lives only while Kestrune runs: the display's lock. A lock is only as good
// as its folder: another user who may write there could hold the lock, or put a file of theirs in
// its place, so only a folder of the user's alone will do.

// Whether the folder is the user's alone: an absolute path other than the root, a folder and not
// a link to one, owned by this user, that neither its group nor others may write in.
bool IsPrivateFolder(const QString& path);

// A place where the runtime folder may be, and whether it is made there when it is missing.
struct RuntimeCandidate {
    QString path;
    bool make = false;
};

// The first candidate that is a private folder, made (mode 0700) where it may be and is missing;
// a folder that is there but is not private is passed over, never changed. Empty when none will
// do.
QString ChooseRuntimeFolder(const QList<RuntimeCandidate>& candidates);

// The runtime folder of this process: $XDG_RUNTIME_DIR; without it, the one the login made for
// the user (/run/user/<uid>), where a start from the desktop keeps its lock; else kestrune-<uid>
// in the temporary folder, made for the user alone. Never the root or a folder another user made;
// empty when none will do.
QString RuntimeFolder();
