/*
 * Gives a list item dialog the form font at 12 and a fixed size, narrows its labels only once that
 * size is set, and wires OK to accept and Cancel to reject.
 */
#include "playlist/itemdialog.h"

#include "core/formfont.h"

#include <QAbstractButton>
#include <QDialog>

void SetUpItemDialog(QDialog* dialog, QSize clientSize, QAbstractButton* ok,
                     QAbstractButton* cancel) {
    ApplyFormFont(dialog, 12);
    dialog->setFixedSize(clientSize);
    NarrowLabelsToFit(dialog);
    QObject::connect(ok, &QAbstractButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
}
