/*
 * Checks a finished zip package by reading it back from disk, and answers only yes or no. The
 * directory at the file's end is read first and turned into a list of parts; each part is then
 * inflated and measured against its directory entry. A failed read, a record out of place and a
 * mismatch all end in the same false, with no reason given. Nothing is shared between calls, and
 * memory stays small however large a part is, as inflated data is dropped piece by piece.
 */
#include "workbook_check.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kDeflated = 8;

// Zip numbers are stored lowest byte first, so the loop runs from the last byte down: 50 4b 05 06
// gives 0x06054b50. The caller must have made sure that at + size lies within bytes, and size may
// be at most 4.
std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::optional<std::string> ReadExactly(const os::SharedReadFile& file, std::uint64_t offset,
                                       std::size_t size) {
    std::string bytes(size, '\0');
    if (file.ReadAt(offset, bytes.data(), size) != size) {
        return std::nullopt;
    }
    return bytes;
}

// One directory entry. The sizes and checksum to compare with come from here, not from the part's
// local header.
struct Part {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t headerOffset = 0;
};

// The XML's first element, after its declaration.
std::string_view RootName(std::string_view xml) {
    std::size_t start = xml.find('<');
    if (start != std::string_view::npos && xml.substr(start, 2) == "<?") {
        start = xml.find('<', start + 2);
    }
    if (start == std::string_view::npos) {
        return {};
    }
    // The name ends at a space, a line break, "/" or ">", so "<Types xmlns=..." gives "Types".
    const std::size_t end = xml.find_first_of(" \t\r\n/>", start + 1);
    return end == std::string_view::npos ? std::string_view()
                                         : xml.substr(start + 1, end - start - 1);
}

bool ClosesItsRoot(std::string_view head, std::string_view tail) {
    const std::string_view root = RootName(head);
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) {
        tail.remove_suffix(1);
    }
    return !root.empty() && tail.ends_with("</" + std::string(root) + ">");
}

// Inflates the part in pieces, keeping its start and its end.
bool PartIsWhole(const os::SharedReadFile& file, const Part& part) {
    const std::optional<std::string> header =
        ReadExactly(file, part.headerOffset, kLocalHeaderSize);
    // A part stored without compression is refused too, as only deflated data is read below.
    if (!header || Little(*header, 0, 4) != kLocalHeader || part.method != kDeflated) {
        return false;
    }
    // The data starts after the local header's own name and extra field, whose lengths may differ
    // from the directory's. With the header at 0, a 19-byte name and no extra field it starts at
    // 49.
    std::uint64_t offset = std::uint64_t{part.headerOffset} + kLocalHeaderSize +
                           Little(*header, 26, 2) + Little(*header, 28, 2);
    z_stream stream{};
    // Negative window bits mean raw deflate data, which is how zip holds it, without zlib's header
    // and checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return false;
    }
    constexpr std::size_t kPiece = 64 << 10;
    constexpr std::size_t kKept = 256;
    std::vector<unsigned char> in(kPiece);
    std::vector<unsigned char> out(kPiece);
    std::string head;
    std::string tail;
    std::uint64_t left = part.packedSize;
    std::uint64_t inflated = 0;
    uLong crc = crc32(0, nullptr, 0);
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && left > 0) {
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, kPiece));
            if (file.ReadAt(offset, in.data(), size) != size) {
                // The status is still Z_OK here, so the check after the loop refuses the part.
                break;
            }
            offset += size;
            left -= size;
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(size);
        }
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const std::string_view piece(reinterpret_cast<const char*>(out.data()),
                                     out.size() - stream.avail_out);
        inflated += piece.size();
        crc = crc32(crc, out.data(), static_cast<uInt>(piece.size()));
        if (head.size() < kKept) {
            head.append(piece.substr(0, kKept - head.size()));
        }
        tail.append(piece);
        // Trimming waits until more than 512 bytes have gathered, then keeps the last 256: 500 and
        // 100 more make 600, of which 344 go.
        if (tail.size() > 2 * kKept) {
            tail.erase(0, tail.size() - kKept);
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && left == 0) {
            break; // the data ended before the stream did
        }
        // Running out of input is no error while packed bytes are left; the next turn reads more.
        // The test above must come first, or a cut stream would loop for ever.
        if (status == Z_BUF_ERROR) {
            status = Z_OK;
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || inflated != part.size || crc != part.crc) {
        return false;
    }
    const bool xml = part.name.ends_with(".xml") || part.name.ends_with(".rels");
    return !xml || ClosesItsRoot(head, tail);
}

std::optional<std::vector<Part>> ReadDirectory(const os::SharedReadFile& file) {
    const std::uint64_t size = file.Size();
    if (size < kEndOfDirectorySize) {
        return std::nullopt;
    }
    const std::optional<std::string> end =
        ReadExactly(file, size - kEndOfDirectorySize, kEndOfDirectorySize);
    if (!end || Little(*end, 0, 4) != kEndOfDirectory) {
        return std::nullopt;
    }
    const std::size_t count = Little(*end, 10, 2);
    const std::uint32_t directorySize = Little(*end, 12, 4);
    const std::uint32_t directoryOffset = Little(*end, 16, 4);
    // Directory and end record must fill the file exactly to its end: offset 1000 and size 200
    // need a file of 1222 bytes. This also bounds the read below by the file's size.
    if (std::uint64_t{directoryOffset} + directorySize + kEndOfDirectorySize != size) {
        return std::nullopt;
    }
    const std::optional<std::string> directory = ReadExactly(file, directoryOffset, directorySize);
    if (!directory) {
        return std::nullopt;
    }
    std::vector<Part> parts;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The fixed 46 bytes must be there before the lengths in them are read; the second check
        // covers the name, extra field and comment.
        if (at + kDirectoryEntrySize > directory->size() ||
            Little(*directory, at, 4) != kDirectoryEntry) {
            return std::nullopt;
        }
        const std::size_t nameSize = Little(*directory, at + 28, 2);
        const std::size_t entrySize = kDirectoryEntrySize + nameSize +
                                      Little(*directory, at + 30, 2) +
                                      Little(*directory, at + 32, 2);
        if (at + entrySize > directory->size()) {
            return std::nullopt;
        }
        parts.push_back({.name = directory->substr(at + kDirectoryEntrySize, nameSize),
                         .method = static_cast<std::uint16_t>(Little(*directory, at + 10, 2)),
                         .crc = Little(*directory, at + 16, 4),
                         .packedSize = Little(*directory, at + 20, 4),
                         .size = Little(*directory, at + 24, 4),
                         .headerOffset = Little(*directory, at + 42, 4)});
        at += entrySize;
    }
    // Bytes left over after the counted entries mean that count and directory disagree.
    return at == directory->size() ? std::optional(parts) : std::nullopt;
}

} // namespace

bool WorkbookIsWhole(const os::SharedReadFile& file) {
    const std::optional<std::vector<Part>> parts = ReadDirectory(file);
    if (!parts || parts->empty()) {
        return false;
    }
    for (const Part& part : *parts) {
        if (!PartIsWhole(file, part)) {
            return false;
        }
    }
    return true;
}

} // namespace korvan
