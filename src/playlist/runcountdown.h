#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class MediaDevice;
class PlaylistRun;
class ShowState;

// While a playlist run goes on: how long the row on air still runs and how long the whole run still
// takes, as one line of text (see CountdownText) that changes as the seconds go; empty while no run
// goes on. Read from the player's position, the blank's timer and the rows still to come, as they
// stand after every edit of the list.
class RunCountdown : public QObject {
    Q_OBJECT
public:
    RunCountdown(ShowState& show, PlaylistRun& run, const MediaDevice& player,
                 QObject* parent = nullptr);

    QString text() const { return text_; }

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    void update();
    qint64 rowLeftMs() const;

    ShowState& show_;
    PlaylistRun& run_;
    const MediaDevice& player_;
    // Reads the times several times a second, so the shown second turns close to when it does.
    QTimer tick_;
    QString text_;
};
