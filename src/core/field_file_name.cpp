/*
 * Turns the text of a file-name field into a name by trying it verbatim first, then choosing
 * between quote-aware word splitting and plain trimming. The existence test is a parameter; the
 * one-argument form passes the file system's.
 */
#include "field_file_name.h"

#include "platform/files.h"

namespace korvan {

namespace {

bool IsSpaceOrControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    // NUL is outside the range, so it counts as part of a name.
    return code >= 1 && code <= 32;
}

std::string FirstWord(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSpaceOrControl(text[i])) {
            ++i;
        } else if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            i += 2;
        } else {
            break;
        }
    }
    std::string word;
    // Quotes only group, so one word can mix both kinds: a"b c"d gives ab cd. A quote left open
    // takes everything to the end.
    while (i < text.size() && !IsSpaceOrControl(text[i])) {
        if (text[i] != '"') {
            word += text[i++];
            continue;
        }
        const std::size_t close = text.find('"', i + 1);
        const std::size_t end = close == std::string_view::npos ? text.size() : close;
        word.append(text.substr(i + 1, end - i - 1));
        i = close == std::string_view::npos ? text.size() : close + 1;
    }
    return word;
}

std::string Trimmed(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsSpaceOrControl(text[first])) {
        ++first;
    }
    // Stopping at first makes an all-blank text give an empty name.
    while (last > first && IsSpaceOrControl(text[last - 1])) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

} // namespace

std::string FieldFileName(std::string_view text,
                          const std::function<bool(const std::string&)>& isExistingFile) {
    std::string whole(text);
    // Tested before any trimming, so an existing name with blanks or quotes of its own comes back
    // untouched.
    if (isExistingFile(whole)) {
        return whole;
    }
    if (text.find('"') != std::string_view::npos) {
        return FirstWord(text);
    }
    return Trimmed(text);
}

std::string FieldFileName(std::string_view text) {
    return FieldFileName(text, [](const std::string& name) { return os::IsExistingFile(name); });
}

} // namespace korvan
