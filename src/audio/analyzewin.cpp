#include "audio/analyzewin.h"

#include "audio/levelanalysis.h"
#include "core/formfont.h"
#include "core/loudnessrules.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QShowEvent>
#include <algorithm>
#include <vector>

TAnalyzeWin::TAnalyzeWin(QWidget* parent)
    : QWidget(parent, Qt::Window), surface_(300, 202, QImage::Format_RGB32) {
    setupUi(this);
    ApplyFormFont(this, 12);
    surface_.fill(Qt::white);
    present();
    AnalizeList->setSortingEnabled(false);
    // The count keeps its 36 pixels at the right edge; the level takes what the frame and the
    // scroll bar leave, so no count is ever cut off.
    QHeaderView* header = AnalizeList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, 36);
    AnalizeList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // Selection, not the current row: focus alone makes the first row current, which selects
    // nothing and must draw no red bar.
    connect(AnalizeList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // The rows that lose their selection report first, the new ones last.
                for (const QItemSelection* rows : {&deselected, &selected}) {
                    for (const QModelIndex& index : rows->indexes()) {
                        if (index.column() == 0)
                            AnalizeListChange(AnalizeList->itemFromIndex(index));
                    }
                }
            });
}

void TAnalyzeWin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TAnalyzeWin::FormShow() {
    ClearGraph(surface_);
    highlightLevel_ = -1;
    highlightCount_ = -1;
    maxCount_ = 0;
    const QSignalBlocker quiet(AnalizeList);
    AnalizeList->clear();

    std::vector<std::pair<QString, QString>> rows;
    for (int level = 1; level <= 100; ++level) {
        maxCount_ = std::max(maxCount_, LevelHistogram[level]);
        rows.emplace_back(QString::number(level), QString::number(LevelHistogram[level]));
    }
    // Rows of equal count keep the order of their levels.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return AnalizeListCompare(a.second, b.second) < 0;
    });
    for (const auto& [level, count] : rows) {
        auto* item = new QTreeWidgetItem(AnalizeList, {level, count});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }

    if (maxCount_ != 0) {
        for (int level = 1; level <= 100; ++level)
            DrawBar(surface_, level, LevelHistogram[level], maxCount_, Qt::black);
    }
    const QString loudness =
        QStringLiteral("ラウドネス %1　トゥルーピーク %2")
            .arg(LoudnessText(HeardLoudness, false), TruePeakText(HeardLoudness));
    LoudnessLabel->setText(loudness);
    LoudnessLabel->setAccessibleName(loudness);
    present();
}

void TAnalyzeWin::AnalizeListChange(QTreeWidgetItem* item) {
    if (maxCount_ == 0)
        return;
    if (highlightLevel_ != -1)
        DrawBar(surface_, highlightLevel_, highlightCount_, maxCount_, Qt::black);
    highlightLevel_ = item->text(0).toInt();
    highlightCount_ = item->text(1).toInt();
    DrawBar(surface_, highlightLevel_, highlightCount_, maxCount_, Qt::red);
    present();
}

void TAnalyzeWin::present() {
    Image1->setPixmap(QPixmap::fromImage(surface_));
}
