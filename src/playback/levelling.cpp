#include "playback/levelling.h"

#include "core/log.h"
#include "core/loudnessrules.h"
#include "core/settingsstore.h"
#include "platform/loudnessmeasurer.h"
#include "platform/outputstage.h"

MovieLevelling::MovieLevelling(LoudnessMeasurer& measurer, QObject* parent)
    : QObject(parent), measurer_(measurer) {}

void MovieLevelling::movieStarting(const QString& path) {
    double factor = 1.0;
    if (!PlayerSettings.LoudnessNorm) {
        // Measured all the same, for Info and the next play.
        measurer_.request(path);
    } else {
        const std::optional<Loudness> loudness = measurer_.known(path);
        if (!loudness)
            measurer_.request(path);
        factor = LevellingFactor(loudness, PlayerSettings.LoudnessTarget);
        qCDebug(lcPlayback) << "levelling" << path << "by"
                            << LevellingGainDb(loudness, PlayerSettings.LoudnessTarget) << "dB";
    }
    OutputStage::instance().setLevellingGain(factor);
}
