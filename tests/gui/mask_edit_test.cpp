// The date field: typing under its mask, Escape.

#include "application.h"
#include "mask_edit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using korvan::gui::TMaskEdit;

class MaskEditTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dateFieldTyping_data();
    void dateFieldTyping();
    void dateFieldEscapeRestoresTheTextItHadOnFocus();

private:
    std::unique_ptr<QWidget> host_;
    TMaskEdit* field_ = nullptr;
    QLineEdit* other_ = nullptr; // somewhere for the focus to go
};

void MaskEditTest::init() {
    host_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host_.get());
    field_ = new TMaskEdit(host_.get());
    other_ = new QLineEdit(host_.get());
    layout->addWidget(field_);
    layout->addWidget(other_);
    host_->show();
    host_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host_.get()));
}

void MaskEditTest::cleanup() {
    host_.reset();
}

void MaskEditTest::dateFieldTyping_data() {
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

void MaskEditTest::dateFieldTyping() {
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    TMaskEdit* field = field_;
    field->setFocus();
    field->SetText(start);
    field->setCursorPosition(cursor);
    QSignalSpy beeped(field, &TMaskEdit::beeped);
    QTest::keyClicks(field, keys);
    QCOMPARE(field->Text(), text);
    QCOMPARE(field->Text().size(), 10);
    QCOMPARE(beeped.count(), beeps);
    // Leaving a half-filled field shows nothing.
    other_->setFocus();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void MaskEditTest::dateFieldEscapeRestoresTheTextItHadOnFocus() {
    TMaskEdit* field = field_;
    other_->setFocus();
    field->SetText(QStringLiteral("05-03-2007"));
    field->setFocus();
    field->setCursorPosition(0);
    QTest::keyClicks(field, QStringLiteral("11"));
    QCOMPARE(field->Text(), QStringLiteral("11-03-2007"));
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->Text(), QStringLiteral("05-03-2007"));
    QVERIFY(host_->isVisible());
}

int main(int argc, char** argv) {
    korvan::gui::TApplication app(argc, argv);
    MaskEditTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "mask_edit_test.moc"
