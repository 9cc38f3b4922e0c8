#pragma once
// Rows of named columns printed as an aligned table, as CSV with one header line, or as JSON.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

enum class OutputFormat { Table, Csv, Json };

// Adds --format table|csv|json to cmd.
void AddFormatOption(CLI::App& cmd, OutputFormat& format);

class TableOutput {
public:
    explicit TableOutput(std::vector<std::string> columns) : columns_(std::move(columns)) {}
    void AddRow(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    // Numbers stay bare in JSON; every other cell is a string.
    void Print(OutputFormat format, FILE* out = stdout) const;
    std::string Json() const;  // an array of objects

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<std::string>> rows_;
};

std::string JsonString(const std::string& text);
std::string FormatFloat(double value, int decimals = 3);
