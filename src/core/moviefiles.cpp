#include "core/moviefiles.h"

QString MoviePatterns() {
    // The four the dialogs always offered first, then the rest by MIME type: AVI, QuickTime,
    // MPEG, MP4, Matroska, WebM, MPEG transport stream, DV, Windows Media, Flash video, Ogg
    // video. In capitals as they always were; the dialogs match them whatever the case of a name.
    return QStringLiteral("*.AVI;*.MOV;*.MPG;*.MPEG;*.DIVX;*.QT;*.MPE;*.VOB;*.MP4;*.M4V;*.MKV;"
                          "*.WEBM;*.TS;*.M2TS;*.MTS;*.M2T;*.DV;*.WMV;*.FLV;*.OGV");
}

QStringList MovieMimeTypes() {
    return {QStringLiteral("video/x-msvideo"),
            QStringLiteral("video/avi"),
            QStringLiteral("video/msvideo"),
            QStringLiteral("video/quicktime"),
            QStringLiteral("video/mpeg"),
            QStringLiteral("video/x-mpeg"),
            QStringLiteral("video/mp4"),
            QStringLiteral("video/x-matroska"),
            QStringLiteral("video/webm"),
            QStringLiteral("video/mp2t"),
            QStringLiteral("video/dv"),
            QStringLiteral("video/x-ms-wmv"),
            QStringLiteral("video/x-flv"),
            QStringLiteral("video/ogg"),
            QStringLiteral("application/x-kestrune-playlist")};
}
