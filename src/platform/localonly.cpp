#include "platform/localonly.h"

#include "platform/gstptr.h"

#include <gst/gst.h>
#include <mutex>

namespace {

// The elements that play a network playlist by fetching what it names, or that receive a stream
// from the network.
constexpr const char* NetworkElements[] = {
    "hlsdemux", "hlsdemux2", "dashdemux",   "dashdemux2",   "mssdemux",  "mssdemux2",
    "sdpdemux", "rtspsrc",   "souphttpsrc", "curlhttpsrc",  "rtmpsrc",   "rtmp2src",
    "srtsrc",   "ristsrc",   "udpsrc",      "tcpclientsrc", "webrtcbin",
};

// The media types of network playlists, as the missing plug-in message names them.
constexpr const char* NetworkPlaylistTypes[] = {
    "application/x-hls",
    "application/dash+xml",
    "application/vnd.ms-sstr+xml",
    "application/sdp",
};

} // namespace

void KeepMoviesLocal() {
    static std::once_flag done;
    std::call_once(done, [] {
        gst::ensureInitialized();
        for (const char* name : NetworkElements) {
            GstElementFactory* factory = gst_element_factory_find(name);
            if (!factory)
                continue;
            // Below the lowest rank that decoding bins pick from.
            gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_NONE);
            gst_object_unref(factory);
        }
    });
}

bool IsNetworkPlaylist(const QString& installerDetail) {
    const qsizetype at = installerDetail.lastIndexOf(QLatin1Char('|'));
    const QString wanted = installerDetail.mid(at + 1);
    for (const char* type : NetworkPlaylistTypes) {
        if (wanted == QLatin1String("decoder-") + QLatin1String(type))
            return true;
    }
    return false;
}

QString NetworkPlaylistText(const QString& path) {
    return QStringLiteral("ファイル: %1\n"
                          "ネットワーク上の動画を指すプレイリストで、ムービーではありません。\n"
                          "Kestrune はこのコンピューターにあるムービーだけを再生します。")
        .arg(path);
}
