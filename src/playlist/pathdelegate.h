#pragma once

#include <QStyledItemDelegate>

// Draws a column of file names so that rows of one folder stay apart when the column is narrow:
// the folder is elided and the file's own name kept whole. The item keeps the whole path (for the
// tooltip, the run and the saved list); only what is drawn is shortened.
class PathDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The text drawn for the index in the option's rectangle.
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    // The option as painted, its text elided to its rectangle.
    QStyleOptionViewItem painted(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const;
};
