// korvan2csv: the windowed export of KORVAN invoices to CSV.

#include "application.h"
#include "help_window.h"
#include "main_window.h"
#include "platform/console.h"

int main(int /*argc*/, char** argv) {
    // Before Qt opens its connection to the display.
    korvan::os::HoldClosedStandardStreams();
    // The program takes no command line, and Qt must not read one either.
    int qtArgc = 1;
    korvan::gui::TApplication app(qtArgc, argv);

    korvan::gui::TForm1 form1;
    korvan::gui::TForm2 form2;
    form1.SetHelpWindow(&form2);
    form1.show();
    return QApplication::exec();
}
