/*
 * Runs TMixer's set-up with each error dialog answered and its code recorded, and probes which
 * volume percent first fails to read back.
 */
#include "mixersetup.h"

#include "audio/mixer.h"
#include "core/errorreport.h"
#include "core/errorwindow.h"
#include "modal.h"

namespace {

// Matches a dialog's first line against ErrorTexts for codes 0 to 4; a text of no known code gives
// -1.
int codeOf(const QString& firstLine) {
    for (int code = 0; code <= 4; ++code) {
        if (ErrorTexts(code).first == firstLine)
            return code;
    }
    return -1;
}

} // namespace

MixerSetUp OpenMixerClosingErrors(TMixer& mixer) {
    MixerSetUp result;
    // More answers than any set-up needs, so a report too many is seen instead of waited for.
    for (int i = 0; i < 8; ++i) {
        OnNextModal([&result](QWidget* modal) {
            auto* dialog = qobject_cast<TErrorWindow*>(modal);
            result.codes << (dialog ? codeOf(dialog->Error1->text()) : -1);
            ClickButton(modal, QStringLiteral("OK"));
        });
    }
    result.completed = mixer.OpenMixer();
    // Unused answers are dropped so that they cannot answer a later test's dialogs.
    ClearModalActions();
    return result;
}

int FirstPercentLost(TMixer& mixer) {
    for (int p = 0; p <= 100; ++p) {
        mixer.SetMasterVolume(p);
        mixer.SetWaveVolume(100 - p);
        if (mixer.GetMasterVolume() != p || mixer.GetWaveVolume() != 100 - p)
            return p;
    }
    return -1;
}
