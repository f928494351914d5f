/*
 * Keeps the loudness column of the playlist model filled by watching the model for rows inserted,
 * a reset, or rows changed outside that column. Each movie row with a caption gets its cached
 * loudness text if this run already measured that path. Otherwise the row gets the pending text
 * and the measurer is asked for a result. measured stores each result by path and writes its text
 * through setLoudnessText.
 */
#include "playlist/loudnesscolumn.h"

#include "core/loudnessrules.h"
#include "platform/loudnessmeasurer.h"
#include "playlist/playlistmodel.h"

LoudnessColumn::LoudnessColumn(PlaylistModel& model, LoudnessMeasurer& measurer, QObject* parent)
    : QObject(parent), model_(model), measurer_(measurer) {
    connect(&model_, &PlaylistModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { take(first, last); });
    // After a reset of an empty model, last is -1, so take does nothing.
    connect(&model_, &PlaylistModel::modelReset, this, [this] { take(0, model_.rowCount() - 1); });
    connect(&model_, &PlaylistModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // Its own texts change only the loudness column.
                if (topLeft.column() != PlaylistModel::LoudnessColumn)
                    take(topLeft.row(), bottomRight.row());
            });
    connect(&measurer_, &LoudnessMeasurer::measured, this, &LoudnessColumn::measured);
    // Rows already in the model when this object is built are handled here.
    take(0, model_.rowCount() - 1);
}

void LoudnessColumn::take(int first, int last) {
    for (int i = first; i <= last; ++i) {
        const PlaylistItem item = model_.item(i);
        // Blanks and rows without a caption have nothing to measure.
        if (!IsMovie(item) || item.caption.isEmpty())
            continue;
        const auto found = results_.constFind(item.caption);
        if (found != results_.constEnd()) {
            model_.setLoudnessText(item.caption, LoudnessText(*found, false));
            continue;
        }
        model_.setLoudnessText(item.caption, LoudnessText(std::nullopt, true));
        // A path still waiting for its result is requested again each time its row is taken.
        measurer_.request(item.caption);
    }
}

void LoudnessColumn::measured(const QString& path, const Loudness& loudness) {
    // The result is cached before the text is shown, so later rows with the same path skip the
    // measurer.
    results_.insert(path, loudness);
    model_.setLoudnessText(path, LoudnessText(loudness, false));
}
