#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TForm1;
}

namespace korvan::gui {

class TFilenameEdit;
class TForm2;
class TMaskEdit;

// The main window: the four inputs of an export and the export button.
class TForm1 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Shown by "pomoc"; the program creates it at start-up.
    void SetHelpWindow(TForm2* helpWindow) { helpWindow_ = helpWindow; }

    // The output file offered at start.
    static QString DefaultOutputFile();

public slots:
    void btn_1Click();
    void btn_2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    TMaskEdit& FieldAtFaultInRange() const;
    void ApplyDesignFonts();
    void RunExport();

    std::unique_ptr<Ui::TForm1> ui_;
    TForm2* helpWindow_ = nullptr;
    bool shown_ = false;
};

} // namespace korvan::gui
