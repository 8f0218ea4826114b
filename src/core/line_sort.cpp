#include "line_sort.h"

#include "os_access.h"
#include "windows1250.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace korvan {

namespace {

// Qt's own system locale lets LANG override LC_COLLATE, so the POSIX order is
// followed here. In the C locale Qt compares code points, which puts every
// Polish letter after z; our users expect Polish order there.
QLocale CollationLocale() {
    const std::string name = os::CollationLocaleName();
    if (name.empty() || name == "C" || name == "POSIX") {
        return QLocale(QLocale::Polish, QLocale::Poland);
    }
    const QLocale locale(QString::fromStdString(name));
    return locale.language() == QLocale::C ? QLocale(QLocale::Polish, QLocale::Poland) : locale;
}

QCollator UserCollator() {
    QCollator collator(CollationLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

void SortLines(std::vector<std::string>& lines) {
    const QCollator collator = UserCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(lines.size());
    for (const std::string& line : lines) {
        keys.push_back(collator.sortKey(DecodeWindows1250(line)));
    }
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
        return keys[a].compare(keys[b]) < 0;
    });
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(lines[index]));
    }
    lines = std::move(sorted);
}

} // namespace korvan
