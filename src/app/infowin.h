#pragma once

#include "ui_infowin.h"

#include "platform/loudness.h"

#include <QDialog>
#include <cstdint>
#include <optional>

class LoudnessMeasurer;

// The movie information dialog, filled by the Info command. It has no close box and ignores
// Escape: it is left only with its OK button.
class Tinfo : public QDialog, public Ui::Tinfo {
    Q_OBJECT
public:
    explicit Tinfo(QWidget* parent = nullptr);

    // The form's value label "size" is meant here, not QWidget::size().
    using Ui::Tinfo::size;

    // Shows a movie's full path, its frame size as "width,height" and its length, and its
    // loudness: known at once, else 「測定中」 until it is measured.
    void ShowMovie(const QString& path, int width, int height, int32_t lengthMs);
    // Where the loudness comes from; without it the loudness reads 「-」.
    void attachLoudness(LoudnessMeasurer& measurer);

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLoudness(const std::optional<Loudness>& loudness, bool measuring);

    LoudnessMeasurer* measurer_ = nullptr;
    QString path_;
};
