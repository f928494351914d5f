/*
 * Installs, while alive, the output stage's rule turning a movie path into a linear gain from
 * measured loudness and the settings.
 */
#include "playback/levelling.h"

#include "core/log.h"
#include "core/loudnessrules.h"
#include "core/settingsstore.h"
#include "platform/loudnessmeasurer.h"
#include "platform/outputstage.h"

#include <QThread>
#include <cmath>

MovieLevelling::MovieLevelling(LoudnessMeasurer& measurer, QObject* parent)
    : QObject(parent), measurer_(measurer) {
    OutputStage::instance().setLevellingRule(
        [this](const QString& path) { return factorFor(path); });
}

MovieLevelling::~MovieLevelling() {
    // Cleared here so the stage never calls the rule after this object is gone.
    OutputStage::instance().setLevellingRule({});
}

double MovieLevelling::factorFor(const QString& path) {
    // The measurer is the interface thread's; a pipeline made elsewhere plays as it is.
    if (path.isEmpty() || QThread::currentThread() != thread())
        return 1.0;
    if (!PlayerSettings.LoudnessNorm) {
        // Still measured, though unused here; the gain stays unity.
        measurer_.request(path);
        return 1.0;
    }
    const std::optional<Loudness> loudness = measurer_.known(path);
    if (!loudness)
        measurer_.request(path);
    const double gainDb = LevellingGainDb(loudness, PlayerSettings.LoudnessTarget);
    qCDebug(lcPlayback) << "levelling" << path << "by" << gainDb << "dB";
    // Decibels to amplitude: -6 dB gives 10^(-0.3), about 0.5.
    return std::pow(10.0, gainDb / 20);
}
