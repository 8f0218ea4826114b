#include "application.h"

#include <QWindow>

#include "core_text.h"
#include "error_report.h"
#include "focus_frame_style.h"
#include "platform/write_signals.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTranslator>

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

namespace {

#ifndef Q_OS_WIN
// A Western European strike of a bitmap font lacks them, and a letter
// borrowed from another font breaks the line's width.
bool HasPolishLetters(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    return std::all_of(letters.begin(), letters.end(),
                       [&](QChar letter) { return metrics.inFont(letter); });
}
#endif

// "MS Sans Serif" where it can be drawn at the size asked for, Polish letters
// included: as an outline font, or as a bitmap font holding that very size on
// an unscaled screen. Elsewhere a bitmap strike of another size would be
// stretched out of shape, so the outline font Windows itself puts in its place
// stands in (Tahoma under Wine), or on Linux the first installed font that is
// no wider, so that every text fits the designed places at the same size.
// Asking for a family by name is not enough: fontconfig answers with a wider
// substitute. On Windows the outline font always stands in: its font database
// calls a bitmap font in a TrueType file (Wine's MS Sans Serif, 13 to 20
// pixels only) scalable, and draws its strikes stretched.
QString DesignFontFamily([[maybe_unused]] int pixelSize) {
#ifndef Q_OS_WIN
    static const QString kDesigned = QStringLiteral("MS Sans Serif");
    if (DrawsAtItsOwnSize(kDesigned, pixelSize) && HasPolishLetters(kDesigned, pixelSize)) {
        return kDesigned;
    }
#endif
    const QStringList installed = QFontDatabase::families();
    for (const char* family : {"Microsoft Sans Serif", "Tahoma", "Liberation Sans Narrow",
                               "Arial Narrow", "DejaVu Sans Condensed", "Liberation Sans"}) {
        if (installed.contains(QLatin1String(family))) {
            return QLatin1String(family);
        }
    }
    return QFont().family();
}

} // namespace

bool DrawsAtItsOwnSize(const QString& family, int pixelSize) {
    if (!QFontDatabase::families().contains(family)) {
        return false;
    }
    if (QFontDatabase::isSmoothlyScalable(family)) {
        return true;
    }
    if (!qFuzzyCompare(qApp->devicePixelRatio(), 1.0)) {
        return false;
    }
    // The database gives a bitmap font's sizes in points at the screen's
    // resolution.
    const qreal dpi = QGuiApplication::primaryScreen() != nullptr
                          ? QGuiApplication::primaryScreen()->logicalDotsPerInchY()
                          : 96.0;
    const QList<int> sizes = QFontDatabase::pointSizes(family);
    return std::any_of(sizes.begin(), sizes.end(),
                       [&](int points) { return qRound(points * dpi / 72.0) == pixelSize; });
}

QFont DesignFont(int pixelSize, bool bold) {
    QFont font(DesignFontFamily(pixelSize));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QString ApplicationTitle() {
    return ApplicationTitle(QCoreApplication::applicationFilePath());
}

QIcon ProgramIcon() {
    InitResources();
    return QIcon(QStringLiteral(":/korvan2csv.xpm"));
}

namespace {

// Where a frame of the given size stands centred, never with its top-left
// corner off the screen.
QPoint CentredTopLeft(const QSize& frame, const QRect& screen) {
    const QRect centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame, screen);
    return {std::max(centred.left(), screen.left()), std::max(centred.top(), screen.top())};
}

// A window manager adds its frame only once the window is mapped, and the
// window is first shown centred without it. At the first exposure the frame
// is known: the whole frame is centred then, once.
class FrameCentring final : public QObject {
public:
    explicit FrameCentring(QWindow* window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose) {
            return false;
        }
        auto* window = static_cast<QWindow*>(watched);
        const QMargins frame = window->frameMargins();
        // Before the frame is known the margins may read as anything.
        const bool framed = !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 &&
                            frame.right() >= 0 && frame.bottom() >= 0;
        if (framed) {
            window->setFramePosition(CentredTopLeft(window->frameGeometry().size(),
                                                    window->screen()->availableGeometry()));
        }
        window->removeEventFilter(this);
        deleteLater();
        return false;
    }
};

} // namespace

void CentreOnScreen(QWidget& window) {
    window.move(
        CentredTopLeft(window.frameGeometry().size(), window.screen()->availableGeometry()));
    if (QWindow* handle = window.windowHandle();
        handle != nullptr && handle->frameMargins().isNull()) {
        new FrameCentring(handle);
    }
}

namespace {

// A box sizes itself to its text; a short text under a long caption would let
// the window manager cut the caption. Room for the caption in the title font,
// its icon, the close box and the frame.
void KeepCaptionWhole(QMessageBox& box) {
    constexpr int kCaptionBarExtras = 96;
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int width =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kCaptionBarExtras;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// Openbox offers a minimise button on every dialog, whatever the hints say,
// and minimising a modal box there minimises its owner with it and leaves an
// empty screen. A box that is minimised comes back at once, and its owner
// with it.
class KeepUnminimised final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange && box != nullptr && box->isMinimized()) {
            QTimer::singleShot(0, box, [box] {
                box->setWindowState(box->windowState() & ~Qt::WindowMinimized);
                box->activateWindow();
            });
        }
        return false;
    }
};

} // namespace

void ShowMessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon) {
    QPointer<QWidget> active = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();
    QMessageBox box(icon, caption, text, QMessageBox::Ok, active);
    box.setWindowModality(Qt::ApplicationModal);
    // A caption bar with the window menu and the close box only.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    KeepCaptionWhole(box);
    KeepUnminimised keepUnminimised;
    box.installEventFilter(&keepUnminimised);
    box.exec();
    if (active) {
        active->activateWindow();
    }
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
    }
}

void ReportError(const std::string& message, const std::string& reason) {
    ShowMessageBox(FromCoreText(ErrorReportText(message, reason)), ApplicationTitle(),
                   QMessageBox::Critical);
}

namespace {

// Qt's own texts (the file dialog, the fields' context menus, the boxes'
// buttons, month names) in Polish, as a Polish system gives them, whatever the
// user's locale. The sort keeps following the user's collation.
void UsePolishForQtTexts(QApplication& app) {
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QLocale::setDefault(polish);
    auto* translator = new QTranslator(&app);
    if (translator->load(polish, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Whatever Qt keeps for us goes under the program's own name, which the
    // uninstaller removes.
    setOrganizationName(QStringLiteral("korvan2csv"));
    setApplicationName(ApplicationTitle());
    setWindowIcon(ProgramIcon());
    UsePolishForQtTexts(*this);
    TFocusFrameStyle::InstallWhereNeeded();
    os::ReportFailedWritesAsErrors();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace korvan::gui
