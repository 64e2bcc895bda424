// How a tavo-cli command shows its result: the table for people (the default) or JSON for scripts.
// Every JSON document carries "version": kJsonVersion; the README lists each command's fields.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command_words.h"

namespace tavo {

enum class OutputFormat { Table, Json };

// Keys in the order they are written: "version" first, as the README lists them.
using Json = nlohmann::ordered_json;

constexpr int kJsonVersion = 1;

// --format table|json, to add to a command's options.
ValueOption FormatOption(OutputFormat& format);

// A number, or null when it has none (or is not finite).
Json JsonNumber(const std::optional<double>& value);
// Windows-1252 text as a JSON string (UTF-8).
Json JsonText(const std::string& cp1252);

// One line: the document without spaces, then a newline. False when stdout failed.
bool WriteJsonLine(const Json& document);

// An aligned text table: the header, then the rows, columns two blanks apart (UTF-8 widths).
std::string AlignedTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows);

// A number as the tables show it (%.6g).
std::string TableNumber(double value);

}  // namespace tavo
