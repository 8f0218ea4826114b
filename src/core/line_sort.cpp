#include "line_sort.h"

#include "platform/clock.h"
#include "platform/large_buffer.h"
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

// Lines compare from their first character, and most differ within the first
// few, so comparing decoded lines directly beats building a sort key for all
// of every line.
void SortLines(std::vector<std::string_view>& lines) {
    const QCollator collator = UserCollator();
    // All lines decoded into one buffer: one allocation instead of one a line.
    std::size_t total = 0;
    for (const std::string_view line : lines) {
        total += line.size();
    }
    const os::LargeBuffer buffer(total * sizeof(char16_t));
    std::vector<QStringView> decoded;
    decoded.reserve(lines.size());
    auto* next = static_cast<char16_t*>(buffer.Data());
    for (const std::string_view line : lines) {
        DecodeWindows1250Into(line, next);
        decoded.emplace_back(next, static_cast<qsizetype>(line.size()));
        next += line.size();
    }
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return collator.compare(decoded[a], decoded[b]) < 0;
    });
    std::vector<std::string_view> sorted;
    sorted.reserve(lines.size());
    for (const std::size_t index : order) {
        sorted.push_back(lines[index]);
    }
    lines = std::move(sorted);
}

} // namespace korvan
