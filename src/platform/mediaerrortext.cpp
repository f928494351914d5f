#include "platform/mediaerrortext.h"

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
