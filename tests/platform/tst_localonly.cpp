// A movie file whose content is a network playlist makes no request to the network: a local HTTP
// listener that the playlist names sees none, and the file is refused with a message that says
// what it is.

#include "platform/localonly.h"
#include "platform/mediaplayer.h"
#include "support/opened.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A TCP listener on the loopback address that counts the connections made to it.
class Listener {
public:
    // Non-blocking, so accept() in connections() fails once the queue is empty instead of waiting.
    // SOCK_CLOEXEC keeps the socket out of any process the player starts.
    Listener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // sin_port stays 0 from the value-initialisation, so bind picks a free port, and
        // getsockname then reads back which one.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The && chain stops at the first failing call, so listening_ is true only when the socket
        // exists, is bound, listens and has reported its address.
        listening_ = fd_ >= 0 &&
                     ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 16) == 0 &&
                     ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        // When bind or getsockname did not succeed, sin_port is still 0, so port() gives 0.
        port_ = ntohs(address.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool listening() const { return listening_; }
    int port() const { return port_; }
    // The connections waiting to be taken, taken now.
    int connections() {
        int count = 0;
        // Each pending connection is taken and closed at once; the loop ends when accept() fails,
        // for example when the queue is empty.
        for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0; ++count)
            ::close(client);
        return count;
    }

private:
    int fd_;
    bool listening_ = false;
    int port_ = 0;
};

} // namespace

class TestLocalOnly : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void networkPlaylistReachesNothing_data();
    void networkPlaylistReachesNothing();
    void installerDetails_data();
    void installerDetails();
};

// PORT is a placeholder that the test replaces with the listener's port. Each file name has a
// movie extension while its content is an HLS or DASH playlist.
void TestLocalOnly::networkPlaylistReachesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::newRow("HLS named .avi") << "movie.avi"
                                    << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n"
                                       "http://127.0.0.1:PORT/segment0.ts\n#EXT-X-ENDLIST\n";
    QTest::newRow("HLS master playlist named .mov")
        << "movie.mov"
        << "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1000000\nhttp://127.0.0.1:PORT/live.m3u8\n";
    QTest::newRow("DASH named .mpg")
        << "movie.mpg"
        << "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
           "type=\"static\" mediaPresentationDuration=\"PT10S\" minBufferTime=\"PT1S\" "
           "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n<Period><AdaptationSet "
           "mimeType=\"video/mp4\"><Representation id=\"1\" bandwidth=\"1000\" width=\"160\" "
           "height=\"120\"><BaseURL>http://127.0.0.1:PORT/v.mp4</BaseURL></Representation>"
           "</AdaptationSet></Period>\n</MPD>\n";
}

void TestLocalOnly::networkPlaylistReachesNothing() {
    QFETCH(QString, name);
    QFETCH(QString, content);
    TestEnvironment env;
    Listener listener;
    QVERIFY(listener.listening());
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QString(content)
                   .replace(QStringLiteral("PORT"), QString::number(listener.port()))
                   .toUtf8());
    file.close();

    TMediaPlayer player;
    player.setFileName(path);
    OpenAndWait(player);
    // The file has to be refused, not fail in some other way, and the message must hold the fixed
    // phrase and the file's full path.
    QCOMPARE(player.failure().kind, MediaFailure::Kind::Refused);
    QVERIFY2(player.failure().text.contains(QStringLiteral("ムービーではありません")),
             qPrintable(player.failure().text));
    QVERIFY(player.failure().text.contains(path));
    // Whatever would have been fetched has had time to knock.
    QTest::qWait(500);
    QCOMPARE(listener.connections(), 0);
}

void TestLocalOnly::installerDetails_data() {
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("network");
    // The detail strings have the form gstreamer|1.0|application|description|decoder-caps. The
    // HLS, DASH and SDP caps count as network playlists, a video decoder does not, and an empty
    // string gives false.
    QTest::newRow("HLS") << "gstreamer|1.0|kestrune|HLS demuxer|decoder-application/x-hls" << true;
    QTest::newRow("DASH") << "gstreamer|1.0|kestrune|DASH|decoder-application/dash+xml" << true;
    QTest::newRow("SDP") << "gstreamer|1.0|kestrune|SDP|decoder-application/sdp" << true;
    QTest::newRow("a video decoder")
        << "gstreamer|1.0|kestrune|H.265|decoder-video/x-h265" << false;
    QTest::newRow("nothing") << "" << false;
}

void TestLocalOnly::installerDetails() {
    QFETCH(QString, detail);
    QFETCH(bool, network);
    QCOMPARE(IsNetworkPlaylist(detail), network);
}

// Unlike the downmix test, this one creates a full application object before it runs the slots.
QTEST_MAIN(TestLocalOnly)
#include "tst_localonly.moc"
