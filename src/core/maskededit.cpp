#include "core/maskededit.h"

#include "core/numbertext.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <stdexcept>

namespace {

// Rewrites typed and committed text before the field takes it: a mask refuses a full-width sign
// outright and would keep a full-width digit as it is.
class AsciiDigitFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::InputMethod) {
            auto* input = static_cast<QInputMethodEvent*>(event);
            const QString ascii = AsciiDigits(input->commitString());
            if (ascii != input->commitString())
                input->setCommitString(ascii, input->replacementStart(),
                                       input->replacementLength());
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString ascii = AsciiDigits(key->text());
            if (ascii != key->text()) {
                QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), ascii,
                                   key->isAutoRepeat(), key->count());
                QCoreApplication::sendEvent(watched, &replaced);
                return true;
            }
        }
        return false;
    }
};

} // namespace

void TakeDigitsAsAscii(QLineEdit* edit) {
    edit->installEventFilter(new AsciiDigitFilter(edit));
    // Pasted text arrives without a key: mend it in place, keeping the caret and the undo steps.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] {
        const QString shown = edit->displayText();
        const QString ascii = AsciiDigits(shown);
        if (ascii == shown)
            return;
        const int cursor = edit->cursorPosition();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown[i] != ascii[i]) {
                edit->setSelection(static_cast<int>(i), 1);
                edit->insert(QString(ascii[i]));
            }
        }
        edit->setCursorPosition(cursor);
    });
}

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {
    TakeDigitsAsAscii(this);
}

void TMaskEdit::setEditMask(const QString& mask) {
    const QStringList sections = mask.split(QLatin1Char(';'));
    const QString& positions = sections.constFirst();
    const bool understood =
        sections.size() == 3 && !positions.isEmpty() &&
        std::all_of(positions.begin(), positions.end(), [](QChar c) { return c == u'#'; }) &&
        (sections[1] == QLatin1String("0") || sections[1] == QLatin1String("1")) &&
        sections[2] == QLatin1String(" ");
    if (!understood)
        throw std::invalid_argument("unsupported edit mask: " + mask.toStdString());
    editMask_ = mask;
    // Qt's '#' is the same optional digit-or-sign position; the part after ';' is Qt's blank.
    setInputMask(positions + QStringLiteral("; "));
}

QString TMaskEdit::fieldText() const {
    QString text = displayText();
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

void TMaskEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A masked QLineEdit keeps its caret wherever it was, often after the last position where
    // nothing more can be typed; selecting everything lets typing replace the old value.
    const bool first = !focusedSinceShown_;
    focusedSinceShown_ = true;
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
        break;
    case Qt::ActiveWindowFocusReason:
        // Coming back to the window keeps the caret the user left; opening it selects.
        if (first)
            selectAll();
        break;
    default:
        selectAll();
        break;
    }
}

void TMaskEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    const int end = static_cast<int>(fieldText().size());
    if (event->button() == Qt::LeftButton && !hasSelectedText() && cursorPosition() > end)
        setCursorPosition(end);
}

void TMaskEdit::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    if (!event->spontaneous())
        focusedSinceShown_ = false;
}
