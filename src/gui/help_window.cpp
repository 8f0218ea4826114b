#include "help_window.h"

#include "application.h"
#include "jpeg_picture.h"
#include "ui_help_window.h"

#include <QFile>
#include <QKeyEvent>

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
    const QImage picture = DecodeJpeg(resource.readAll());
    ui_->img_1->setPixmap(QPixmap::fromImage(picture));
    ui_->img_1->resize(picture.size());
}

int TForm2::ShowModal() {
    ui_->btn_1->setFocus(Qt::OtherFocusReason);
    return exec();
}

// Centred once, when its frame is known; afterwards it keeps its place.
void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        CentreOnScreen(*this);
    }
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
