#include "core/moviefiles.h"

QString MoviePatterns() {
    // The four the dialogs always offered first, then the rest by MIME type: AVI, QuickTime,
    // MPEG, MP4, Matroska, WebM, MPEG transport stream, DV, Windows Media, Flash video, Ogg
    // video. In capitals as they always were; the dialogs match them whatever the case of a name.
    return QStringLiteral("*.AVI;*.MOV;*.MPG;*.MPEG;*.DIVX;*.QT;*.MPE;*.VOB;*.MP4;*.M4V;*.MKV;"
                          "*.WEBM;*.TS;*.M2TS;*.MTS;*.M2T;*.DV;*.WMV;*.FLV;*.OGV");
}
