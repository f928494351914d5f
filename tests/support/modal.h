#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

// Answers modal dialogs and message boxes that a call under test opens: once the nested loop of
// the modal widget runs, the action is given the active modal widget. Actions queue up and are
// used one per modal widget, in order.
void OnNextModal(std::function<void(QWidget*)> action);
// Presses the button with that text on the next modal widget, recording the widget's texts.
void PressOnNextModal(const QString& buttonText, QStringList* seenTexts = nullptr);
// Stops looking for modal widgets until the next action is queued, when none waits: a test may
// then measure how idle the program is.
void PauseModalPoller();
// Modal actions not used yet (a test expecting a dialog that never came fails on this).
int PendingModalActions();
// Drops unused actions.
void ClearModalActions();
// All the label texts of a widget, in child order (for checking what a box said).
QStringList WidgetTexts(QWidget* widget);
// Clicks the push button with that text inside the widget; false when there is none.
bool ClickButton(QWidget* widget, const QString& text);

// While it lives, every modal widget that comes is recorded (its texts, joined) and closed once it
// has stood readMs, as by an operator who reads it: for a show in which a box may come at any time.
class ClosesEveryBox {
public:
    explicit ClosesEveryBox(int readMs = 0);
    QStringList texts() const { return texts_; }

private:
    QTimer timer_;
    QPointer<QWidget> current_;
    QElapsedTimer standing_;
    int readMs_;
    QStringList texts_;
};
