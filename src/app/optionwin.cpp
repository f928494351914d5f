/*
 * Runs the options dialog over PlayerSettings: FillFromSettings copies the settings into the
 * fields, Execute reruns the modal dialog until the movie area fits or AutoFlag is on, and
 * TakeSettings copies the fields back before they are stored. Every numeric field is read through
 * numberOr with a default given per call. The loudness target box carries each level in LUFS as
 * item data, which is what is matched and stored.
 */
#include "app/optionwin.h"

#include "app/moviesizecheck.h"
#include "core/centreonscreen.h"
#include "core/formfont.h"
#include "core/loudnessrules.h"
#include "core/messages.h"
#include "core/numbertext.h"
#include "core/settingsstore.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The default d is handed on to NumberOr together with the field's text.
int32_t numberOr(const TMaskEdit* field, int32_t d) {
    return NumberOr(field->fieldText(), d);
}

// The loudness targets offered, each with the standard it comes from.
const struct {
    // Also the item data of the target box, so a stored target is found with findData.
    int lufs;
    const char* source;
} Targets[] = {
    {EbuTargetLufs, "EBU R128"}, {AtscTargetLufs, "ATSC A/85"}, {WebTargetLufs, "ウェブ"}};

// Level -20 with source "S" reads "-20 LUFS (S)"; an empty source drops the parentheses and gives
// "-20 LUFS".
QString targetText(int lufs, const QString& source) {
    return source.isEmpty() ? QStringLiteral("%1 LUFS").arg(lufs)
                            : QStringLiteral("%1 LUFS (%2)").arg(lufs).arg(source);
}

} // namespace

TOptionWin::TOptionWin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setupUi(this);
    ApplyFormFont(this, 12);
    setFixedSize(317, 259);
    for (const auto& target : Targets)
        LoudnessTargetBox->addItem(targetText(target.lufs, QString::fromUtf8(target.source)),
                                   target.lufs);
    // The form keeps its size: the one long text is narrowed into the room under AutoFlag.
    QStyleOptionButton option;
    // The room is the checkbox's contents rectangle in the current style, measured from an option
    // set up from the box itself.
    option.initFrom(ShrinkLargeFlag);
    NarrowToFit(
        ShrinkLargeFlag,
        {{ShrinkLargeFlag->text(),
          style()->subElementRect(QStyle::SE_CheckBoxContents, &option, ShrinkLargeFlag).width()}});
    // Also runs when the box is set while the dialog is filled.
    connect(AutoFlag, &QCheckBox::toggled, this, &TOptionWin::AutoFlagClick);
    // Run once by hand so the enabled states match the box's initial state before any toggle.
    AutoFlagClick();
    // The target matters only while levelling is on.
    connect(LoudnessNormFlag, &QCheckBox::toggled, LoudnessTargetBox, &QWidget::setEnabled);
    LoudnessTargetBox->setEnabled(false);
}

void TOptionWin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void TOptionWin::AutoFlagClick() {
    const bool enabled = !AutoFlag->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, Label6, Label7, Label8, MovShowX,
                                                      MovShowY, MovSizeX, MovSizeY})
        w->setEnabled(enabled);
    // Shrinking is a way of placing automatically.
    ShrinkLargeFlag->setEnabled(!enabled);
}

void TOptionWin::FillFromSettings() {
    const TPlayerSettings& s = PlayerSettings;
    WinShowX->setText(QString::number(s.WinShowX));
    WinShowY->setText(QString::number(s.WinShowY));
    WinSizeX->setText(QString::number(s.WinSizeX));
    WinSizeY->setText(QString::number(s.WinSizeY));
    MovShowX->setText(QString::number(s.MovieShowX));
    MovShowY->setText(QString::number(s.MovieShowY));
    MovSizeX->setText(QString::number(s.MovieSizeX));
    MovSizeY->setText(QString::number(s.MovieSizeY));
    AutoFlag->setChecked(s.MovieAuto);
    KeyWaitFlag->setChecked(s.KeyWait);
    AfterKeyFlag->setChecked(s.AfterKey);
    DirectDrawUse->setChecked(s.DirectDrawUse);
    Play32bits->setChecked(s.Play32);
    ShrinkLargeFlag->setChecked(s.ShrinkLarge);
    LoudnessNormFlag->setChecked(s.LoudnessNorm);
    // Set here too: setChecked emits toggled only on a change, so a box that is already checked
    // would leave the target box disabled.
    LoudnessTargetBox->setEnabled(s.LoudnessNorm);
    // A target stored by hand that the list does not offer is shown, and kept, as it is.
    int at = LoudnessTargetBox->findData(s.LoudnessTarget);
    // For example, a stored -18 that is not among the items is appended as "-18 LUFS" and
    // selected; the dialog is reused, so that item stays for later openings.
    if (at < 0) {
        LoudnessTargetBox->addItem(targetText(s.LoudnessTarget, QString()), s.LoudnessTarget);
        at = LoudnessTargetBox->count() - 1;
    }
    LoudnessTargetBox->setCurrentIndex(at);
}

bool TOptionWin::CutOversizedMovie() {
    const MovieSizeCheck check =
        CheckMovieSize(numberOr(WinSizeX, 0), numberOr(WinSizeY, 0), numberOr(MovShowX, 0),
                       numberOr(MovShowY, 0), numberOr(MovSizeX, 0), numberOr(MovSizeY, 0));
    // Only a cut value is written back, so the next pass of the dialog shows the cut size.
    if (check.sizeX)
        MovSizeX->setText(QString::number(*check.sizeX));
    if (check.sizeY)
        MovSizeY->setText(QString::number(*check.sizeY));
    return check.overflow();
}

void TOptionWin::TakeSettings() {
    TPlayerSettings& s = PlayerSettings;
    s.WinShowX = numberOr(WinShowX, 0);
    s.WinShowY = numberOr(WinShowY, 0);
    // Sizes default to 640×480 and positions to 0 whenever NumberOr falls back to its default.
    s.WinSizeX = numberOr(WinSizeX, 640);
    s.WinSizeY = numberOr(WinSizeY, 480);
    s.MovieShowX = numberOr(MovShowX, 0);
    s.MovieShowY = numberOr(MovShowY, 0);
    s.MovieSizeX = numberOr(MovSizeX, 640);
    s.MovieSizeY = numberOr(MovSizeY, 480);
    s.MovieAuto = AutoFlag->isChecked();
    s.KeyWait = KeyWaitFlag->isChecked();
    s.AfterKey = AfterKeyFlag->isChecked();
    s.DirectDrawUse = DirectDrawUse->isChecked();
    s.Play32 = Play32bits->isChecked();
    s.ShrinkLarge = ShrinkLargeFlag->isChecked();
    s.LoudnessNorm = LoudnessNormFlag->isChecked();
    // The selected item's data is the level in LUFS, including an item that FillFromSettings
    // appended.
    s.LoudnessTarget = LoudnessTargetBox->currentData().toInt();
}

void TOptionWin::Execute() {
    FillFromSettings();
    for (;;) {
        OK->setFocus();
        // Any ending but OK returns before TakeSettings, so PlayerSettings and the stored settings
        // stay as they were.
        if (exec() != QDialog::Accepted)
            return;
        // The cut runs first on every pass, AutoFlag or not, so an automatic placement is stored
        // already cut; without AutoFlag, an overflow shows the message and reopens the dialog with
        // the cut fields.
        if (!CutOversizedMovie() || AutoFlag->isChecked())
            break;
        ShowMessage(QStringLiteral("Movie領域がWindowからはみでています。"));
    }
    TakeSettings();
    SaveOptionSettings();
}
