#pragma once

#include <QLineEdit>
#include <QString>

// Makes a number field take every decimal digit as the ASCII one (see AsciiDigits), whether
// typed, committed by an input method or pasted, so full-width digits typed with the Japanese
// input method on are the number they show.
void TakeDigitsAsAscii(QLineEdit* edit);

// The forms' masked number field. Its mask is written as in the form descriptions: "####;0; " is
// four optional positions, each a digit, + or -; literals are not kept (there are none); an empty
// position shows as a space. The field overwrites position by position and gives back what was
// typed with only the trailing blanks removed, so "6 4" stays "6 4" (QLineEdit::text() would drop
// the inner blank and read "64"). Entered from the keyboard or first focused after its window
// shows, it selects its whole text, so typing replaces the value; clicked, it puts the caret where
// clicked, but never past the typed text, where typing would only fill blanks after it or be lost
// at the last position. Digits of any script are taken as ASCII digits (TakeDigitsAsAscii).
//
// Only masks made of '#' positions with a space as the blank are understood; any other mask is
// refused with std::invalid_argument.
class TMaskEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ EditMask WRITE setEditMask)
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    QString EditMask() const { return editMask_; }
    void setEditMask(const QString& mask);

    // The text the field gives back: the typed characters, trailing blanks removed.
    QString fieldText() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString editMask_;
    // Whether the field had the focus since its window last showed.
    bool focusedSinceShown_ = false;
};
