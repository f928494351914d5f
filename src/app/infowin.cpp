/*
 * Fills the fixed-size movie information dialog. ShowMovie writes the file, frame size and length,
 * then the loudness from an attached LoudnessMeasurer, and requests a measurement when none is
 * known yet. The measurer's measured signal later fills the loudness labels, but only when it is
 * for the movie still shown.
 */
#include "app/infowin.h"

#include "core/centreonscreen.h"
#include "core/elidefolder.h"
#include "core/formatduration.h"
#include "core/formfont.h"
#include "core/loudnessrules.h"
#include "platform/loudnessmeasurer.h"

#include <QPalette>

Tinfo::Tinfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setupUi(this);
    ApplyFormFont(this, 16);
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);
    setFixedSize(277, 192);
    // The captions size themselves to their text; the value labels keep their width and cut.
    for (QLabel* caption : {Label1, Label2, Label3, Label4, Label5, Label6})
        caption->adjustSize();
}

void Tinfo::ShowMovie(const QString& path, int width, int height, int32_t lengthMs) {
    // The file's own name shows whole, the folder cut in its middle; the whole path as a tip.
    filename->setText(ElideFolder(path, filename->fontMetrics(), filename->width()));
    filename->setToolTip(path);
    size->setText(QStringLiteral("%1,%2").arg(width).arg(height));
    time->setText(FormatDuration(lengthMs));
    path_ = path;
    // Without a measurer, known stays empty and measuring is false. With one, an unmeasured path
    // is requested and shown as measuring.
    std::optional<Loudness> known;
    if (measurer_) {
        known = measurer_->known(path);
        if (!known)
            measurer_->request(path);
    }
    showLoudness(known, measurer_ && !known);
}

void Tinfo::attachLoudness(LoudnessMeasurer& measurer) {
    measurer_ = &measurer;
    connect(measurer_, &LoudnessMeasurer::measured, this,
            [this](const QString& path, const Loudness& loudness) {
                // A result can arrive after another movie is shown; path_ drops it.
                if (path == path_)
                    showLoudness(loudness, false);
            });
}

void Tinfo::showLoudness(const std::optional<Loudness>& loudness, bool measuring) {
    this->loudness->setText(LoudnessText(loudness, measuring));
    // While measuring, the range and true peak stay blank.
    range->setText(measuring ? QString() : LoudnessRangeText(loudness));
    truepeak->setText(measuring ? QString() : TruePeakText(loudness));
}

void Tinfo::reject() {}

void Tinfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}
