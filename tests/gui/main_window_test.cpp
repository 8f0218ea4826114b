#include "application.h"
#include "date_text.h"
#include "export_run.h"
#include "filename_edit.h"
#include "local_date_delegate.h"
#include "main_window.h"
#include "mask_edit.h"
#include "modal_helper.h"
#include "test_support.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <sys/resource.h>

using korvan::gui::TFilenameEdit;
using korvan::gui::TForm1;
using korvan::gui::TMaskEdit;
using korvan::test::SeenBox;

namespace {

QString Local(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes);
}

// After a modal box closes no window is active offscreen; a user's window
// manager would give the activation back.
void Reactivate(QWidget& window) {
    window.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &window);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithTheDesignedDefaults();
    void startsCentredAndFillsTheDateOnlyOnce();
    void showsTheCaretAndTheDefaultButton();
    void controlsStandWhereTheDesignPutsThem_data();
    void controlsStandWhereTheDesignPutsThem();
    void tabOrderFollowsTheDesign();
    void enterRunsTheExportFromFieldsAndTheCheckBox_data();
    void enterRunsTheExportFromFieldsAndTheCheckBox();
    void enterInTheTextBoxDoesNothing();
    void enterOnAButtonPressesThatButton();
    void dateFieldTyping_data();
    void dateFieldTyping();
    void dateFieldEscapeRestoresTheTextItHadOnFocus();
    void badRangeShowsItsMessage();
    void missingInvoiceFileShowsTheNameAndFocusesTheField();
    void doneWritesTheSameCsvAsTheExportRun();
    void errorsReachTheGeneralErrorReportAndTheWindowGoesOn();
    void aFileSizeLimitIsAWriteErrorNotTheEndOfTheProgram();
    void titleRule_data();
    void titleRule();
    void fieldYieldsTheWholeTypedNameWithABlank();
    void browseCancelledKeepsTheTextAndFocusesTheField();
    void qtOwnTextsArePolish();
    void browseConfirmedQuotesAPathWithABlank();
    void browseListsFilesWithoutADot();
    void browseStartedFromANameKeepsItWhole_data();
    void browseStartedFromANameKeepsItWhole();

private:
    template <typename T> T* Child(const char* name) {
        T* child = form_->findChild<T*>(QLatin1String(name));
        if (child == nullptr) {
            qFatal("no control %s", name);
        }
        return child;
    }
    void ShowForm();
    QString WriteInvoices(const std::string& bytes);

    std::unique_ptr<TForm1> form_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void MainWindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    form_ = std::make_unique<TForm1>();
    ShowForm();
}

void MainWindowTest::cleanup() {
    form_.reset();
    dir_.reset();
}

void MainWindowTest::ShowForm() {
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

QString MainWindowTest::WriteInvoices(const std::string& bytes) {
    const QString name = dir_->filePath(QStringLiteral("FAKT2007.REK"));
    korvan::test::WriteFile(QFile::encodeName(name).toStdString(), bytes);
    return name;
}

void MainWindowTest::startsWithTheDesignedDefaults() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("KORVAN Faktury to CSV exporter"));
    QCOMPARE(form_->size(), QSize(551, 204));
    QCOMPARE(Child<TMaskEdit>("ed_3")->Text(), QStringLiteral("01-01-1995"));
    QCOMPARE(Child<TMaskEdit>("ed_4")->Text(), QString::fromLatin1(korvan::TodayText()));
    QCOMPARE(Child<TFilenameEdit>("ed_2")->text(),
             QDir::homePath() + QStringLiteral("/_eksport_CSV.CSV"));
    QCOMPARE(Child<TFilenameEdit>("ed_1")->text(), QString());
    QVERIFY(!Child<QCheckBox>("chk_1")->isChecked());
    QCOMPARE(QApplication::focusWidget(), Child<QWidget>("mmo_1"));
    QVERIFY(Child<QPlainTextEdit>("mmo_1")->isReadOnly());
    QCOMPARE(Child<QPlainTextEdit>("mmo_1")->toPlainText(),
             QStringLiteral("Program do eksportu danych faktur programu KORVAN do formatu CSV"));
    QCOMPARE(Child<QPushButton>("btn_2")->text(), QStringLiteral("EKSPORTUJ!"));
    QVERIFY(!Child<QPushButton>("btn_2")->icon().isNull());
    QVERIFY(!form_->windowIcon().isNull());
    QVERIFY(Child<QLabel>("lbl_4")->font().bold());
}

// The text box has the focus at start and shows it with a caret; Enter in the
// fields presses btn_2, which is drawn as the default button.
void MainWindowTest::showsTheCaretAndTheDefaultButton() {
    auto* box = Child<QPlainTextEdit>("mmo_1");
    QVERIFY(box->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    QVERIFY(box->isReadOnly());
    QVERIFY(Child<QPushButton>("btn_2")->isDefault());
    QVERIFY(!Child<QPushButton>("btn_1")->isDefault());
    // Keys that would edit a text do nothing.
    QTest::keyClicks(box, QStringLiteral("abc"));
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->toPlainText(),
             QStringLiteral("Program do eksportu danych faktur programu KORVAN do formatu CSV"));
}

void MainWindowTest::startsCentredAndFillsTheDateOnlyOnce() {
    const QPoint centre = form_->frameGeometry().center();
    const QPoint screenCentre = form_->screen()->availableGeometry().center();
    QVERIFY((centre - screenCentre).manhattanLength() <= 2);

    auto* to = Child<TMaskEdit>("ed_4");
    to->SetText(QStringLiteral("31-12-2001"));
    form_->hide();
    ShowForm();
    QCOMPARE(to->Text(), QStringLiteral("31-12-2001"));
}

void MainWindowTest::controlsStandWhereTheDesignPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addRow("mmo_1") << "mmo_1" << QRect(8, 8, 433, 25) << "";
    QTest::addRow("ed_1") << "ed_1" << QRect(112, 40, 249, 21) << "";
    QTest::addRow("btn_1") << "btn_1" << QRect(368, 40, 73, 25) << "pomoc";
    QTest::addRow("ed_3") << "ed_3" << QRect(304, 72, 80, 21) << "";
    QTest::addRow("ed_4") << "ed_4" << QRect(416, 72, 81, 21) << "";
    QTest::addRow("ed_2") << "ed_2" << QRect(152, 104, 345, 21) << "";
    QTest::addRow("chk_1") << "chk_1" << QRect(8, 136, 529, 17)
                           << "4) sortuj kontrahentów alfabetycznie (niezaznaczenie "
                              "pozostawia klientów w szyku chronologicznym)";
    QTest::addRow("btn_2") << "btn_2" << QRect(8, 160, 113, 25) << "EKSPORTUJ!";
    // Labels size themselves to their text, which must be as wide as designed.
    QTest::addRow("lbl_1") << "lbl_1" << QRect(8, 48, 96, 13) << "1) plik faktur KORVAN:";
    QTest::addRow("lbl_2") << "lbl_2" << QRect(8, 80, 283, 13)
                           << "2) zakres dat dokumentów do eksportu: (DD-MM-RRRR) od";
    QTest::addRow("lbl_3") << "lbl_3" << QRect(392, 80, 12, 13) << "do";
    QTest::addRow("Label1") << "Label1" << QRect(8, 112, 135, 13)
                            << "3) zbiór wynikowy (plik CSV):";
    QTest::addRow("lbl_4") << "lbl_4" << QRect(400, 176, 88, 16) << "WERSJA 2.0";
}

void MainWindowTest::controlsStandWhereTheDesignPutsThem() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto* widget = Child<QWidget>(name.toLatin1().constData());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->text(), text);
        const int textWidth = label->fontMetrics().horizontalAdvance(text);
        QVERIFY(label->width() >= textWidth);
        QVERIFY2(std::abs(textWidth - geometry.width()) <= geometry.width() * 3 / 100,
                 qPrintable(
                     QStringLiteral("%1 wide, designed %2").arg(textWidth).arg(geometry.width())));
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        return;
    }
    QCOMPARE(widget->geometry(), geometry);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QCOMPARE(button->text(), text);
    }
}

void MainWindowTest::tabOrderFollowsTheDesign() {
    const QStringList expected = {
        QStringLiteral("mmo_1"), QStringLiteral("ed_1"),  QStringLiteral("btn_1"),
        QStringLiteral("ed_2"),  QStringLiteral("ed_3"),  QStringLiteral("ed_4"),
        QStringLiteral("btn_2"), QStringLiteral("chk_1"), QStringLiteral("mmo_1")};
    QStringList seen = {QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, expected);
}

void MainWindowTest::enterRunsTheExportFromFieldsAndTheCheckBox_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"ed_1", "ed_2", "ed_3", "ed_4", "chk_1"}) {
        QTest::addRow("%s", name) << QString::fromLatin1(name);
    }
}

void MainWindowTest::enterRunsTheExportFromFieldsAndTheCheckBox() {
    QFETCH(QString, control);
    auto* widget = Child<QWidget>(control.toLatin1().constData());
    widget->setFocus();
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    QTest::keyClick(widget, Qt::Key_Return);
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("Taki plik faktur nie istnieje\n"));
}

void MainWindowTest::enterInTheTextBoxDoesNothing() {
    QSignalSpy exports(Child<QPushButton>("btn_2"), &QPushButton::clicked);
    QTest::keyClick(Child<QWidget>("mmo_1"), Qt::Key_Return);
    QTest::keyClick(Child<QWidget>("mmo_1"), Qt::Key_Escape);
    QCOMPARE(exports.count(), 0);
    QVERIFY(form_->isVisible());
    QCOMPARE(Child<QPlainTextEdit>("mmo_1")->toPlainText(),
             QStringLiteral("Program do eksportu danych faktur programu KORVAN do formatu CSV"));
}

void MainWindowTest::enterOnAButtonPressesThatButton() {
    QSignalSpy help(Child<QPushButton>("btn_1"), &QPushButton::clicked);
    QSignalSpy exports(Child<QPushButton>("btn_2"), &QPushButton::clicked);
    Child<QWidget>("btn_1")->setFocus();
    QTest::keyClick(Child<QWidget>("btn_1"), Qt::Key_Return);
    QCOMPARE(help.count(), 1);
    QCOMPARE(exports.count(), 0);

    Reactivate(*form_);
    Child<QWidget>("btn_2")->setFocus();
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    QTest::keyClick(Child<QWidget>("btn_2"), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(exports.count(), 1);
    QVERIFY(box.seen);
}

void MainWindowTest::dateFieldTyping_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    const QString empty = QStringLiteral("  -  -    ");
    QTest::addRow("full date") << empty << 0 << "31022007"
                               << "31-02-2007" << 0;
    QTest::addRow("day only") << empty << 0 << "12"
                              << "12-  -    " << 0;
    QTest::addRow("letter refused") << empty << 0 << "a" << empty << 1;
    QTest::addRow("letters among digits") << empty << 0 << "1x2y"
                                          << "12-  -    " << 2;
    QTest::addRow("dash jumps past the day") << empty << 0 << "1-3"
                                             << "1 -3 -    " << 0;
    QTest::addRow("dash jumps past the month") << empty << 0 << "1-3-2007"
                                               << "1 -3 -2007" << 0;
    // After the day's or month's second digit the cursor has passed the dash
    // by itself: a "-" typed then is that dash.
    QTest::addRow("dashes typed with the date") << empty << 0 << "01-02-2007"
                                                << "01-02-2007" << 0;
    QTest::addRow("dash after a full day") << empty << 0 << "05-2007"
                                           << "05-20-07  " << 0;
    QTest::addRow("one-digit day and month") << empty << 0 << "1-2-2007"
                                             << "1 -2 -2007" << 0;
    QTest::addRow("no dashes typed") << empty << 0 << "01022007"
                                     << "01-02-2007" << 0;
    QTest::addRow("dash alone") << empty << 0 << "-" << empty << 0;
    QTest::addRow("dash alone, then the month") << empty << 0 << "-07"
                                                << "  -07-    " << 0;
    QTest::addRow("second dash after a passed one jumps") << empty << 0 << "01--2007"
                                                          << "01-  -2007" << 0;
    QTest::addRow("dash in the year refused") << empty << 6 << "-" << empty << 1;
    QTest::addRow("overwrites a date") << QStringLiteral("01-01-1995") << 0 << "15"
                                       << "15-01-1995" << 0;
    QTest::addRow("blank refused") << empty << 0 << " " << empty << 1;
}

void MainWindowTest::dateFieldTyping() {
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    auto* field = Child<TMaskEdit>("ed_3");
    field->setFocus();
    field->SetText(start);
    field->setCursorPosition(cursor);
    QSignalSpy beeped(field, &TMaskEdit::beeped);
    QTest::keyClicks(field, keys);
    QCOMPARE(field->Text(), text);
    QCOMPARE(field->Text().size(), 10);
    QCOMPARE(beeped.count(), beeps);
    // Leaving a half-filled field shows nothing.
    Child<QWidget>("ed_4")->setFocus();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void MainWindowTest::dateFieldEscapeRestoresTheTextItHadOnFocus() {
    auto* field = Child<TMaskEdit>("ed_4");
    field->SetText(QStringLiteral("05-03-2007"));
    field->setFocus();
    field->setCursorPosition(0);
    QTest::keyClicks(field, QStringLiteral("11"));
    QCOMPARE(field->Text(), QStringLiteral("11-03-2007"));
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->Text(), QStringLiteral("05-03-2007"));
    QVERIFY(form_->isVisible());
}

void MainWindowTest::badRangeShowsItsMessage() {
    Child<TMaskEdit>("ed_4")->SetText(QStringLiteral("  -  -    "));
    Child<TFilenameEdit>("ed_1")->setText(QStringLiteral("/no/such/file"));
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    Child<QPushButton>("btn_2")->click();
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("Niewłaściwy zakres dat!"));
    QCOMPARE(box.caption, QStringLiteral("Katastrofalny błąd"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
    // Wide enough for its caption in the title font; a close box only.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    QVERIFY2(box.width >= QFontMetrics(titleFont).horizontalAdvance(box.caption) + 80,
             qPrintable(QString::number(box.width)));
    QVERIFY(!box.flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!box.flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(box.flags.testFlag(Qt::WindowCloseButtonHint));
}

void MainWindowTest::missingInvoiceFileShowsTheNameAndFocusesTheField() {
    const QString missing = dir_->filePath(QStringLiteral("brak faktur.REK"));
    Child<TFilenameEdit>("ed_1")->setText(u'"' + missing + u'"');
    Child<QWidget>("ed_3")->setFocus();
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    Child<QPushButton>("btn_2")->click();
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("Taki plik faktur nie istnieje\n") + missing);
    QCOMPARE(box.caption, QStringLiteral("Katastrofalny błąd"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    Reactivate(*form_);
    QCOMPARE(QApplication::focusWidget(), Child<QWidget>("ed_1"));
}

void MainWindowTest::doneWritesTheSameCsvAsTheExportRun() {
    korvan::test::RecordBuilder zenon;
    zenon.Text(32, "Zenon").Date(5, 3, 2007).Row(1, "towar \x92");
    korvan::test::RecordBuilder adam;
    adam.Text(32, "Adam").Date(6, 3, 2007);
    korvan::test::RecordBuilder old;
    old.Text(32, "Stary").Date(6, 3, 1990);
    const QString invoices = WriteInvoices(korvan::test::Concat({zenon, adam, old}));
    const QString output = dir_->filePath(QStringLiteral("wyniki eksportu.csv"));
    const QString expected = dir_->filePath(QStringLiteral("expected.csv"));

    Child<TFilenameEdit>("ed_1")->setText(invoices);
    Child<TFilenameEdit>("ed_2")->setText(output); // a blank, no quotes, no such file yet
    Child<QCheckBox>("chk_1")->setChecked(true);
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    Child<QPushButton>("btn_2")->click();
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("Koniec eksportu!"));
    QCOMPARE(box.caption, QStringLiteral("Informacja"));
    QCOMPARE(box.icon, QMessageBox::Information);

    korvan::ExportRun(QFile::encodeName(invoices).toStdString(), "01-01-1995", korvan::TodayText(),
                      QFile::encodeName(expected).toStdString(), true);
    const std::string written = korvan::test::ReadFile(QFile::encodeName(output).toStdString());
    QCOMPARE(written, korvan::test::ReadFile(QFile::encodeName(expected).toStdString()));
    QCOMPARE(written, std::string("Adam;;;;;;;\r\nZenon;;;;;;;towar \xB3;\r\n"));
}

void MainWindowTest::errorsReachTheGeneralErrorReportAndTheWindowGoesOn() {
    const QString invoices = WriteInvoices(korvan::test::RecordBuilder().Bytes());
    const QString output = dir_->filePath(QStringLiteral("brak/wynik.csv"));
    Child<TFilenameEdit>("ed_1")->setText(invoices);
    Child<TFilenameEdit>("ed_2")->setText(output);
    SeenBox report;
    korvan::test::CloseNextMessageBox(report);
    Child<QPushButton>("btn_2")->click();
    QVERIFY(report.seen);
    QCOMPARE(report.caption, korvan::gui::ApplicationTitle());
    QCOMPARE(report.text, QStringLiteral("Cannot create file ") + output + u'.');
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(Child<TFilenameEdit>("ed_2")->text(), output);
    QVERIFY(QApplication::overrideCursor() == nullptr);

    Reactivate(*form_);
    Child<TFilenameEdit>("ed_2")->setText(dir_->filePath(QStringLiteral("wynik.csv")));
    SeenBox done;
    korvan::test::CloseNextMessageBox(done);
    Child<QPushButton>("btn_2")->click();
    QCOMPARE(done.text, QStringLiteral("Koniec eksportu!"));
}

void MainWindowTest::aFileSizeLimitIsAWriteErrorNotTheEndOfTheProgram() {
    std::vector<korvan::test::RecordBuilder> records(100);
    for (auto& record : records) {
        record.Text(32, "Kowalski").Date(5, 3, 2007).Row(1, std::string(100, 'x'));
    }
    const QString invoices = WriteInvoices(korvan::test::Concat(records));
    const QString output = dir_->filePath(QStringLiteral("wynik.csv"));
    const std::string outputName = QFile::encodeName(output).toStdString();
    korvan::test::WriteFile(outputName, "old;\r\n");
    Child<TFilenameEdit>("ed_1")->setText(invoices);
    Child<TFilenameEdit>("ed_2")->setText(output);

    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const rlimit limited{4096, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limited);
    SeenBox report;
    korvan::test::CloseNextMessageBox(report);
    Child<QPushButton>("btn_2")->click();
    ::setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(report.seen);
    QCOMPARE(report.text, QStringLiteral("Stream write error."));
    QCOMPARE(korvan::test::ReadFile(outputName), std::string("old;\r\n"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void MainWindowTest::titleRule_data() {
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

void MainWindowTest::titleRule() {
    QFETCH(QString, program);
    QFETCH(QString, title);
    QCOMPARE(korvan::gui::ApplicationTitle(program), title);
}

void MainWindowTest::fieldYieldsTheWholeTypedNameWithABlank() {
    auto* field = Child<TFilenameEdit>("ed_2");
    field->setText(QStringLiteral("  /home/anna/wyniki eksportu/faktury.csv "));
    QCOMPARE(Local(field->FileName()), QStringLiteral("/home/anna/wyniki eksportu/faktury.csv"));
    field->setText(QStringLiteral("\"/home/anna/moje dane/FAKT2007.REK\""));
    QCOMPARE(Local(field->FileName()), QStringLiteral("/home/anna/moje dane/FAKT2007.REK"));
    field->setText(QStringLiteral("   "));
    QCOMPARE(Local(field->FileName()), QString());
}

void MainWindowTest::browseCancelledKeepsTheTextAndFocusesTheField() {
    auto* field = Child<TFilenameEdit>("ed_2");
    field->setText(dir_->filePath(QStringLiteral("out.csv")));
    Child<QWidget>("ed_3")->setFocus();
    QString title;
    QStringList filters;
    QString directory;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        directory = dialog->directory().absolutePath();
        dialog->reject();
    });
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(title, QStringLiteral("Browse"));
    QCOMPARE(filters, QStringList{QStringLiteral("All files (*.*)")});
    QCOMPARE(directory, QDir(dir_->path()).absolutePath());
    QCOMPARE(field->text(), dir_->filePath(QStringLiteral("out.csv")));
    Reactivate(*form_);
    QCOMPARE(QApplication::focusWidget(), field);
}

// Whatever the user's locale (ctest runs this in C and in English): the dialog
// and the fields' menus a Polish system would give.
void MainWindowTest::qtOwnTextsArePolish() {
    QStringList buttons;
    QStringList labels;
    QString dateShown;
    const QString file = dir_->filePath(QStringLiteral("x.csv"));
    korvan::test::WriteFile(QFile::encodeName(file).toStdString(), "x");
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
    auto* field = Child<TFilenameEdit>("ed_2");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(buttons.contains(QStringLiteral("&Otwórz")));
    QVERIFY(buttons.contains(QStringLiteral("Anuluj")));
    QVERIFY(labels.contains(QStringLiteral("Szukaj w:")));
    const QDateTime modified = QFileInfo(file).lastModified();
    QCOMPARE(dateShown, QLocale(QLocale::Polish).toString(modified, QLocale::ShortFormat));

    const std::unique_ptr<QMenu> menu(Child<TMaskEdit>("ed_3")->createStandardContextMenu());
    QStringList actions;
    for (const QAction* action : menu->actions()) {
        actions << action->text().section(u'\t', 0, 0); // without the shortcut
    }
    QVERIFY(actions.contains(QStringLiteral("&Cofnij")));
    QVERIFY(actions.contains(QStringLiteral("Zaznacz wszystko")));
    QCOMPARE(QLocale().monthName(3), QStringLiteral("marca"));
}

void MainWindowTest::browseConfirmedQuotesAPathWithABlank() {
    QDir(dir_->path()).mkdir(QStringLiteral("Moje dane"));
    const QString chosen = dir_->filePath(QStringLiteral("Moje dane/FAKT2007.REK"));
    korvan::test::WriteFile(QFile::encodeName(chosen).toStdString(), "");
    auto* field = Child<TFilenameEdit>("ed_1");
    korvan::test::CloseNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        // As a user would: the path typed into the name box, then Enter.
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameBox != nullptr);
        nameBox->setText(chosen);
        QTest::keyClick(nameBox, Qt::Key_Return);
        if (dialog->isVisible()) {
            qWarning("the dialog refused %s", qPrintable(chosen));
            dialog->reject();
        }
    });
    field->findChild<QAction*>(QStringLiteral("browse"))->trigger();
    QCOMPARE(field->text(), u'"' + chosen + u'"');
    QCOMPARE(Local(field->FileName()), chosen);
    // The next browse starts in the chosen file's folder.
    QCOMPARE(field->Dialog().directory().absolutePath(), QFileInfo(chosen).absolutePath());
}

void MainWindowTest::browseStartedFromANameKeepsItWhole_data() {
    QTest::addColumn<QString>("name"); // under the test folder
    QTest::addColumn<bool>("folderExists");
    QTest::addRow("missing folder") << QStringLiteral("brak/x.csv") << false;
    QTest::addRow("folder with a blank") << QStringLiteral("moje dane/x.csv") << true;
    QTest::addRow("missing folder with a blank") << QStringLiteral("moje braki/x.csv") << false;
    QTest::addRow("existing folder") << QStringLiteral("dane/x.csv") << true;
}

// Opened from the field and confirmed at once, as a user who only looks: the
// field gets back the real full path of the name it started from.
void MainWindowTest::browseStartedFromANameKeepsItWhole() {
    QFETCH(QString, name);
    QFETCH(bool, folderExists);
    const QString full = dir_->filePath(name);
    if (folderExists) {
        QVERIFY(QDir().mkpath(QFileInfo(full).absolutePath()));
    }
    auto* field = Child<TFilenameEdit>("ed_2");
    field->setText(full.contains(u' ') ? u'"' + full + u'"' : full);
    QString shownName;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameBox != nullptr);
        shownName = nameBox->text();
        QTest::keyClick(nameBox, Qt::Key_Return);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    QVERIFY2(shownName == full || shownName == QFileInfo(full).fileName(), qPrintable(shownName));
    QCOMPARE(Local(field->FileName()), full);
    QCOMPARE(field->text(), full.contains(u' ') ? u'"' + full + u'"' : full);
}

void MainWindowTest::browseListsFilesWithoutADot() {
    for (const char* name : {"FAKT2007.REK", "FAKTURY", "notatki.txt"}) {
        korvan::test::WriteFile(
            QFile::encodeName(dir_->filePath(QLatin1String(name))).toStdString(), "");
    }
    auto* field = Child<TFilenameEdit>("ed_1");
    field->setText(dir_->filePath(QStringLiteral("FAKT2007.REK")));
    QStringList listed;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        auto* model = modal->findChild<QFileSystemModel*>();
        QVERIFY(model != nullptr);
        const QModelIndex folder = model->index(dir_->path());
        QTRY_COMPARE(model->rowCount(folder), 3);
        for (int row = 0; row < model->rowCount(folder); ++row) {
            listed << model->index(row, 0, folder).data().toString();
        }
        static_cast<QDialog*>(modal)->reject();
    });
    field->findChild<QAction*>(QStringLiteral("browse"))->trigger();
    listed.sort();
    QCOMPARE(listed, (QStringList{QStringLiteral("FAKT2007.REK"), QStringLiteral("FAKTURY"),
                                  QStringLiteral("notatki.txt")}));
}

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    korvan::gui::TApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
