#pragma once

#include <QStyledItemDelegate>

namespace korvan::gui {

// Shows a file list's modification dates in the program's locale (Polish)
// rather than the system's, which may be C or English.
class TLocalDateDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text shown for a cell of a file system model's date column.
    QString Text(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace korvan::gui
