#pragma once

#include <QByteArray>
#include <QString>

// One Kestrune per X display: two would put two stages over the same region, switch the display
// mode twice and meter the same sound twice. The first start on a display takes a lock in the
// runtime folder (platform/runtimefolder.h: $XDG_RUNTIME_DIR/kestrune-<display>.lock, the
// display as the X server that DISPLAY reaches, however DISPLAY spells it) and writes its process
// id into the file; the lock goes with the process, however it ends. A later start on that display
// finds the lock taken and hands its file over to the Kestrune that holds it, through that one's
// MPRIS player on the session bus (OpenUri, or Raise without a file), instead of starting. Displays
// are told apart even when they share one session bus.
class SingleInstance {
public:
    // The lock of the display that DISPLAY reaches, in the runtime folder.
    SingleInstance();
    explicit SingleInstance(const QString& lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this start is to run the program: it holds the display's lock from now on (or
    // no lock can be had at all: there is no runtime folder of the user's alone, or it cannot be
    // written; said on standard error). Otherwise a Kestrune runs on the display: the file (an
    // empty one: a raise of its main window) is handed over to it, waiting a few seconds for it
    // to come up on the bus, and *status is the exit status: 0 when it took the file, 1 when it
    // could not be reached (said on standard error).
    bool claim(const QString& file, int* status);

private:
    bool takeLock();
    // The process id written in the lock file; 0 while there is none.
    qint64 holder() const;

    QString lockPath_;
    int fd_ = -1;
};

// The lock file in a runtime folder of the display with that key (platform/displaykey.h).
QString InstanceLockPath(const QString& runtimeFolder, const QString& displayKey);
// A path as given on the command line, made absolute against the working folder, keeping the
// bytes of both (platform/localpath.h).
QString AbsoluteCommandLinePath(const QString& path);
