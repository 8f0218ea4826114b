// What the application sets for every window: its title, Qt's own texts in
// Polish, and the message boxes.

#include "application.h"
#include "core_text.h"
#include "filename_edit.h"
#include "local_date_delegate.h"
#include "mask_edit.h"
#include "modal_helper.h"
#include "test_support.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using korvan::gui::TFilenameEdit;
using korvan::gui::TMaskEdit;
using korvan::test::SeenBox;

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titleRule_data();
    void titleRule();
    void qtOwnTextsArePolish();
    void aBoxIsAsWideAsItsCaptionAndHasACloseBoxOnly();
    void aMinimisedBoxComesBack();
    void programFileIconIsTheWindowIcon();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QWidget> host_;
    TFilenameEdit* fileField_ = nullptr;
    TMaskEdit* dateField_ = nullptr;
};

void ApplicationTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    host_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host_.get());
    fileField_ = new TFilenameEdit(host_.get());
    dateField_ = new TMaskEdit(host_.get());
    layout->addWidget(fileField_);
    layout->addWidget(dateField_);
    fileField_->setText(dir_->filePath(QStringLiteral("out.csv")));
    host_->show();
    host_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host_.get()));
}

void ApplicationTest::cleanup() {
    host_.reset();
    dir_.reset();
}

void ApplicationTest::titleRule_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("title");
    QTest::addRow("upper case with extension") << "/opt/bin/EKSPORT.EXE"
                                               << "Eksport";
    QTest::addRow("ours") << "/usr/bin/korvan2csv"
                          << "korvan2csv";
    QTest::addRow("mixed case") << "KorVan2CSV"
                                << "Korvan2csv";
    QTest::addRow("first dot cuts") << "/a.b/Moj.Program.exe"
                                    << "Moj";
    QTest::addRow("Polish letters") << "/x/ŁÓDŹ.EXE"
                                    << "Łódź";
    QTest::addRow("dot first") << "/x/.hidden"
                               << "";
}

void ApplicationTest::titleRule() {
    QFETCH(QString, program);
    QFETCH(QString, title);
    QCOMPARE(korvan::gui::ApplicationTitle(program), title);
}

// Whatever the user's locale (ctest runs this in C and in English): the dialog
// and the fields' menus a Polish system would give.
void ApplicationTest::qtOwnTextsArePolish() {
    QStringList buttons;
    QStringList labels;
    QString dateShown;
    const QString file = dir_->filePath(QStringLiteral("x.csv"));
    korvan::test::WriteFile(korvan::gui::CoreText(file), "x");
    korvan::test::CloseNextModal([&](QWidget* modal) {
        auto* details = modal->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = modal->findChild<QFileSystemModel*>();
        QVERIFY(details != nullptr && model != nullptr);
        QTRY_VERIFY(model->index(file).isValid());
        const QModelIndex date = model->index(file).siblingAtColumn(3);
        auto* delegate =
            qobject_cast<korvan::gui::TLocalDateDelegate*>(details->itemDelegateForIndex(date));
        QVERIFY(delegate != nullptr);
        dateShown = delegate->Text(date);
        for (const QPushButton* button : modal->findChildren<QPushButton*>()) {
            buttons << button->text();
        }
        for (const QLabel* label : modal->findChildren<QLabel*>()) {
            labels << label->text();
        }
        qobject_cast<QDialog*>(modal)->reject();
    });
    TFilenameEdit* field = fileField_;
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(buttons.contains(QStringLiteral("&Otwórz")));
    QVERIFY(buttons.contains(QStringLiteral("Anuluj")));
    QVERIFY(labels.contains(QStringLiteral("Szukaj w:")));
    const QDateTime modified = QFileInfo(file).lastModified();
    QCOMPARE(dateShown, QLocale(QLocale::Polish).toString(modified, QLocale::ShortFormat));

    const std::unique_ptr<QMenu> menu(dateField_->createStandardContextMenu());
    QStringList actions;
    for (const QAction* action : menu->actions()) {
        actions << action->text().section(u'\t', 0, 0); // without the shortcut
    }
    QVERIFY(actions.contains(QStringLiteral("&Cofnij")));
    QVERIFY(actions.contains(QStringLiteral("Zaznacz wszystko")));
    QCOMPARE(QLocale().monthName(3), QStringLiteral("marca"));
}

// A short text under a long caption: the window manager must not have to cut
// the caption, and the box has no minimise or maximise button.
void ApplicationTest::aBoxIsAsWideAsItsCaptionAndHasACloseBoxOnly() {
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    korvan::gui::ShowMessageBox(QStringLiteral("Niewłaściwy zakres dat!"),
                                QStringLiteral("Katastrofalny błąd"), QMessageBox::Critical);
    QVERIFY(box.seen);
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    QVERIFY2(box.width >= QFontMetrics(titleFont).horizontalAdvance(box.caption) + 80,
             qPrintable(QString::number(box.width)));
    QVERIFY(!box.flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!box.flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(box.flags.testFlag(Qt::WindowCloseButtonHint));
}

// A window manager may minimise a box anyway (openbox offers it on every
// dialog, and takes the owner with it): it comes back at once, active.
void ApplicationTest::aMinimisedBoxComesBack() {
    bool restored = false;
    bool active = false;
    korvan::test::CloseNextModal([&](QWidget* box) {
        box->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!box->isMinimized());
        restored = box->isVisible() && !box->isMinimized();
        QTRY_VERIFY(QApplication::activeWindow() == box);
        active = true;
    });
    korvan::gui::ShowMessageBox(QStringLiteral("Koniec eksportu!"), QStringLiteral("Informacja"),
                                QMessageBox::Information);
    QVERIFY(restored);
    QVERIFY(active);
}

// The Windows program file carries the icon as an ICO made from the XPM the
// windows use (make-icon-png): every size Windows asks for, the 32-pixel one
// with the XPM's very pixels and the doubled one with each pixel doubled, so
// that nothing is blurred where Windows shows it large.
void ApplicationTest::programFileIconIsTheWindowIcon() {
    korvan::gui::InitResources();
    const QImage window =
        QImage(QStringLiteral(":/korvan2csv.xpm")).convertToFormat(QImage::Format_ARGB32);
    QImageReader reader(QStringLiteral(KORVAN_PROGRAM_ICO));
    QList<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        sizes << image.width();
        if (image.width() == 32) {
            QCOMPARE(image, window);
        } else if (image.width() == 64) {
            QCOMPARE(image, window.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 64, 256}));
}

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    korvan::gui::TApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
