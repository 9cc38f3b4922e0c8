/*
 * Collects rows of text cells and writes them as an aligned table, CSV or JSON. Print chooses the
 * form: JSON is built whole by Json and then written, while the other two go out row by row, the
 * table after a first pass that measures the columns. Cells carry no type, so Json asks IsNumber
 * which of them may stand without quotes. Rows may differ in length from the header: JSON and the
 * table fill gaps with empty cells and drop extras, while CSV writes each row as it is.
 */
#include "TableOutput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/Text.h"

void AddFormatOption(CLI::App& cmd, OutputFormat& format) {
    const std::map<std::string, OutputFormat> names = {
        {"table", OutputFormat::Table}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}};
    // Names match in any case, so "JSON" works. The option writes to format by reference, so that
    // variable must outlive the parse; default_str only sets the text shown in the help, and the
    // real default is what the caller stored in format.
    cmd.add_option("--format", format, "Output format: table, csv or json")
        ->transform(CLI::CheckedTransformer(names, CLI::ignore_case))
        ->default_str("table");
}

namespace {

bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole cell must parse: "12abc" stops early, "1e999" is out of range, and "nan" or "inf"
    // parse but are not finite, so all of these count as text.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// Quotes a cell only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: 5" pipe becomes "5"" pipe".
std::string CsvCell(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The length of the UTF-8 character that starts at text[at]; 0 for a byte that starts none.
size_t Utf8CharacterLength(const std::string& text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // substr stops at the end of the text, so a character cut short there is checked with the
    // bytes that remain and never read past the end.
    return length > 0 && platform::IsValidUtf8(std::string_view(text).substr(at, length)) ? length : 0;
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size(); ++at) {
        // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex
        // digits.
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // A byte of a name that is no UTF-8 goes as U+DC00 + byte (Python's surrogateescape), so
        // that the text stays JSON and the name can be had back byte for byte.
        if (const size_t length = c < 0x80 ? 1 : Utf8CharacterLength(text, at); length != 1) {
            if (length == 0) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\udc%02x", c);
                out += buf;
            } else {
                out.append(text, at, length);
                // The loop's own step adds the last byte.
                at += length - 1;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Rounds to the given number of decimals: 1.23456 with 3 gives "1.235". Trailing zeros stay, so 2
// gives "2.000".
std::string FormatFloat(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string TableOutput::Json() const {
    std::string out = "[";
    for (size_t r = 0; r < rows_.size(); ++r) {
        out += r ? ",\n  {" : "\n  {";
        for (size_t c = 0; c < columns_.size(); ++c) {
            // A missing cell gives a temporary empty string, which the const reference keeps alive
            // for the loop body.
            const std::string& cell = c < rows_[r].size() ? rows_[r][c] : std::string();
            out += (c ? ", " : "") + JsonString(columns_[c]) + ": ";
            // A bare number keeps its own digits, so "1.50" is not rewritten as 1.5.
            out += IsNumber(cell) || cell == "true" || cell == "false" ? cell : JsonString(cell);
        }
        out += "}";
    }
    return out + (rows_.empty() ? "]" : "\n]");
}

void TableOutput::Print(OutputFormat format, FILE* out) const {
    if (format == OutputFormat::Json) {
        std::fprintf(out, "%s\n", Json().c_str());
        return;
    }
    if (format == OutputFormat::Csv) {
        std::string line;  // one write a line: tables of a long list have a row per file
        auto printRow = [&](const std::vector<std::string>& cells) {
            line.clear();
            for (size_t c = 0; c < cells.size(); ++c) (line += c ? "," : "") += CsvCell(cells[c]);
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), out);
        };
        printRow(columns_);
        for (const auto& row : rows_) printRow(row);
        return;
    }
    std::vector<size_t> width(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) width[c] = columns_[c].size();
    // Widths count bytes and cover every cell that will be printed; the padding below subtracts a
    // cell's size from its width, which would wrap round if a longer cell had been missed.
    for (const auto& row : rows_)
        for (size_t c = 0; c < row.size() && c < width.size(); ++c) width[c] = std::max(width[c], row[c].size());
    auto printRow = [&](const std::vector<std::string>& row) {
        std::string line;
        for (size_t c = 0; c < columns_.size(); ++c) {
            const std::string& cell = c < row.size() ? row[c] : std::string();
            const bool last = c + 1 == columns_.size();
            // Two spaces part the columns: "ab" in a column of width 4 is followed by 4 - 2 + 2 =
            // 4 spaces. The last column gets no padding, so lines have no added trailing blanks.
            line += cell + (last ? "" : std::string(width[c] - cell.size() + 2, ' '));
        }
        std::fprintf(out, "%s\n", line.c_str());
    };
    printRow(columns_);
    for (const auto& row : rows_) printRow(row);
}
