/*
 * Turns a playlist error code into the text of its box and shows that box with the "Error"
 * caption, with or without a reason on a second line.
 */
#include "playlist/listerror.h"

#include "core/errorreport.h"
#include "core/messages.h"
#include "playlist/ksxformat.h"

QString ListErrorText(int code) {
    switch (code) {
    case ListOpenFailed:
        return QStringLiteral("リストのオープンに失敗しました");
    case ListNotAList:
        return QStringLiteral("このファイルはリストファイルではありません");
    case ListOtherVersion:
        return QStringLiteral("このリストはバージョンが違います");
    case ListSaveFailed:
        return QStringLiteral("リストのセーブに失敗しました");
    // MovieTooLarge comes from an included header and is code 4, reported in this same box.
    case MovieTooLarge:
        return QStringLiteral("ムービーがWindowサイズ以上です\nWindowサイズ内だけ表示します");
    default:
        // Any code without a case gets the unexpected-error text with the code filled in: code 9
        // reads "(Err:9)".
        return QStringLiteral("予期せぬエラーです(Err:%1)\n作者に連絡して下さい").arg(code);
    }
}

void ShowListError(int code) {
    ShowStopMessage(QStringLiteral("Error"), ListErrorText(code));
}

void ShowListError(int code, const QString& reason) {
    ShowStopMessage(QStringLiteral("Error"), ListErrorText(code) + QLatin1Char('\n') + reason);
}
