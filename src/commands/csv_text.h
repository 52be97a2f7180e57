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
  // A stored row's field: text, an integer, or either absent.
  CsvText& value(std::string_view text_value) { return text(text_value); }
  CsvText& value(std::int64_t integer_value) { return integer(integer_value); }
  template <class T>
  CsvText& value(const std::optional<T>& maybe) {
    if (maybe) return value(*maybe);
    separate();
    return *this;
  }
  void end_record();

  const std::string& str() const { return out_; }

 private:
  void separate();

  std::string out_;
  bool in_record_ = false;
};

}  // namespace commands
