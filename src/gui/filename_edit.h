#pragma once

#include <QLineEdit>

#include "platform/native_file_dialog.h"

#include <memory>
#include <optional>
#include <string>

class QFileDialog;

namespace korvan::gui {

// A text field for a file name with a browse button inside its frame (also
// Alt+Down). What the export takes from it is FileName(), not the text.
// The folder a user keeps documents in: where the CSV goes by default and
// where the browse dialog starts when it has nothing better.
QString UserDocumentsFolder();

// A path as the field shows it: in double quotes when it holds a blank and
// does not already begin with one, so that the field yields it whole.
QString QuotedForField(const QString& path);

class TFilenameEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit TFilenameEdit(QWidget* parent = nullptr);
    ~TFilenameEdit() override;

    // The file name the text yields, as the export takes it (UTF-8).
    std::string FileName() const;

    // Qt's dialog, which the browse button opens where the system has none
    // of its own or Qt is told to use none; kept, so that it starts where it
    // was last used.
    QFileDialog& Dialog();

public slots:
    void Browse();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TBrowseStart StartFromField() const;
    std::optional<QString> PickWithQtDialog(const TBrowseStart& start);
    std::optional<QString> PickWithSystemDialog(TBrowseStart start);

    QFileDialog* dialog_ = nullptr;
    // Not the working folder, which from the Start menu is the program's
    // own, full of DLLs.
    QString lastFolder_;
};

} // namespace korvan::gui
