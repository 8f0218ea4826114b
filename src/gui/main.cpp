// korvan2csv: the windowed export of KORVAN invoices to CSV.

#include "application.h"
#include "main_window.h"

#include <QScreen>
#include <QStyle>

namespace {

// Centred, never with its top-left corner off the screen.
QPoint CentredPosition(const QWidget& window) {
    const QRect screen = window.screen()->availableGeometry();
    const QRect centred =
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.frameSize(), screen);
    return {std::max(centred.left(), screen.left()), std::max(centred.top(), screen.top())};
}

} // namespace

int main(int /*argc*/, char** argv) {
    // The program takes no command line, and Qt must not read one either.
    int qtArgc = 1;
    korvan::gui::TApplication app(qtArgc, argv);

    korvan::gui::TForm1 form1;
    form1.move(CentredPosition(form1));
    form1.show();
    return QApplication::exec();
}
