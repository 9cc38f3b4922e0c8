/*
 * Writes rows of text cells as an aligned table, CSV or JSON. Print chooses the form and hands
 * JSON to Json(), which builds the whole text first, while the other two are written row by row.
 * Cells carry no type, so JSON decides from the text whether a cell is a bare value or a string.
 */
#include "TableOutput.h"

#include <algorithm>
#include <charconv>
#include <cmath>

void AddFormatOption(CLI::App& cmd, OutputFormat& format) {
    // Maps the names to the enum in any letter case and rejects other text. The default string
    // serves the help output only; the value used without the option is what format already holds.
    const std::map<std::string, OutputFormat> names = {
        {"table", OutputFormat::Table}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}};
    cmd.add_option("--format", format, "Output format: table, csv or json")
        ->transform(CLI::CheckedTransformer(names, CLI::ignore_case))
        ->default_str("table");
}

namespace {

// The whole cell must be a finite number. "12 MB", "nan" and an empty cell are not, and so become
// JSON strings.
bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// Quotes a cell only when it holds a comma, a quote or a line feed, and doubles the quotes inside:
// a"b becomes "a""b".
std::string CsvCell(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that the bytes of non-ASCII UTF-8 text compare above 0x20 and pass through
    // unchanged; as negative chars they would be escaped as control characters.
    for (unsigned char c : text) {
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
            // A row shorter than the header gives empty strings for the missing columns, and cells
            // beyond the header are not written.
            const std::string& cell = c < rows_[r].size() ? rows_[r][c] : std::string();
            out += (c ? ", " : "") + JsonString(columns_[c]) + ": ";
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
        // Rows go out as they are here: a short one is not filled up to the header's length.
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
    // Each column is as wide as its longest cell or its title, counted in bytes.
    std::vector<size_t> width(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) width[c] = columns_[c].size();
    for (const auto& row : rows_)
        for (size_t c = 0; c < row.size() && c < width.size(); ++c) width[c] = std::max(width[c], row[c].size());
    auto printRow = [&](const std::vector<std::string>& row) {
        std::string line;
        for (size_t c = 0; c < columns_.size(); ++c) {
            const std::string& cell = c < row.size() ? row[c] : std::string();
            const bool last = c + 1 == columns_.size();
            // Pads to the column's width plus two spaces: a cell of 3 in a column of 8 gets 7. The
            // widths cover all rows, so the unsigned subtraction cannot wrap. The last column gets
            // no padding, which keeps lines free of trailing blanks.
            line += cell + (last ? "" : std::string(width[c] - cell.size() + 2, ' '));
        }
        std::fprintf(out, "%s\n", line.c_str());
    };
    printRow(columns_);
    for (const auto& row : rows_) printRow(row);
}
