#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A desktop session that the kestrune program is started in: an X display, the settings, state
// and runtime folders, and a session bus or none.
struct KestruneSession {
    QString display;
    QString configHome;
    QString stateHome;
    // Empty for a session that names none ($XDG_RUNTIME_DIR unset).
    QString runtimeFolder;
    // The session bus's address; empty for a session without one.
    QString busAddress;
    // $TMPDIR; the test's own when empty.
    QString temporaryFolder = {};
};

// The kestrune program itself, started in such a session (in the working folder given) as a file
// manager or a terminal starts it. It is ended when the object goes, if it still runs.
class KestruneProcess {
public:
    KestruneProcess(const KestruneSession& session, const QStringList& arguments,
                    const QString& workingFolder = {});
    ~KestruneProcess();
    KestruneProcess(const KestruneProcess&) = delete;
    KestruneProcess& operator=(const KestruneProcess&) = delete;

    qint64 pid() const { return pid_; }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Waits for the program to end by itself; its exit status, or -1 when it did not end in
    // time or crashed.
    int waitForExit(int ms = 20000);
    // What it has written on standard error so far.
    QString errorOutput();

private:
    QProcess process_;
    qint64 pid_ = 0;
    QByteArray errors_;
};

// Ends a program that a test started, if it still runs: asks it to end, and kills it when it
// does not.
void EndProcess(QProcess& process);

// The settings of a show that cues each movie for the start input on a 320 x 240 stage and
// switches no display mode; afterKey holds the stage after a movie's end.
QByteArray CueingSettings(bool afterKey);
