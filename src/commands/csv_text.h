#pragma once
// CSV text built in memory: comma-separated fields, every record ending in a single line feed,
// a field quoted only when it holds a comma, a double quote, a carriage return or a line feed
// (inner quotes doubled), integers in plain decimal, an absent value as an empty field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace commands {

class CsvText {
 public:
  CsvText& text(std::string_view value);
  CsvText& integer(std::int64_t value);
  CsvText& text_or_empty(const std::optional<std::string>& value);
  CsvText& integer_or_empty(const std::optional<std::int64_t>& value);
  void end_record();

  const std::string& str() const { return out_; }

 private:
  void separate();

  std::string out_;
  bool in_record_ = false;
};

}  // namespace commands
