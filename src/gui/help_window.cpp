#include "help_window.h"

#include "application.h"
#include "glyphs.h"
#include "jpeg_picture.h"
#include "ui_help_window.h"

#include <QFile>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace korvan::gui {

namespace {

// Set here rather than in the layout file, whose compiler drops the CRs.
const QString kHelpText =
    QStringLiteral("Abo określić nazwę zbioru danych faktur w programie KORVAN należy:\r\n"
                   "1) uruchomić program KORVAN (wybrać firmę, operatora)\r\n"
                   "2) przejść do menu SPRZEDAŻ -> FAKTURY VAT -> KONFIGURACJA\r\n"
                   "3) nazwa zbioru kryje się pod etykietą \"Nazwa zbioru danych\" (w tym wypadku "
                   "FAKT2007.REK)");

} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm2>()) {
    InitResources();
    ui_->setupUi(this);
    setWindowIcon(ProgramIcon());
    ui_->btn_1->setIcon(CheckGlyph());
    setWindowModality(Qt::ApplicationModal);
    // An ordinary window that can be resized, minimised and maximised. Of the
    // dialog kind all the same, since only then does the window system learn
    // that it belongs to the main window (its transient parent, set on showing).
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(DesignFont(kDesignFontPixels));
    ui_->lbl_1->setText(kHelpText);
    ui_->lbl_1->setFont(DesignFont(kLargeDesignFontPixels));
    ui_->lbl_1->adjustSize();
    connect(ui_->btn_1, &QPushButton::clicked, this, [this] { done(kResultOk); });
    // A picture that cannot be decoded is reported; the window still opens.
    Guarded([this] { LoadPicture(); });
}

TForm2::~TForm2() = default;

void TForm2::LoadPicture() {
    QFile resource(QStringLiteral(":/help.jpg"));
    if (!resource.open(QIODevice::ReadOnly)) {
        throw EJpegError("The help picture is missing");
    }
    picture_ = DecodeJpeg(resource.readAll());
    ui_->img_1->setPixmap(QPixmap::fromImage(picture_));
    ui_->img_1->resize(picture_.size());
}

int TForm2::ShowModal() {
    ui_->btn_1->setFocus(Qt::OtherFocusReason);
    return exec();
}

// Fitted and centred once; afterwards it keeps its place and size.
void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        FitToScreen();
        CentreOnScreen(*this);
    }
}

// On a small screen at a high scale (1366 x 768 at 200 % leaves 683 x 384)
// the designed window would put its OK button below the screen's edge. Only
// the picture can give: it is scaled down until the whole window, frame
// included, fits, and the button moves up with the picture's bottom.
void TForm2::FitToScreen() {
    const QSize available = screen()->availableGeometry().size();
    const QSize frame = FrameSize();
    const QSize excess(std::max(0, frame.width() - available.width()),
                       std::max(0, frame.height() - available.height()));
    if (excess.isNull() || picture_.isNull()) {
        return;
    }
    const QSize designed = picture_.size();
    const QSize room = designed - excess;
    if (room.width() <= 0 || room.height() <= 0) {
        return;
    }
    const QSize fitted = designed.scaled(room, Qt::KeepAspectRatio);
    const qreal ratio = devicePixelRatio();
    QPixmap shown = QPixmap::fromImage(
        picture_.scaled(fitted * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    shown.setDevicePixelRatio(ratio);
    ui_->img_1->setPixmap(shown);
    ui_->img_1->resize(fitted);
    // The window loses only what the screen lacks, so the text above keeps
    // its width; the button stays at the picture's bottom right.
    const int shorter = designed.height() - fitted.height();
    ui_->btn_1->move(ui_->btn_1->pos() - QPoint(excess.width(), shorter));
    resize(size() - QSize(excess.width(), shorter));
}

// Before a window manager has framed the window its frame is not known yet:
// room for a caption bar and borders is assumed then.
QSize TForm2::FrameSize() const {
    const QWindow* handle = windowHandle();
    if (handle != nullptr && !handle->frameMargins().isNull()) {
        return frameGeometry().size();
    }
    constexpr int kAssumedBorder = 4;
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    return size() + QSize(2 * kAssumedBorder, caption + 2 * kAssumedBorder);
}

// The close box, the system menu and Alt+F4 end up here.
void TForm2::reject() {
    done(kResultClosed);
}

// No cancel button: Escape closes nothing.
void TForm2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace korvan::gui
