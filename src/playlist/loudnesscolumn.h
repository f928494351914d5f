#pragma once

#include "platform/loudness.h"

#include <QHash>
#include <QObject>
#include <QString>

class LoudnessMeasurer;
class PlaylistModel;

// Fills the playlist's loudness column: every movie that comes into the list (added, loaded, a
// row's movie changed) is measured in the background, its row reading 「測定中」 until the result
// (or the cache's) comes in.
class LoudnessColumn : public QObject {
    Q_OBJECT
public:
    LoudnessColumn(PlaylistModel& model, LoudnessMeasurer& measurer, QObject* parent = nullptr);

private:
    void take(int first, int last);
    void measured(const QString& path, const Loudness& loudness);

    PlaylistModel& model_;
    LoudnessMeasurer& measurer_;
    // What this run of the program measured, by path.
    QHash<QString, Loudness> results_;
};
