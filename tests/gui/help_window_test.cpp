/*
 * Opens the help window from the main window or directly, and checks its place, size, keys, text
 * and picture, then how closing the main window leaves the program. A test that opens it first
 * queues a handler with CloseNextModal. The handler runs while the window is open, copies what it
 * sees into locals and closes the window; the opening call then returns and the checks follow.
 * Queued too late, the handler could not end that call. The picture tests need no open window:
 * they pass the embedded JPEG, whole or damaged, to the decoder.
 */
#include "application.h"
#include "help_window.h"
#include "jpeg_picture.h"
#include "main_window.h"
#include "modal_helper.h"

#include <QAccessible>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

using korvan::gui::TForm1;
using korvan::gui::TForm2;

class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pomocOpensItModallyCentredWithTheFocusOnOk();
    void itBelongsToTheMainWindow();
    void enterClosesItAndEscapeDoesNot();
    void itReopensWhereItWasClosed();
    void theLabelHoldsExactlyFourUnwrappedLines();
    void itFitsTheScreenWithItsOkButton();
    void screenReadersHearThePictureAndTheText();
    void thePictureIsDecodedAtFullSize();
    void aDamagedJpegIsAnErrorNotACrash_data();
    void aDamagedJpegIsAnErrorNotACrash();
    void closingTheMainWindowEndsTheProgram();

private:
    QByteArray HelpJpeg() const;

    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
};

void HelpWindowTest::init() {
    form1_ = std::make_unique<TForm1>();
    form2_ = std::make_unique<TForm2>();
    // The main window gets a bare pointer while the test keeps ownership, so the help window has
    // to exist before this call and outlast every click on the main window's button.
    form1_->SetHelpWindow(form2_.get());
    form1_->show();
    form1_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form1_.get()));
}

void HelpWindowTest::cleanup() {
    form2_.reset();
    form1_.reset();
}

QByteArray HelpWindowTest::HelpJpeg() const {
    QFile file(QStringLiteral(":/help.jpg"));
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable resource does not go unnoticed: DecodeJpeg must throw on empty data, as
        // the "empty" row below demands.
        return {};
    }
    return file.readAll();
}

void HelpWindowTest::pomocOpensItModallyCentredWithTheFocusOnOk() {
    QVERIFY(!form2_->isVisible());
    bool mainDisabled = false;
    QWidget* focus = nullptr;
    QPoint centre;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        QCOMPARE(modal, form2_.get());
        // Qt blocks input to a window behind a modal one without clearing its enabled flag, so
        // being the active modal widget counts as well.
        mainDisabled = !form1_->isEnabled() || QApplication::activeModalWidget() == modal;
        focus = QApplication::focusWidget();
        // Taken while the window is open, since the frame is known only once it is on the screen.
        centre = form2_->frameGeometry().center();
        form2_->findChild<QPushButton*>(QStringLiteral("btn_1"))->click();
    });
    // Both windows call their button btn_1, so the search has to start from the right form: this
    // one opens the help, the one in the handler closes it.
    form1_->findChild<QPushButton*>(QStringLiteral("btn_1"))->click();
    QVERIFY(mainDisabled);
    QCOMPARE(focus, form2_->findChild<QWidget*>(QStringLiteral("btn_1")));
    const QPoint screenCentre = form2_->screen()->availableGeometry().center();
    // Centres are rounded to whole pixels, so each axis may be off by one: a shift of (1, 1) has
    // length 2 and still passes.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2").arg(centre.x()).arg(centre.y())));
    QVERIFY(!form2_->isVisible());
    QCOMPARE(form2_->windowTitle(),
             QStringLiteral("POmoc w odnalezieniu nazwy zboiru danychfaktur KORVAN"));
    QCOMPARE(form2_->size(), QSize(597, 392));
}

// Like the message boxes, a transient of the main window, so that a window
// manager keeps it with the program; still application-modal.
void HelpWindowTest::itBelongsToTheMainWindow() {
    QWindow* transientParent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        transientParent = modal->windowHandle()->transientParent();
        modality = modal->windowModality();
        form2_->findChild<QPushButton*>(QStringLiteral("btn_1"))->click();
    });
    form1_->findChild<QPushButton*>(QStringLiteral("btn_1"))->click();
    QCOMPARE(transientParent, form1_->windowHandle());
    QCOMPARE(modality, Qt::ApplicationModal);
    // Still an ordinary window: minimise and maximise buttons, resizable.
    QVERIFY(form2_->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    QVERIFY(!form2_->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    // A window of fixed size has equal minimum and maximum sizes; a difference shows that the user
    // can resize it.
    QVERIFY(form2_->minimumSize() != form2_->maximumSize());
}

void HelpWindowTest::enterClosesItAndEscapeDoesNot() {
    bool openAfterEscape = false;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        openAfterEscape = modal->isVisible();
        // Keys go to the widget with the focus, as a user's would, so this also relies on OK
        // having it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(form2_->ShowModal(), TForm2::kResultOk);
    QVERIFY(openAfterEscape);

    // Space has to do the same as Enter. Opening the same object again also shows that closing
    // only hides it.
    korvan::test::CloseNextModal([&](QWidget* modal) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!modal->isVisible());
    });
    QCOMPARE(form2_->ShowModal(), TForm2::kResultOk);
}

void HelpWindowTest::itReopensWhereItWasClosed() {
    const QPoint moved(40, 30);
    korvan::test::CloseNextModal([&](QWidget* modal) {
        // This point is well away from the centre, so a window that centred itself again on the
        // second opening would be caught.
        modal->move(moved);
        modal->resize(700, 500);
        modal->close();
    });
    // Closed by its frame, the window reports a different result than through OK.
    QCOMPARE(form2_->ShowModal(), TForm2::kResultClosed);
    QPoint reopenedAt;
    QSize reopenedSize;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        // pos() counts the window frame just as move() does, so the same point comes back;
        // geometry() would be off by the frame's width and title bar.
        reopenedAt = modal->pos();
        reopenedSize = modal->size();
        modal->close();
    });
    form2_->ShowModal();
    QCOMPARE(reopenedAt, moved);
    QCOMPARE(reopenedSize, QSize(700, 500));
}

void HelpWindowTest::theLabelHoldsExactlyFourUnwrappedLines() {
    auto* label = form2_->findChild<QLabel*>(QStringLiteral("lbl_1"));
    const QString expected = QStringLiteral(
        "Abo określić nazwę zbioru danych faktur w programie KORVAN należy:\r\n"
        "1) uruchomić program KORVAN (wybrać firmę, operatora)\r\n"
        "2) przejść do menu SPRZEDAŻ -> FAKTURY VAT -> KONFIGURACJA\r\n"
        "3) nazwa zbioru kryje się pod etykietą \"Nazwa zbioru danych\" (w tym wypadku "
        "FAKT2007.REK)");
    QCOMPARE(label->text(), expected);
    QVERIFY(!label->wordWrap());
    QCOMPARE(label->pos(), QPoint(8, 8));
    const QFontMetrics metrics(label->font());
    // Together with the next check this leaves room for four lines but not five. With 13-pixel
    // lines and no extra spacing the label must be 52 to 64 pixels high.
    QVERIFY(label->height() < 5 * metrics.lineSpacing());
    QVERIFY(label->height() >= 4 * metrics.height());
    for (const QString& line : expected.split(QStringLiteral("\r\n"))) {
        // Without word wrap a line wider than the label would be cut off. Splitting at the full
        // "\r\n" leaves no stray character to be measured.
        QVERIFY(metrics.horizontalAdvance(line) <= label->width());
    }
    QVERIFY(label->geometry().right() < form2_->width());
    // The text stands clear of the picture below it.
    auto* picture = form2_->findChild<QLabel*>(QStringLiteral("img_1"));
    QVERIFY2(label->geometry().bottom() < picture->geometry().top(),
             qPrintable(QStringLiteral("text to %1, picture from %2")
                            .arg(label->geometry().bottom())
                            .arg(picture->geometry().top())));
    QVERIFY(korvan::gui::DrawsAtItsOwnSize(QFontInfo(label->font()).family(),
                                           label->font().pixelSize()));
}

// Run as it is, the designed window fits and keeps its designed geometry; run
// on a 1366 x 768 screen at 200 % (a test of its own), the picture gives way.
void HelpWindowTest::itFitsTheScreenWithItsOkButton() {
    QRect frame;
    QRect available;
    QRect picture;
    QRect button;
    QWidget* focus = nullptr;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        // The focus can be read only after the window has become active.
        QTRY_VERIFY(QApplication::activeWindow() == modal);
        focus = QApplication::focusWidget();
        frame = modal->frameGeometry();
        available = modal->screen()->availableGeometry();
        picture = modal->findChild<QLabel*>(QStringLiteral("img_1"))->geometry();
        button = modal->findChild<QPushButton*>(QStringLiteral("btn_1"))->geometry();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(form2_->ShowModal(), TForm2::kResultOk);
    QCOMPARE(focus, form2_->findChild<QWidget*>(QStringLiteral("btn_1")));
    // The difference between frame and window is what the window manager adds. If it adds 8 x 30,
    // the designed frame is 605 x 422, whatever size the window was given on this screen.
    const QSize designedFrame = QSize(597, 392) + (frame.size() - form2_->size());
    // A 1366 x 768 screen at 200 % has only 683 x 384 logical pixels, less than the designed 392
    // in height even without a frame, so it takes the second half of the test.
    if (designedFrame.height() <= available.height() &&
        designedFrame.width() <= available.width()) {
        QCOMPARE(picture, QRect(8, 80, 527, 268));
        QCOMPARE(button, QRect(456, 352, 75, 25));
        return;
    }
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("frame %1x%2 at %3,%4")
                                                       .arg(frame.width())
                                                       .arg(frame.height())
                                                       .arg(frame.x())
                                                       .arg(frame.y())));
    QVERIFY(picture.width() < 527);
    // The picture keeps its proportions up to rounding, where one pixel of height changes the
    // product by 527. A width of 400 gives 107200 and a height of 203 gives 106981; the difference
    // of 219 passes.
    QVERIFY(std::abs(picture.width() * 268 - picture.height() * 527) <= 527);
    // The gap of 4 pixels survives the shrinking: as designed, the picture starts at 80 and is 268
    // high, so it ends at 348, and the button starts at 352. The 1 is there because
    // QRect::bottom() is the last row inside.
    QCOMPARE(button.top(), picture.bottom() + 1 + (352 - 348));
    QVERIFY(QRect(QPoint(), form2_->size()).contains(button));
}

void HelpWindowTest::screenReadersHearThePictureAndTheText() {
    const auto nameOf = [this](const char* control, QAccessible::Text text) {
        QWidget* widget = form2_->findChild<QWidget*>(QLatin1String(control));
        return QAccessible::queryAccessibleInterface(widget)->text(text);
    };
    // A label that shows a picture has no text of its own to read out, so its name and description
    // have to be set separately.
    QCOMPARE(nameOf("img_1", QAccessible::Name),
             QStringLiteral("Ekran programu KORVAN: Faktury VAT : Konfiguracja"));
    const QString description = nameOf("img_1", QAccessible::Description);
    QVERIFY2(description.contains(QStringLiteral("„Nazwa zbioru danych”")) &&
                 description.contains(QStringLiteral("FAKT2007.REK")),
             qPrintable(description));
    QVERIFY(nameOf("lbl_1", QAccessible::Name).startsWith(QStringLiteral("Abo określić")));
    QCOMPARE(nameOf("btn_1", QAccessible::Name), QStringLiteral("OK"));
}

void HelpWindowTest::thePictureIsDecodedAtFullSize() {
    auto* picture = form2_->findChild<QLabel*>(QStringLiteral("img_1"));
    QCOMPARE(picture->geometry(), QRect(8, 80, 527, 268));
    const QImage ours = korvan::gui::DecodeJpeg(HelpJpeg()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(ours.size(), QSize(527, 268));
    // Both sides are brought to the same pixel format first, because the label's pixmap may be
    // stored in another one. The shown picture must then match exactly, without any scaling.
    QCOMPARE(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32), ours);

    // Qt's own reader, used only here, as an independent decoder.
    QBuffer buffer;
    buffer.setData(HelpJpeg());
    QImageReader reader(&buffer, "jpeg");
    const QImage theirs = reader.read().convertToFormat(QImage::Format_RGB32);
    // Has to come before the loop, which reads both images at the same coordinates.
    QCOMPARE(theirs.size(), ours.size());
    int worst = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = theirs.pixel(x, y);
            // Keeps the largest gap in a single colour channel over the whole picture: (120, 64,
            // 30) against (121, 64, 28) counts as 2. JPEG decoders may round differently, so small
            // gaps are allowed.
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
}

// QTest calls this before init, so it may use the embedded resource but neither of the windows.
void HelpWindowTest::aDamagedJpegIsAnErrorNotACrash_data() {
    QTest::addColumn<QByteArray>("jpeg");
    const QByteArray good = HelpJpeg();
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("not a JPEG") << QByteArray("GIF89a not a jpeg at all");
    QTest::addRow("cut after the header") << good.left(600);
    QTest::addRow("cut in half") << good.left(good.size() / 2);
    QByteArray scrambled = good;
    for (qsizetype i = good.size() / 3; i < good.size() / 3 + 64; ++i) {
        // XOR with a value other than zero changes every one of the 64 bytes, whatever it held,
        // and the length stays the same.
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
    }
    QTest::addRow("scrambled data") << scrambled;
    QByteArray badMarker = good;
    // A JPEG starts with a two-byte marker, and the next marker follows at once, its code in the
    // byte at index 3. Zero is not a marker code.
    badMarker[3] = static_cast<char>(0x00);
    QTest::addRow("bad marker") << badMarker;
}

void HelpWindowTest::aDamagedJpegIsAnErrorNotACrash() {
    QFETCH(QByteArray, jpeg);
    try {
        korvan::gui::DecodeJpeg(jpeg);
        // QFAIL records the failure and returns without throwing, so the handler below does not
        // see it. The decoded image itself is of no interest.
        QFAIL("decoded without an error");
    } catch (const korvan::gui::EJpegError& error) {
        // The message must be long enough to tell the user something, not empty or a single word.
        QVERIFY(std::string(error.what()).size() > 20);
    }
}

// Qt ends the event loop when its last visible window closes; the hidden help
// window must not count as one.
void HelpWindowTest::closingTheMainWindowEndsTheProgram() {
    // No event loop runs here, so the test checks what Qt's quitting depends on: the application
    // setting, the main window's attribute, and no window left visible.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QVERIFY(form1_->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(form1_->close());
    // The help window still exists at this point and is in this list, so it is visibility that
    // counts.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }
}

int main(int argc, char** argv) {
    korvan::gui::TApplication app(argc, argv);
    HelpWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "help_window_test.moc"
