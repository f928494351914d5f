#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

// Turns a filter written "Name|*.AVI;*.MOV|All|*.*" into Qt's "Name (*.AVI *.MOV)" entries;
// "*.*" means every file, also one without an extension.
QStringList QtNameFilters(const QString& filter);

// A file-open dialog of Qt's own kind (its matching ignores case) for one existing file.
QFileDialog* CreateOpenDialog(QWidget* parent, const QString& filter);
// A file-save dialog of Qt's own kind: a name typed without an extension gets defaultSuffix, and
// choosing an existing file asks before overwriting it.
QFileDialog* CreateSaveDialog(QWidget* parent, const QString& filter, const QString& defaultSuffix);
// A file dialog made when it is first wanted, then kept, so it remembers its folder between uses;
// a window whose dialog is never opened never pays for building one.
class LazyFileDialog {
public:
    // The dialog gets objectName when made.
    LazyFileDialog(QString objectName, std::function<QFileDialog*()> make)
        : objectName_(std::move(objectName)), make_(std::move(make)) {}
    QFileDialog* get();
    QFileDialog* operator->() { return get(); }
    QFileDialog& operator*() { return *get(); }

private:
    QString objectName_;
    std::function<QFileDialog*()> make_;
    // Owned by its parent window, which may be gone first.
    QPointer<QFileDialog> dialog_;
};

// Runs an open or save dialog; the chosen path, or empty when cancelled. Every dialog opens in the
// folder of the last file chosen in any of them while the program runs, else in the home folder
// (never in the process's working folder).
QString RunOpenDialog(QFileDialog& dialog);
// The folder the next dialog opens in.
QString FileDialogFolder();
