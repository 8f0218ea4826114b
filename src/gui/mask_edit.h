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

signals:
    // A refused key; the field also beeps.
    void beeped();

protected:
    void focusInEvent(QFocusEvent* event) override;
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
