#include "core/filedialogs.h"

#include "platform/localpath.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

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

// The folder of the last file chosen in a file dialog; empty before the first.
QString& lastFolder() {
    static QString folder;
    return folder;
}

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

// Icons and types from the names alone. Qt's own provider reads the start of every file it lists
// to find its type, on the interface thread too: a folder with a file that never answers (a
// device, /proc/kmsg, a share gone away) froze the dialog and the program with it.
class NameOnlyIcons : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir())
            return QFileIconProvider::type(info);
        return QMimeDatabase()
            .mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension)
            .comment();
    }
};

// Shared by every dialog, which keeps a pointer to it.
NameOnlyIcons& nameOnlyIcons() {
    static NameOnlyIcons icons;
    return icons;
}

// What every dialog of the program has.
void setUpDialog(QFileDialog* dialog) {
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(&nameOnlyIcons());
    // Each filter reads as its name alone: a name that shows its patterns already shows them once.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

QFileDialog* CreateOpenDialog(QWidget* parent, const QString& filter) {
    auto* dialog = new OpenFileDialog(parent);
    setUpDialog(dialog);
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(QtNameFilters(filter));
    return dialog;
}

QFileDialog* CreateSaveDialog(QWidget* parent, const QString& filter,
                              const QString& defaultSuffix) {
    auto* dialog = new QFileDialog(parent);
    setUpDialog(dialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(QtNameFilters(filter));
    dialog->setDefaultSuffix(defaultSuffix);
    return dialog;
}

QFileDialog* LazyFileDialog::get() {
    if (!dialog_) {
        dialog_ = make_();
        dialog_->setObjectName(objectName_);
    }
    return dialog_;
}

QString FileDialogFolder() {
    const QString& folder = lastFolder();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QString RunOpenDialog(QFileDialog& dialog) {
    dialog.setDirectory(FileDialogFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFolder() = QFileInfo(chosen).absolutePath();
    // Only a file to open is looked for under a name Qt could not show; a save asks before it
    // replaces a file, and it could not ask for one it did not see.
    return dialog.acceptMode() == QFileDialog::AcceptOpen ? RecoverLocalPath(chosen) : chosen;
}
