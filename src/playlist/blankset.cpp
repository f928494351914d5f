/*
 * The blank dialog at a fixed size, centred each time it is shown; AskSeconds runs it modally
 * until a typed duration passes IsBlankSecondsAllowed or it is cancelled.
 */
#include "playlist/blankset.h"

#include "core/centreonscreen.h"
#include "core/messages.h"
#include "playlist/itemdialog.h"
#include "playlist/playlistrules.h"

TBlankSet::TBlankSet(QWidget* parent) : QDialog(parent, ItemDialogFlags) {
    setupUi(this);
    SetUpItemDialog(this, QSize(169, 62), OK, Cancel);
}

void TBlankSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

std::optional<int32_t> TBlankSet::AskSeconds(int32_t oldSeconds) {
    blanktime->setText(QString::number(oldSeconds));
    for (;;) {
        blanktime->setFocus();
        if (exec() != QDialog::Accepted)
            return std::nullopt;
        // The field is set only before the loop, so after the refusal message the dialog reopens
        // with what was typed.
        const int32_t seconds = WholeIntegerFromText(blanktime->text());
        if (IsBlankSecondsAllowed(seconds))
            return static_cast<int32_t>(seconds);
        ShowMessage(QStringLiteral("時間設定が異常です。"));
    }
}
