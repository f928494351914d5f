/*
 * Turns GStreamer errors and system error numbers into Japanese text for the operator.
 * MediaFailureSentence picks one of four switch tables by the error's domain, and each table
 * returns a sentence or nullptr for a code it has no case for. GstErrorText puts that sentence
 * above GStreamer's own message. MediaErrorText stacks the file, the missing plug-ins and a
 * failure text into one block of lines. FailureKind maps the same four domains to MediaFailure
 * kinds. Nothing is shared between calls: each result depends only on the arguments.
 */
#include "platform/mediaerrortext.h"

#include <gst/gst.h>

#include <cerrno>
#include <cstring>

QString MediaErrorText(const QString& path, const QStringList& missingPlugins,
                       const QString& text) {
    // The order is fixed: the path, then each plug-in, then the text. An empty path or text adds
    // no line, so with path "a.mov", one plug-in and an empty text the result is two lines joined
    // by a single newline. With every input empty, the result is an empty string.
    QStringList lines;
    if (!path.isEmpty())
        lines << QStringLiteral("ファイル: %1").arg(path);
    for (const QString& plugin : missingPlugins)
        lines << QStringLiteral("必要なプラグインがありません: %1").arg(plugin);
    if (!text.isEmpty())
        lines << text;
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The errors of GStreamer's own machinery: the operator can do nothing about them but report them,
// so most say only where the fault was.
const char* coreSentence(int code) {
    switch (code) {
    case GST_CORE_ERROR_FAILED:
    case GST_CORE_ERROR_TOO_LAZY:
    case GST_CORE_ERROR_PAD:
    case GST_CORE_ERROR_THREAD:
    case GST_CORE_ERROR_EVENT:
    case GST_CORE_ERROR_TAG:
        return "ムービーを再生する処理の中でエラーが起きました";
    case GST_CORE_ERROR_NOT_IMPLEMENTED:
        return "このムービーの再生に必要な処理が用意されていません";
    case GST_CORE_ERROR_STATE_CHANGE:
        return "再生の状態を切り替えられませんでした";
    case GST_CORE_ERROR_NEGOTIATION:
    case GST_CORE_ERROR_CAPS:
        return "ムービーの映像または音声の形式を出力先に合わせられませんでした";
    case GST_CORE_ERROR_SEEK:
        return "ムービーの再生位置を移せませんでした";
    case GST_CORE_ERROR_MISSING_PLUGIN:
        return "ムービーの再生に必要なプラグインがありません";
    case GST_CORE_ERROR_CLOCK:
        return "再生の時刻を合わせるための時計を得られませんでした";
    case GST_CORE_ERROR_DISABLED:
        return "ムービーの再生に必要な機能が無効になっています";
    default:
        return nullptr;
    }
}

// A library code with no case here gives nullptr, so the caller adds no sentence of its own for
// it.
const char* librarySentence(int code) {
    switch (code) {
    case GST_LIBRARY_ERROR_FAILED:
    case GST_LIBRARY_ERROR_TOO_LAZY:
        return "再生に使うライブラリでエラーが起きました";
    case GST_LIBRARY_ERROR_INIT:
        return "再生に使うライブラリを準備できませんでした";
    case GST_LIBRARY_ERROR_SHUTDOWN:
        return "再生に使うライブラリを正しく終了できませんでした";
    case GST_LIBRARY_ERROR_SETTINGS:
        return "再生に使うライブラリを設定できませんでした";
    case GST_LIBRARY_ERROR_ENCODE:
        return "映像または音声の変換に失敗しました";
    default:
        return nullptr;
    }
}

// A resource is the file read, or a device written to: the sound output, the display.
const char* resourceSentence(int code) {
    switch (code) {
    case GST_RESOURCE_ERROR_FAILED:
    case GST_RESOURCE_ERROR_TOO_LAZY:
        return "ファイルまたは出力先の装置を使えませんでした";
    case GST_RESOURCE_ERROR_NOT_FOUND:
        return "ファイルが見つからないため、読み込めません";
    case GST_RESOURCE_ERROR_BUSY:
        return "ファイルまたは出力先の装置をほかのプログラムが使っています";
    case GST_RESOURCE_ERROR_OPEN_READ:
        return "ファイルを開けないため、読み込めません";
    case GST_RESOURCE_ERROR_OPEN_WRITE:
    case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        return "出力先の装置 (サウンドなど) を開けません";
    case GST_RESOURCE_ERROR_CLOSE:
        return "ファイルまたは出力先の装置を閉じられませんでした";
    case GST_RESOURCE_ERROR_READ:
        return "ファイルの読み込み中にエラーが起きました";
    case GST_RESOURCE_ERROR_WRITE:
        return "出力先の装置 (サウンドなど) に書き出せませんでした";
    case GST_RESOURCE_ERROR_SEEK:
        return "ファイルの読み込み位置を移せませんでした";
    case GST_RESOURCE_ERROR_SYNC:
        return "ファイルまたは出力先の装置との同期に失敗しました";
    case GST_RESOURCE_ERROR_SETTINGS:
        return "出力先の装置を設定できませんでした";
    case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
        return "ディスクの空き容量が足りません";
    case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
        return "このファイルまたは装置を使う権限がありません";
    default:
        return nullptr;
    }
}

// Failed, decode and demux errors are all read as a damaged or cut file. Unsupported and
// unrecognised formats get sentences of their own.
const char* streamSentence(int code) {
    switch (code) {
    case GST_STREAM_ERROR_FAILED:
    case GST_STREAM_ERROR_DECODE:
    case GST_STREAM_ERROR_DEMUX:
        return "ファイルが壊れているか、途中で切れています";
    case GST_STREAM_ERROR_TOO_LAZY:
    case GST_STREAM_ERROR_NOT_IMPLEMENTED:
        return "このムービーの形式には対応していません";
    case GST_STREAM_ERROR_TYPE_NOT_FOUND:
    case GST_STREAM_ERROR_WRONG_TYPE:
        return "このファイルは Kestrune が再生できる種類のムービーではありません";
    case GST_STREAM_ERROR_CODEC_NOT_FOUND:
        return "このムービーの映像または音声の圧縮形式に合うデコーダーがありません";
    case GST_STREAM_ERROR_ENCODE:
    case GST_STREAM_ERROR_MUX:
        return "映像または音声の変換に失敗しました";
    case GST_STREAM_ERROR_FORMAT:
        return "ムービーのデータが正しい形式になっていません";
    case GST_STREAM_ERROR_DECRYPT:
        return "暗号化されたムービーを復号できません";
    case GST_STREAM_ERROR_DECRYPT_NOKEY:
        return "このムービーは暗号化されていて、復号する鍵がありません";
    default:
        return nullptr;
    }
}

} // namespace

QString MediaFailureSentence(GQuark domain, int code) {
    const char* sentence = nullptr;
    // Any domain outside these four leaves sentence null, so an element's own error domain gets no
    // sentence.
    if (domain == GST_CORE_ERROR)
        sentence = coreSentence(code);
    else if (domain == GST_LIBRARY_ERROR)
        sentence = librarySentence(code);
    else if (domain == GST_RESOURCE_ERROR)
        sentence = resourceSentence(code);
    else if (domain == GST_STREAM_ERROR)
        sentence = streamSentence(code);
    // The tables hold narrow strings read as UTF-8. A null pointer becomes an empty QString, which
    // GstErrorText tests with isEmpty.
    return sentence ? QString::fromUtf8(sentence) : QString();
}

// A domain outside the four, such as one an element defines itself, gives OtherDomain. It is never
// None, so the result always marks a failure.
MediaFailure::Kind FailureKind(GQuark domain) {
    if (domain == GST_CORE_ERROR)
        return MediaFailure::Kind::Core;
    if (domain == GST_LIBRARY_ERROR)
        return MediaFailure::Kind::Library;
    if (domain == GST_RESOURCE_ERROR)
        return MediaFailure::Kind::Resource;
    if (domain == GST_STREAM_ERROR)
        return MediaFailure::Kind::Stream;
    return MediaFailure::Kind::OtherDomain;
}

QString GstErrorText(const GError& error) {
    QStringList lines;
    // The sentence goes first and GStreamer's message after it. A stream decode error whose
    // message is "Internal data stream error." gives the sentence for a damaged file, a newline,
    // then that English text.
    if (const QString sentence = MediaFailureSentence(error.domain, error.code);
        !sentence.isEmpty())
        lines << sentence;
    // An empty message leaves only the sentence. If both parts are empty, the result is empty.
    if (const QString own = QString::fromUtf8(error.message); !own.isEmpty())
        lines << own;
    return lines.join(QLatin1Char('\n'));
}

// EACCES and EPERM share one sentence. Any number without a case, ENOSPC for example, falls to the
// system's own description.
QString UnreadableFileText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("このファイルを読む権限がありません");
    case ENOENT:
        return QStringLiteral("ファイルが見つかりません");
    case ENOTDIR:
        return QStringLiteral("パスの途中にフォルダでないものがあります");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎるか、循環しています");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます");
    case EIO:
        return QStringLiteral("ファイルの読み込み中に入出力エラーが起きました");
    default:
        // fromLocal8Bit is used because strerror's text follows the C library's current locale,
        // not UTF-8.
        return QStringLiteral("ファイルを読めません: %1")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// Fixed text with no inputs. Callers pair it with the NothingPlayable kind for a zero-byte file.
QString EmptyFileText() {
    return QStringLiteral("このファイルは空です (0 バイト)。再生できる映像も音声もありません");
}

QString StillImageText() {
    return QStringLiteral(
        "このファイルは静止画で、ムービーではありません。再生できる映像も音声もありません");
}
