/*
 * Makes the test data and reads back the results: RecordBuilder sets bytes in a record held in
 * memory, Concat joins such records into the content of an invoice file, and WriteFile puts it on
 * disk. ReadFile, Exists and FolderEntries then show what a run left behind.
 */
#include "test_support.h"

#include "csv_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korvan::test {

void WriteCsv(const std::string& name, const std::vector<std::string_view>& lines) {
    TCsvFile file(TOutputFile(name, std::nullopt));
    file.AddAll(lines.size(), [&](std::size_t i) { return lines[i]; });
    file.Commit();
}

// The year goes in low byte first: 2007 is 0x07D7, stored as D7 07. Nothing is checked, so a test
// can build an impossible date such as 123-123-2007.
RecordBuilder& RecordBuilder::Date(unsigned day, unsigned month, unsigned year) {
    record_.bytes[faktura::kDateDay] = static_cast<std::uint8_t>(day);
    record_.bytes[faktura::kDateMonth] = static_cast<std::uint8_t>(month);
    record_.bytes[faktura::kDateYear] = static_cast<std::uint8_t>(year & 0xFFU);
    record_.bytes[faktura::kDateYear + 1] = static_cast<std::uint8_t>(year >> 8U);
    return *this;
}

// Keep the text within 255 bytes, as its size must fit the length byte, and within its field, or
// it runs on into the next one. Past the end of the record, at() throws. Bytes behind a shorter
// text keep their earlier values.
RecordBuilder& RecordBuilder::Text(std::size_t offset, const std::string& text) {
    record_.bytes.at(offset) = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        record_.bytes.at(offset + 1 + i) = static_cast<std::uint8_t>(text[i]);
    }
    return *this;
}

RecordBuilder& RecordBuilder::Byte(std::size_t offset, std::uint8_t value) {
    record_.bytes.at(offset) = value;
    return *this;
}

RecordBuilder& RecordBuilder::Row(std::size_t row, const std::string& text) {
    return Text(faktura::RowOffset(row), text);
}

std::string RecordBuilder::Bytes() const {
    return {reinterpret_cast<const char*>(record_.bytes.data()), record_.bytes.size()};
}

std::string Concat(const std::vector<RecordBuilder>& records) {
    std::string bytes;
    for (const RecordBuilder& record : records) {
        bytes += record.Bytes();
    }
    return bytes;
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + name);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks at the name itself and does not follow a link, so a link to a missing file still counts as
// existing.
bool Exists(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(Path(name), error));
}

// The order is whatever the file system gives, so sort before comparing. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Path(folder), error)) {
        names.push_back(Utf8(entry.path().filename()));
    }
    return names;
}

} // namespace korvan::test
