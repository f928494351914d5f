#include "platform/mediaerrortext.h"

#include <cerrno>
#include <cstring>

QString MediaErrorText(const QString& path, const QStringList& missingPlugins,
                       const QString& text) {
    QStringList lines;
    if (!path.isEmpty())
        lines << QStringLiteral("ファイル: %1").arg(path);
    for (const QString& plugin : missingPlugins)
        lines << QStringLiteral("必要なプラグインがありません: %1").arg(plugin);
    if (!text.isEmpty())
        lines << text;
    return lines.join(QLatin1Char('\n'));
}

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
        return QStringLiteral("ファイルを読めません: %1")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString EmptyFileText() {
    return QStringLiteral("このファイルは空です (0 バイト)。再生できる映像も音声もありません");
}

QString StillImageText() {
    return QStringLiteral(
        "このファイルは静止画で、ムービーではありません。再生できる映像も音声もありません");
}
