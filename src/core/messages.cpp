#include "core/messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// The widest a line of a box's text is shown, as Qt's boxes wrap theirs: half the screen, at most
// 500 pixels. A name has no place to wrap and would otherwise widen the box beyond the screen.
int LineWidthOf(const QWidget& box) {
    const QScreen* screen = box.screen();
    return std::min(500, screen ? screen->availableGeometry().width() / 2 : 500);
}

// Whether the box can wrap the line within the width: no piece between two places where a line
// may break is wider.
bool Wraps(const QString& line, const QFontMetrics& metrics, int width) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
    qsizetype start = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        if (metrics.horizontalAdvance(line.mid(start, at - start)) > width)
            return false;
        start = at;
    }
    return true;
}

// A line too wide for the box. A sentence the box can wrap stays whole; one naming a file is
// shortened in the middle: the folder gives way from its end, so the start of the path and the
// whole file name (with the rest of the line) stay; only a file name too wide by itself loses its
// own middle, as does a line with nowhere to wrap.
QString FittedLine(const QString& line, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    const qsizetype slash = line.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 && Wraps(line, metrics, width))
        return line;
    if (slash > 0) {
        const QString name = line.sliced(slash);
        const int room = width - metrics.horizontalAdvance(name);
        if (room >= width / 4)
            return metrics.elidedText(line.first(slash), Qt::ElideRight, room) + name;
    }
    return metrics.elidedText(line, Qt::ElideMiddle, width);
}

QString FittedText(const QString& text, const QWidget& box) {
    const int width = LineWidthOf(box);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = FittedLine(line, box.fontMetrics(), width);
    return lines.join(QLatin1Char('\n'));
}

void prepare(QMessageBox& box, const QString& text, QMessageBox::StandardButton defaultButton) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Texts carry names of files, which are never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(FittedText(text, box));
    box.setDefaultButton(defaultButton);
}

int runBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, caption, QString(), buttons, QApplication::activeWindow());
    prepare(box, text, defaultButton);
    return box.exec();
}

} // namespace

namespace {

// The plain message box standing now, its text, and how many messages came while it stood.
struct StandingMessage {
    QPointer<QMessageBox> box;
    QString text;
    int more = 0;
};
StandingMessage standing;

} // namespace

// A message that comes while another stands (a run of files that cannot be opened, one after
// another) is counted in that box, not shown in a box of its own inside its loop: boxes never pile
// up, and the operator closes one.
void ShowMessage(const QString& text) {
    if (standing.box) {
        ++standing.more;
        standing.box->setText(FittedText(standing.text, *standing.box) +
                              QStringLiteral("\n\nほか %1 件").arg(standing.more));
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle, QString(), QMessageBox::Ok,
                    QApplication::activeWindow());
    prepare(box, text, QMessageBox::Ok);
    standing = {&box, text, 0};
    box.exec();
    standing = {};
}

void ShowFailure(const QString& text) {
    runBox(QMessageBox::Critical, ApplicationTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowStopMessage(const QString& caption, const QString& text) {
    runBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskYesNo(const QString& caption, const QString& text) {
    return runBox(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::No) == QMessageBox::Yes;
}
