/*
 * Sets up the interface font: its family is mapped to installed substitutes and applied at pixel
 * sizes, and a widget's stretch is narrowed by search until given texts fit their widths, which
 * NarrowLabelsToFit does for each plain single-line label.
 */
#include "core/formfont.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <algorithm>

void RegisterFormFontSubstitutes() {
    // Qt tries these in the order listed when the named family is not installed.
    QFont::insertSubstitutions(QString::fromUtf8(FormFontFamily),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")});
}

void ApplyFormFont(QWidget* widget, int pixelSize, bool bold) {
    QFont font(QString::fromUtf8(FormFontFamily));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    widget->setFont(font);
}

void NarrowToFit(QWidget* widget, const QList<TextRoom>& texts) {
    QFont font = widget->font();
    const auto fits = [&texts](const QFont& f) {
        const QFontMetrics metrics(f);
        return std::all_of(texts.begin(), texts.end(), [&metrics](const TextRoom& t) {
            return metrics.horizontalAdvance(t.text) <= t.room;
        });
    };
    if (fits(font))
        return;
    // The widest stretch that fits, found by halving: each stretch tried loads a font of its own.
    // Half the width is as far as a text stays readable, fitting or not.
    int widest = 50;
    int low = widest + 1;
    // With stretch 100 the search spans 51 to 99: 75 is tried first; if it fits, 76 to 99 follow,
    // else 51 to 74; widest stays 50 when none fits.
    int high = font.stretch() > 0 ? font.stretch() - 1 : 99;
    while (low <= high) {
        const int middle = (low + high) / 2;
        font.setStretch(middle);
        if (fits(font)) {
            widest = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    font.setStretch(widest);
    widget->setFont(font);
}

void NarrowLabelsToFit(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // Wrapped or multi-line labels are skipped, since one width for the whole text does not
        // describe them.
        if (label->wordWrap() || label->text().isEmpty() || label->text().contains(u'\n'))
            continue;
        // The margin is taken off both sides of the contents width.
        const int room = label->contentsRect().width() - 2 * label->margin();
        NarrowToFit(label, {{label->text(), room}});
    }
}
