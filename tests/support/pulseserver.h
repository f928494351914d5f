#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

// A private PulseAudio server with one null sink, in a runtime folder of its own, for the life of
// the object. With KESTRUNE_TEST_SOUND_SERVER=pipewire in the environment it is PipeWire's
// PulseAudio server instead (pipewire, wireplumber and pipewire-pulse on a session bus of their
// own), as many desktops now run. While it runs, this process's environment points PulseAudio
// clients (ALSA's pulse plugin included) at it; the environment is put back and the server stopped
// when the object goes, and the server also dies with the test process. Start it before anything in
// the process uses ALSA: ALSA reads its configuration, which picks the server as "default", only
// once.
class TestPulseServer {
public:
    // Listening (see HeardSound), the null sink never takes back sound it has rendered, so its
    // monitor hears each sound when it is played.
    static std::unique_ptr<TestPulseServer> start(QString* failure, bool listening = false);
    ~TestPulseServer();

    // The null sink, the server's default.
    static QString sinkName();
    // Runs pactl against the server; its standard output, or empty on failure.
    QByteArray pactl(const QStringList& arguments) const;
    // The volume of the sink in percent as pactl reports it (the loudest channel); -1 on failure.
    int sinkVolumePercent() const;
    // The sink's raw volume of each channel (0 to 65536 is 0 to 100 %); empty on failure.
    QList<uint32_t> sinkVolumeRaw() const;
    // Stops the server's processes (SIGSTOP), as a server that hangs, and lets them go on
    // (SIGCONT).
    void freeze();
    void thaw();
    // Whether the server is PipeWire's.
    static bool onPipeWire();

private:
    TestPulseServer() = default;
    bool launch(QString* failure, bool listening);
    bool launchPipeWire(QString* failure);
    bool startProcess(QProcess& process, const QString& program, const QStringList& arguments,
                      QString* failure);
    QProcessEnvironment environment() const;

    QTemporaryDir dir_;
    // The server that speaks PulseAudio's protocol (pulseaudio or pipewire-pulse), and what it
    // needs beside it (PipeWire's bus, daemon and session manager), in the order started.
    QProcess process_;
    std::vector<std::unique_ptr<QProcess>> helpers_;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> savedEnvironment_;
};
