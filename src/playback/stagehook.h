#pragma once

#include <QObject>
#include <functional>

class QWidget;

// The application-wide filter of the stage: it hides the cursor over the stage and shows it over
// every other window of the program, and turns each physical left press on the stage or its movie
// area into one start/stop input. It never consumes an event.
class StageMessageHook : public QObject {
    Q_OBJECT
public:
    StageMessageHook(QWidget& stage, QWidget& movieArea, std::function<void()> startStop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isStage(QObject* object) const;
    QWidget& stage_;
    QWidget& movieArea_;
    std::function<void()> startStop_;
};
