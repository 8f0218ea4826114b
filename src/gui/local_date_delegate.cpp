/*
 * Shows a file's modification time in the default QLocale's short format by replacing the text in
 * the style option.
 */
#include "local_date_delegate.h"

#include <QFileSystemModel>
#include <QLocale>

namespace korvan::gui {

QString TLocalDateDelegate::Text(const QModelIndex& index) const {
    const auto* model = qobject_cast<const QFileSystemModel*>(index.model());
    return model != nullptr ? QLocale().toString(model->lastModified(index), QLocale::ShortFormat)
                            : index.data().toString();
}

void TLocalDateDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    // The base call fills in the display text too, so it must run before the replacement.
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = Text(index);
}

} // namespace korvan::gui
