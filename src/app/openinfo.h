#pragma once

#include "ui_openinfo.h"

#include <QWidget>

// The notice "ムービーオープン中" shown over the playlist window while it opens a movie file.
// It has no close box, stays on top and does not take the focus from the playlist window.
class TOpenInfo : public QWidget, public Ui::TOpenInfo {
    Q_OBJECT
public:
    // Shown over the playlist window, when there is one.
    explicit TOpenInfo(const QWidget* playlistWindow = nullptr, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    const QWidget* playlistWindow_;
};
