#include "core/filedialogs.h"

#include "platform/localpath.h"

#include <QFileDialog>
#include <QFileInfo>

QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return result;
}

namespace {

// Qt shows a name that is not UTF-8 with U+FFFD in place of its other bytes and then finds no
// file under that name; such a choice is taken when it stands for one file on disk.
class OpenFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && !QFileInfo::exists(files[0]) &&
            IsLocalFile(RecoverLocalPath(files[0]))) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

QFileDialog* CreateOpenDialog(QWidget* parent, const QString& filter) {
    auto* dialog = new OpenFileDialog(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Each filter reads as its name alone: a name that shows its patterns already shows them once.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(QtNameFilters(filter));
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    return dialog;
}

QFileDialog* CreateSaveDialog(QWidget* parent, const QString& filter,
                              const QString& defaultSuffix) {
    auto* dialog = new QFileDialog(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(QtNameFilters(filter));
    dialog->setDefaultSuffix(defaultSuffix);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    return dialog;
}

QFileDialog* LazyFileDialog::get() {
    if (!dialog_) {
        dialog_ = make_();
        dialog_->setObjectName(objectName_);
    }
    return dialog_;
}

QString RunOpenDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    // Only a file to open is looked for under a name Qt could not show; a save asks before it
    // replaces a file, and it could not ask for one it did not see.
    return dialog.acceptMode() == QFileDialog::AcceptOpen ? RecoverLocalPath(chosen) : chosen;
}
