#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace korvan::test {

// What a modal message box showed.
struct SeenBox {
    bool seen = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    int width = 0;
    Qt::WindowFlags flags;
};

// Arms a watcher before the action that opens a modal box: once the box is
// up, it is recorded and closed with its OK button. Gives up after timeoutMs.
inline void CloseNextMessageBox(SeenBox& seen, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, &seen, timeoutMs] {
        *elapsed += 10;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr && *elapsed < timeoutMs) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (box == nullptr) {
            return;
        }
        seen.seen = true;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = static_cast<int>(box->buttons().size());
        seen.width = box->width();
        seen.flags = box->windowFlags();
        box->button(QMessageBox::Ok)->click();
    });
    timer->start(10);
}

// Arms a watcher that records and closes whatever modal widget comes up.
inline void CloseNextModal(const std::function<void(QWidget*)>& handle, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, handle, timeoutMs] {
        *elapsed += 10;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && *elapsed < timeoutMs) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (modal != nullptr) {
            handle(modal);
            // A handler that failed half-way must not leave the test hanging.
            if (modal->isVisible()) {
                modal->close();
            }
        }
    });
    timer->start(10);
}

// In the browse dialog (Qt's own, as the tests use it), the name typed into
// its name box and Enter pressed, as a user would. False where the modal
// widget is no such dialog.
inline bool ConfirmNameInFileDialog(QWidget* modal, const QString& name) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    auto* nameBox =
        dialog == nullptr ? nullptr : dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (nameBox == nullptr) {
        return false;
    }
    nameBox->setText(name);
    QTest::keyClick(nameBox, Qt::Key_Return);
    return true;
}

} // namespace korvan::test
