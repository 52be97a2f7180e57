#include "commands/csv_text.h"

namespace commands {

void CsvText::separate() {
  if (in_record_) out_ += ',';
  in_record_ = true;
}

CsvText& CsvText::text(std::string_view value) {
  separate();
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    out_ += value;
    return *this;
  }
  out_ += '"';
  for (char c : value) {
    if (c == '"') out_ += '"';
    out_ += c;
  }
  out_ += '"';
  return *this;
}

CsvText& CsvText::integer(std::int64_t value) {
  separate();
  out_ += std::to_string(value);
  return *this;
}

void CsvText::end_record() {
  out_ += '\n';
  in_record_ = false;
}

}  // namespace commands
