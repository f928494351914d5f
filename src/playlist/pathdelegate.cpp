#include "playlist/pathdelegate.h"

#include "core/elidefolder.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

QStyleOptionViewItem PathDelegate::painted(const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    const QWidget* widget = shown.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The room the style gives the text: asked with a text wider than the cell, since the style
    // fits its rectangle to a shorter text. The text is drawn inside a margin at each side.
    QStyleOptionViewItem wide = shown;
    wide.text = QString(shown.rect.width(), QLatin1Char('M'));
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int width =
        style->subElementRect(QStyle::SE_ItemViewItemText, &wide, widget).width() - 2 * margin;
    shown.text = ElideFolder(shown.text, shown.fontMetrics, width);
    return shown;
}

void PathDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const QStyleOptionViewItem shown = painted(option, index);
    const QWidget* widget = shown.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &shown, painter, widget);
}

QString PathDelegate::shownText(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    return painted(option, index).text;
}
