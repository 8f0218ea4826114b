/*
 * Turns the command-line words into either the settings of an export, a request for help or the
 * version, or a usage error in Polish. Options are read first, from the left, until a word that is
 * not one; the words left are then counted and taken by position. Checks that involve more than
 * one option wait until every word is read, so the order in which options are given doesn't matter
 * to them.
 */
#include "arguments.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace korvan::cli {

namespace {

// Parse reads positions 0 to 3 and its usage message spells out the 4, so all of them change
// together.
constexpr std::size_t kPositionalCount = 4;

std::string Lowercase(std::string text) {
    // std::tolower is undefined for negative values, which a plain char may hold for bytes above
    // 127; hence the unsigned parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The value an option's word names, in any case; none for another word.
template <typename Value, std::size_t Count>
std::optional<Value> Named(const std::string& word,
                           const std::pair<const char*, Value> (&names)[Count]) {
    // Only the word is lowered, so the names in a table must be lowercase: "UTF-8" finds "utf-8",
    // but an entry with a capital would never match.
    const std::string lower = Lowercase(word);
    for (const auto& [name, value] : names) {
        if (lower == name) {
            return value;
        }
    }
    return std::nullopt;
}

constexpr std::pair<const char*, TCsvEncoding> kEncodings[] = {{"windows-1250", ceWindows1250},
                                                               {"utf-8", ceUtf8}};
constexpr std::pair<const char*, TFileFormat> kFileFormats[] = {{"csv", ffCsv}, {"xlsx", ffXlsx}};

// A lone "-" is too short to count as an option, which lets it stand as the output file, meaning
// standard output.
bool IsOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    ParsedArguments Parse() {
        std::size_t next = 0;
        for (; next < args_.size() && IsOption(args_[next]); ++next) {
            if (args_[next] == "--") {
                ++next;
                endedByDashes_ = true;
                break;
            }
            // Option gets next by reference and may move it onto the option's value, so the loop's
            // own ++next then steps past both.
            if (std::optional<ParsedArguments> stop = Option(next)) {
                return *stop;
            }
        }
        std::vector<std::string> positional(args_.begin() + static_cast<std::ptrdiff_t>(next),
                                            args_.end());
        // One exception to options coming first: --sort may also close the line, as the fifth word
        // after the four. After "--" it is an ordinary word, and five words are then too many.
        if (!endedByDashes_ && positional.size() == kPositionalCount + 1 &&
            positional.back() == "--sort") {
            parsed_.options.sort = true;
            positional.pop_back();
        }
        if (positional.size() != kPositionalCount) {
            const auto misplaced = std::find_if(positional.begin(), positional.end(), IsOption);
            if (!endedByDashes_ && misplaced != positional.end()) {
                return UsageError{"opcja " + *misplaced + " musi stać przed PLIK_FAKTUR"};
            }
            return UsageError{"oczekiwano 4 argumentów (PLIK_FAKTUR DATA_OD DATA_DO PLIK_CSV), "
                              "podano " +
                              std::to_string(positional.size())};
        }
        if (parsed_.options.format.byteOrderMark && parsed_.options.format.encoding != ceUtf8) {
            return UsageError{"--bom wymaga --encoding utf-8"};
        }
        parsed_.invoiceFile = positional[0];
        parsed_.dateFrom = positional[1];
        parsed_.dateTo = positional[2];
        parsed_.outputFile = positional[3];
        parsed_.options.toStandardOutput = parsed_.outputFile == "-";
        parsed_.options.fileFormat = fileFormat_.value_or(FileFormatForName(parsed_.outputFile));
        // The format is compared with the defaults, so this depends on what the options set, not
        // on whether they were given. It must follow the choice of the file format, which the
        // output file's name may decide.
        if (parsed_.options.fileFormat == ffXlsx && parsed_.options.format != TCsvFormat{}) {
            return UsageError{"--encoding, --bom i --quote dotyczą tylko pliku CSV, nie skoroszytu "
                              "XLSX"};
        }
        return parsed_;
    }

private:
    // The value of the option at index, after its "=" or as the next argument.
    std::optional<std::string> Value(std::size_t& index) const {
        const std::string& arg = args_[index];
        const std::size_t equals = arg.find('=');
        // "--format=" yields an empty string, not nullopt, and is then refused as an unknown name
        // rather than as a missing value.
        if (equals != std::string::npos) {
            return arg.substr(equals + 1);
        }
        if (index + 1 < args_.size()) {
            return args_[++index];
        }
        return std::nullopt;
    }

    // Takes the option at index (and its value, which may follow it); returns
    // what ends the parsing early, if anything does.
    std::optional<ParsedArguments> Option(std::size_t& index) {
        const std::string& arg = args_[index];
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name == "--format") {
            const std::optional<std::string> value = Value(index);
            if (!value) {
                return UsageError{"brak wartości opcji --format"};
            }
            fileFormat_ = Named(*value, kFileFormats);
            if (!fileFormat_) {
                return UsageError{"nieznany format \"" + *value + "\" (dozwolone: csv, xlsx)"};
            }
            return std::nullopt;
        }
        if (name == "--encoding") {
            const std::optional<std::string> given = Value(index);
            if (!given) {
                return UsageError{"brak wartości opcji --encoding"};
            }
            const std::string& value = *given;
            const std::optional<TCsvEncoding> encoding = Named(value, kEncodings);
            if (!encoding) {
                return UsageError{"nieznane kodowanie \"" + value +
                                  "\" (dozwolone: windows-1250, utf-8)"};
            }
            parsed_.options.format.encoding = *encoding;
            return std::nullopt;
        }
        // Options with a value have returned by now. Past this check the word holds no "=", so the
        // comparisons below can use all of it.
        if (equals != std::string::npos) {
            return UsageError{"opcja " + name + " nie przyjmuje wartości"};
        }
        // Ends the parsing at once: an error further left has already been returned, while words
        // further right are not looked at.
        if (arg == "--help" || arg == "-h") {
            return Request::Help;
        }
        if (arg == "--version") {
            return Request::Version;
        }
        if (arg == "--sort") {
            parsed_.options.sort = true;
        } else if (arg == "--bom") {
            parsed_.options.format.byteOrderMark = true;
        } else if (arg == "--quote") {
            parsed_.options.format.quote = true;
        } else if (arg == "--quiet") {
            parsed_.quiet = true;
        } else {
            return UsageError{"nieznana opcja " + arg};
        }
        return std::nullopt;
    }

    // A reference, not a copy: the list must outlive the parser, as it does in ParseArguments,
    // where the parser lasts for one expression.
    const std::vector<std::string>& args_;
    Arguments parsed_;
    std::optional<TFileFormat> fileFormat_; // none: the output file's name decides
    bool endedByDashes_ = false;
};

} // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
    return Parser(args).Parse();
}

} // namespace korvan::cli
