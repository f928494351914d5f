/*
 * Runs a private X server for a test and reads back what it and the X tools report. startXorgDummy
 * and startXvfb build the command line and share start, which launches the server with -displayfd
 * 1 and takes the first line of its standard output as the display number; the destructor stops
 * it. useXvfb does this for a test's main() and points the process at the new display.
 * ReportDisplay parses xdpyinfo and xrandr output, RunXrandr changes the configuration, and
 * InspectWindow asks the server over Xlib.
 */
#include "xserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>

namespace {

// Also bounds each tool run in runTool, and each single wait for output in start.
constexpr int StartWaitMs = 30000;
constexpr int StopWaitMs = 10000;

QString logFolder() {
    const QString folder = QStringLiteral(KESTRUNE_BUILD_DIR "/tests/xserver-logs");
    QDir().mkpath(folder);
    return folder;
}

// Gives the tool's standard output, or an empty string when it times out, crashes or exits
// non-zero; only then is the failure set, with the tool's error output. A tool that succeeds with
// no output also gives an empty string, without a failure.
QString runTool(const QString& program, const QStringList& arguments, QString* failure) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(StartWaitMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        if (failure)
            *failure = program + QStringLiteral(" failed: ") +
                       QString::fromLocal8Bit(tool.readAllStandardError());
        return {};
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

} // namespace

std::unique_ptr<TestXServer> TestXServer::startXorgDummy(QString* failure) {
    // The running program's short name, so each test binary writes its own server log, such as
    // "tst_x-Xorg.log" for a program named tst_x.
    const QString name = QString::fromLocal8Bit(program_invocation_short_name);
    // An empty folder for the configuration snippets, so that the machine's own (input devices,
    // other drivers) stay out of the test server.
    const QString snippets = logFolder() + QStringLiteral("/empty.d");
    QDir().mkpath(snippets);
    // -sharevts and -novtswitch: no virtual terminal is taken or switched to, so a developer's
    // console stays as it is; on a machine without one (CI) the server runs without a terminal.
    const QStringList arguments = {
        QStringLiteral("-config"),
        QStringLiteral(KESTRUNE_SOURCE_DIR "/tests/support/xorg-dummy.conf"),
        QStringLiteral("-configdir"),
        snippets,
        QStringLiteral("-logfile"),
        logFolder() + QLatin1Char('/') + name + QStringLiteral("-Xorg.log"),
        QStringLiteral("-noreset"),
        QStringLiteral("-nolisten"),
        QStringLiteral("tcp"),
        QStringLiteral("-sharevts"),
        QStringLiteral("-novtswitch")};
    // The constructor is private, so std::make_unique cannot reach it and new is used here
    // instead.
    std::unique_ptr<TestXServer> server(new TestXServer);
    if (!server->start(QStringLiteral("Xorg"), arguments, failure))
        return nullptr;
    return server;
}

std::unique_ptr<TestXServer> TestXServer::startXvfb(const QStringList& arguments,
                                                    QString* failure) {
    std::unique_ptr<TestXServer> server(new TestXServer);
    // Nothing here draws with OpenGL; leaving it out halves the start-up time. Without -noreset
    // the server starts over whenever its last client leaves, and a client connecting meanwhile
    // (a query right after a stage program quits) is turned away. The given arguments come last,
    // so "-listen tcp" among them opens the TCP port after all.
    const QStringList fixed = {QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                               QStringLiteral("-extension"), QStringLiteral("GLX"),
                               QStringLiteral("-noreset")};
    if (!server->start(QStringLiteral("Xvfb"), fixed + arguments, failure))
        return nullptr;
    return server;
}

// The QCoreApplication exists only in this block: it is there while Xvfb starts and is gone before
// the caller builds its own application object, since only one may exist at a time.
std::unique_ptr<TestXServer> TestXServer::useXvfb(int argc, char** argv) {
    std::unique_ptr<TestXServer> server;
    {
        QCoreApplication starter(argc, argv);
        QString failure;
        server = startXvfb(
            {QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24")},
            &failure);
        if (!server) {
            qWarning("%s", qPrintable(failure));
            return nullptr;
        }
    }
    // Set only after the server is up, so the application object made next connects to this
    // display through xcb.
    qputenv("DISPLAY", server->display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return server;
}

bool TestXServer::start(const QString& program, const QStringList& arguments, QString* failure) {
    // Keeps error output out of the channel the display number is read from.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // Runs in the child between fork and exec: PR_SET_PDEATHSIG has the kernel send SIGTERM to the
    // server when the test process dies, even by a crash or SIGKILL.
    process_.setChildProcessModifier([] {
        // The server goes with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    // The server picks a free display number and writes it to standard output once it accepts
    // connections.
    process_.start(program,
                   arguments + QStringList{QStringLiteral("-displayfd"), QStringLiteral("1")});
    // Waits for a whole line; a start fails only when StartWaitMs passes without any new output,
    // and the failure then carries the last 2000 bytes of the server's error output.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(StartWaitMs)) {
            if (failure)
                *failure = program + QStringLiteral(" did not start: ") +
                           QString::fromLocal8Bit(process_.readAllStandardError().right(2000));
            return false;
        }
    }
    bool number = false;
    // A line "3\n" trims to "3" and gives the display ":3"; an empty or non-numeric line leaves
    // number false.
    const int display = process_.readLine().trimmed().toInt(&number);
    if (!number) {
        if (failure)
            *failure = program + QStringLiteral(" gave no display number");
        return false;
    }
    display_ = QStringLiteral(":%1").arg(display);
    return true;
}

// SIGTERM first, then SIGKILL if the server has not exited within StopWaitMs.
TestXServer::~TestXServer() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(StopWaitMs)) {
        process_.kill();
        process_.waitForFinished(StopWaitMs);
    }
}

QString ReportedDisplay::toString() const {
    QString text = QStringLiteral("screen %1x%2 (%3x%4 mm)")
                       .arg(screen.width())
                       .arg(screen.height())
                       .arg(screenMm.width())
                       .arg(screenMm.height());
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it) {
        const QRect& r = it.value();
        text += QStringLiteral("; %1 %2x%3+%4+%5 %6")
                    .arg(it.key())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(r.x())
                    .arg(r.y())
                    .arg(modes.value(it.key()));
    }
    return text;
}

// QTest frees the string with delete[], which matches qstrdup's allocation.
char* toString(const ReportedDisplay& reported) {
    return qstrdup(reported.toString().toUtf8().constData());
}

ReportedDisplay ReportDisplay(const QString& display, QString* failure) {
    ReportedDisplay reported;
    const QString info =
        runTool(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), display}, failure);
    // A failed or silent xdpyinfo gives a default report: empty sizes and no outputs.
    if (info.isEmpty())
        return reported;
    // A server without XRandR reports its screen through xdpyinfo alone.
    static const QRegularExpression randrListed(QStringLiteral(R"(^\s+RANDR$)"),
                                                QRegularExpression::MultilineOption);
    // Empty when the server lists no RANDR extension or when xrandr fails, in which case the
    // failure is set.
    const QString randr =
        randrListed.match(info).hasMatch()
            ? runTool(QStringLiteral("xrandr"),
                      {QStringLiteral("--display"), display, QStringLiteral("--query")}, failure)
            : QString();

    // Matches the xrandr "Screen 0: minimum ..., current 1024 x 768, maximum ..." line.
    static const QRegularExpression screenLine(QStringLiteral(R"(current (\d+) x (\d+))"));
    // Matches an output header with geometry, for example "DUMMY0 connected primary 1024x768+0+0
    // ..."; a header without geometry, as for an output that is off, does not match.
    static const QRegularExpression outputLine(
        QStringLiteral(R"(^(\S+) (?:dis)?connected (?:primary )?(\d+)x(\d+)\+(\d+)\+(\d+))"));
    static const QRegularExpression currentMode(QStringLiteral(R"(^\s+(\d+x\d+)\s.*?([\d.]+)\*)"));
    static const QRegularExpression dimensions(
        QStringLiteral(R"(dimensions:\s+(\d+)x(\d+) pixels \((\d+)x(\d+) millimeters\))"));

    QString output;
    for (const QString& line : randr.split(QLatin1Char('\n'))) {
        if (const auto m = screenLine.match(line);
            m.hasMatch() && line.startsWith(QLatin1String("Screen")))
            reported.screen = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        // Each unindented line starts a new section; clearing the output keeps the mode lines
        // under an unmatched header, such as an output that is off, from being recorded.
        if (!line.startsWith(QLatin1Char(' '))) {
            output.clear();
            if (const auto m = outputLine.match(line); m.hasMatch()) {
                output = m.captured(1);
                reported.outputs[output] = QRect(m.captured(4).toInt(), m.captured(5).toInt(),
                                                 m.captured(2).toInt(), m.captured(3).toInt());
            }
        } else if (!output.isEmpty()) {
            if (const auto m = currentMode.match(line); m.hasMatch())
                reported.modes[output] = m.captured(1) + QLatin1Char('@') + m.captured(2);
        }
    }
    // xdpyinfo gives the screen size only when xrandr gave nothing, but it is always where the
    // millimetre size comes from.
    if (const auto m = dimensions.match(info); m.hasMatch()) {
        if (randr.isEmpty())
            reported.screen = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        reported.screenMm = QSize(m.captured(3).toInt(), m.captured(4).toInt());
    }
    return reported;
}

bool RunXrandr(const QString& display, const QStringList& arguments) {
    QString failure;
    runTool(QStringLiteral("xrandr"), QStringList{QStringLiteral("--display"), display} + arguments,
            &failure);
    // runTool sets the failure only when xrandr fails, so an empty failure means success.
    return failure.isEmpty();
}

// Opens a connection of its own for each call; when it cannot connect, all fields keep their
// defaults.
ServerWindow InspectWindow(const QString& display, unsigned long window) {
    ServerWindow found;
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return found;
    const Window root = DefaultRootWindow(connection);
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child;
    if (XGetWindowAttributes(connection, window, &attributes) &&
        XTranslateCoordinates(connection, window, root, 0, 0, &x, &y, &child)) {
        found.rect = QRect(x, y, attributes.width, attributes.height);
        found.viewable = attributes.map_state == IsViewable;
    }
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, root, &rootReturn, &parent, &children, &count)) {
        // Children come bottom to top.
        for (unsigned i = count; i-- > 0;) {
            XWindowAttributes a;
            if (XGetWindowAttributes(connection, children[i], &a) && a.map_state == IsViewable) {
                found.topmost = children[i] == window;
                break;
            }
        }
        XFree(children);
    }
    XCloseDisplay(connection);
    return found;
}
