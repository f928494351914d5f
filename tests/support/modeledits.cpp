/*
 * Applies one space-separated edit to a PlaylistModel, reading row numbers with toInt and turning
 * row names into items through the caller's rowNamed.
 */
#include "modeledits.h"

#include "playlist/playlistmodel.h"

#include <QTest>

void EditModel(PlaylistModel& model, const QString& what,
               const std::function<PlaylistItem(const QString&)>& rowNamed) {
    const QStringList w = what.split(QLatin1Char(' '));
    const QString& kind = w[0];
    // The kind and the word count together choose the edit; any other count fails the test, except
    // for reset, which takes any number of names, none included.
    if (kind == QLatin1String("move") && w.size() == 3) {
        model.moveRow({}, w[1].toInt(), {}, w[2].toInt());
    } else if (kind == QLatin1String("remove") && w.size() == 2) {
        model.removeRows(w[1].toInt(), 1);
    } else if (kind == QLatin1String("insert") && w.size() == 3) {
        model.insertItem(w[2].toInt(), rowNamed(w[1]));
    } else if (kind == QLatin1String("copy") && w.size() == 3) {
        model.insertCopy(w[1].toInt(), w[2].toInt());
    } else if (kind == QLatin1String("set") && w.size() == 3) {
        model.setItem(w[1].toInt(), rowNamed(w[2]));
    } else if (kind == QLatin1String("reset")) {
        QList<PlaylistItem> rows;
        for (const QString& name : w.mid(1))
            rows << rowNamed(name);
        model.setItems(rows);
    } else {
        QFAIL(qPrintable(QStringLiteral("no edit ") + what));
    }
}
