#pragma once

#include <QDialog>
#include <QImage>

#include <memory>

namespace Ui {
class TForm2;
}

namespace korvan::gui {

// The help window: where KORVAN shows the name of its data file.
class TForm2 final : public QDialog {
    Q_OBJECT
public:
    // What exec() returns: OK, or closed any other way.
    static constexpr int kResultOk = 1;
    static constexpr int kResultClosed = 2;

    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Shows the window modally and returns its result. The first time it is
    // centred on the screen, later where and as large as it was closed.
    int ShowModal();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadPicture();
    void FitToScreen();
    QSize FrameSize() const;

    std::unique_ptr<Ui::TForm2> ui_;
    QImage picture_;
    bool placed_ = false;
};

} // namespace korvan::gui
