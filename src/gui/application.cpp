#include "application.h"

#include "error_report.h"

#include <QFileInfo>
#include <QIcon>
#include <QPointer>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void InitGuiResources() {
    Q_INIT_RESOURCE(resources);
}

namespace korvan::gui {

void InitResources() {
    static const bool done = (InitGuiResources(), true);
    (void)done;
}

QString ApplicationTitle(const QString& programFile) {
#ifdef Q_OS_WIN
    const qsizetype folderEnd =
        std::max({programFile.lastIndexOf(u'\\'), programFile.lastIndexOf(u'/'),
                  programFile.lastIndexOf(u':')});
#else
    const qsizetype folderEnd = programFile.lastIndexOf(u'/');
#endif
    QString name = programFile.mid(folderEnd + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) {
        name.truncate(dot);
    }
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
    return ApplicationTitle(QCoreApplication::applicationFilePath());
}

QIcon ProgramIcon() {
    InitResources();
    return QIcon(QStringLiteral(":/korvan2csv.xpm"));
}

void ShowMessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon) {
    QPointer<QWidget> active = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();
    QMessageBox box(icon, caption, text, QMessageBox::Ok, active);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (active) {
        active->activateWindow();
    }
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
    }
}

void ReportError(const std::string& message) {
    // Messages may carry file names, which are in the file-name encoding.
    ShowMessageBox(QString::fromLocal8Bit(ErrorReportText(message)), ApplicationTitle(),
                   QMessageBox::Critical);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(ApplicationTitle());
    setWindowIcon(ProgramIcon());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace korvan::gui
