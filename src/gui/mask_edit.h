#pragma once

#include <QLineEdit>

namespace korvan::gui {

// A date field with the mask DD-MM-YYYY: digits only in the digit positions,
// fixed dashes, "_" shown for an empty position. Its text is always the ten
// characters shown, with a blank for every empty position.
class TMaskEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    // "01-01-1995", "  -  -    ", "12-  -    " ...
    QString Text() const;
    void SetText(const QString& text);

    // A day or month typed with one digit ("1_-1_-2007") gets its leading 0
    // ("01-01-2007"), so that the date reads as shown; done on leaving the
    // field, and by the window on Enter.
    void Complete();

    // A date in one of the common written forms (2007-01-31, 31.01.2007,
    // 31/01/2007, 31-1-2007) as the field's DD-MM-YYYY; empty for anything else.
    static QString NormalisedDate(const QString& pasted);

public slots:
    // The clipboard's date, normalised; anything else leaves the field as it
    // was, with a beep.
    void PasteDate();

signals:
    // A refused key; the field also beeps.
    void beeped();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static bool IsKeyboardReason(Qt::FocusReason reason);
    static bool IsSeparator(const QString& typed);
    static bool IsRefused(const QString& typed);
    static bool IsDashPosition(int position);
    void Beep();
    void JumpPastDash();

    QString textAtFocus_;
    bool dashJustPassed_ = false; // by the field itself, after a day's or month's second digit
};

} // namespace korvan::gui
