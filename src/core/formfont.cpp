#include "core/formfont.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <algorithm>

void RegisterFormFontSubstitutes() {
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
    // Half the width is as far as a text stays readable.
    for (int stretch = font.stretch() > 0 ? font.stretch() - 1 : 99; stretch >= 50; --stretch) {
        font.setStretch(stretch);
        if (fits(font))
            break;
    }
    widget->setFont(font);
}

void NarrowLabelsToFit(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->wordWrap() || label->text().isEmpty() || label->text().contains(u'\n'))
            continue;
        const int room = label->contentsRect().width() - 2 * label->margin();
        NarrowToFit(label, {{label->text(), room}});
    }
}
