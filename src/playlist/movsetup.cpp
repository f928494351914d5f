/*
 * Carries a movie row's placement and volumes between the row's sub-items and the dialog's fields.
 * FillFrom copies the stage size and the row's texts into the fields, and TakeInto writes the
 * edited fields back into the row; the dialog keeps nothing between the two calls but its fields.
 */
#include "playlist/movsetup.h"

#include "core/centreonscreen.h"
#include "core/formfont.h"
#include "core/maskededit.h"
#include "playlist/itemdialog.h"

namespace {

// The volumes are stored as "80%"; the last character is dropped, whatever it is, so "80%" shows
// as 80 and an empty text stays empty.
QString withoutLastCharacter(QString text) {
    text.chop(1);
    return text;
}

// Rebuilds a shown pair column from the two hidden fields, each read by its leading number:
// "640px" and " 480" give "640,480", and a field with no digits gives 0.
QString pairText(const QString& a, const QString& b) {
    return QString::number(NumberFromText(a)) + QLatin1Char(',') +
           QString::number(NumberFromText(b));
}

} // namespace

TMovSetup::TMovSetup(QWidget* parent) : QDialog(parent, ItemDialogFlags) {
    setupUi(this);
    SetUpItemDialog(this, QSize(304, 159), OK, Cancel);
    TakeDigitsAsAscii(WaveVol);
    // The "%" after the master volume ends where "WaveVolume" begins: narrowed to leave a gap.
    NarrowToFit(Label10, {{Label10->text(), Label11->x() - Label10->x() - 3}});
}

void TMovSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void TMovSetup::FillFrom(const PlaylistItem& item, const TPlayerSettings& settings) {
    const QStringList& sub = item.subItems;
    WinSizeX->setText(QString::number(settings.WinSizeX));
    WinSizeY->setText(QString::number(settings.WinSizeY));
    MovSizeX->setText(sub.value(SubMovSizeX));
    MovSizeY->setText(sub.value(SubMovSizeY));
    ShowSizeX->setText(sub.value(SubShowSizeX));
    ShowSizeY->setText(sub.value(SubShowSizeY));
    ShowPosX->setText(sub.value(SubShowPosX));
    ShowPosY->setText(sub.value(SubShowPosY));
    MasterVol->setText(withoutLastCharacter(sub.value(SubMasterVol)));
    WaveVol->setText(withoutLastCharacter(sub.value(SubWaveVol)));
}

void TMovSetup::TakeInto(PlaylistItem& item) const {
    QStringList& sub = item.subItems;
    // A row with too few sub-items is padded with empty texts up to SubShowPosY, so the indexed
    // writes below stay in range.
    while (sub.size() <= SubShowPosY)
        sub.append(QString());
    sub[SubShowSizeX] = ShowSizeX->fieldText();
    sub[SubShowSizeY] = ShowSizeY->fieldText();
    sub[SubShowPosX] = ShowPosX->fieldText();
    sub[SubShowPosY] = ShowPosY->fieldText();
    sub[SubShowSize] = pairText(sub[SubShowSizeX], sub[SubShowSizeY]);
    sub[SubShowPos] = pairText(sub[SubShowPosX], sub[SubShowPosY]);
    sub[SubMasterVol] = MasterVol->fieldText() + QLatin1Char('%');
    sub[SubWaveVol] = WaveVol->text() + QLatin1Char('%');
}
