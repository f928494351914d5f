/*
 * Finds the installed manual's start page and shows it in a text browser window. FindManual picks
 * the page's language from the locale and looks in two folders near the program; showContents
 * loads the page it finds or returns false.
 */
#include "app/helpwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

QString FindManual() {
    // Japanese for Japanese users and where no language is asked for (the C locale), as the
    // interface is; English for every other language.
    const QLocale::Language asked = QLocale().language();
    const QString language = asked == QLocale::Japanese || asked == QLocale::C
                                 ? QStringLiteral("ja")
                                 : QStringLiteral("en");
    const QString appDir = QCoreApplication::applicationDirPath();
    // The installed layout comes first, then a manual folder beside the binary. The first folder
    // that holds the page wins, and its path is made canonical.
    const QStringList folders = {
        appDir + QStringLiteral("/../share/doc/kestrune/manual"),
        appDir + QStringLiteral("/manual"),
    };
    for (const QString& folder : folders) {
        const QString page = folder + QStringLiteral("/index.%1.html").arg(language);
        if (QFileInfo(page).isFile())
            return QFileInfo(page).canonicalFilePath();
    }
    return {};
}

THelpWindow::THelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Kestrune Help"));
    setOpenExternalLinks(true);
    resize(640, 560);
}

bool THelpWindow::showContents() {
    const QString page = FindManual();
    // No page found: the window stays hidden and the caller decides what to tell the user.
    if (page.isEmpty())
        return false;
    setSource(QUrl::fromLocalFile(page));
    show();
    raise();
    activateWindow();
    return true;
}
