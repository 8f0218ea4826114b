#pragma once

#include <QLineEdit>

#include <memory>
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

    // The dialog the browse button opens; kept, so that it starts where it
    // was last used.
    QFileDialog& Dialog();

public slots:
    void Browse();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PrepareDialog();

    QFileDialog* dialog_ = nullptr;
};

} // namespace korvan::gui
