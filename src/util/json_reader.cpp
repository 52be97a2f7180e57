#include "util/json_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace util::json {

namespace {

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// Rust-style debug quoting, as the decoder shows a string it did not expect.
std::string quote_for_message(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

void append_utf8(std::string* out, std::uint32_t code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xc0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xe0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else {
    out->push_back(static_cast<char>(0xf0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
}

}  // namespace

std::string DecodeError::text() const {
  return fmt::format("{} at line {} column {}", message, line, column);
}

std::string format_double(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  // Shortest round-trip digits in scientific form, e.g. "-1.234e+33", then laid out again.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, end - buffer);
  std::string sign;
  if (sci.front() == '-') {
    sign = "-";
    sci.remove_prefix(1);
  }
  const auto e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  std::string out = sign;
  if (point > length && point <= 16) {
    out += digits + std::string(point - length, '0') + ".0";
  } else if (point > 0 && point <= 16) {
    out += digits.substr(0, point) + "." + digits.substr(point);
    if (point == length) out += "0";
  } else if (point > -5 && point <= 0) {
    out += "0." + std::string(-point, '0') + digits;
  } else if (length == 1) {
    out += digits + "e" + std::to_string(exponent);
  } else {
    out += digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
  }
  return out;
}

void Reader::fail_at(std::size_t index, std::string message) const {
  index = std::min(index, text_.size());
  const auto newline = text_.substr(0, index).rfind('\n');
  const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  const auto line = 1 + std::count(text_.begin(), text_.begin() + line_start, '\n');
  throw DecodeFailure(DecodeError{std::move(message), static_cast<std::size_t>(line), index - line_start});
}

void Reader::fail(std::string message) const {
  fail_at(pos_, std::move(message));
}

void Reader::fail_at_peek(std::string message) const {
  fail_at(pos_ + 1, std::move(message));
}

void Reader::skip_space() {
  while (!at_end() && (current() == ' ' || current() == '\t' || current() == '\n' || current() == '\r'))
    ++pos_;
}

int Reader::peek_value() {
  skip_space();
  return at_end() ? kEnd : current();
}

void Reader::enter() {
  if (++depth_ > kMaxDepth) fail_at_peek("recursion limit exceeded");
  first_ = true;
}

void Reader::expect_literal(std::string_view rest) {
  for (char expected : rest) {
    if (at_end()) fail_at_peek("EOF while parsing a value");
    if (text_[pos_++] != expected) fail("expected ident");
  }
}

bool Reader::take_null() {
  if (peek_value() != 'n') return false;
  ++pos_;
  expect_literal("ull");
  return true;
}

void Reader::copy_utf8_sequence(std::string* out) {
  const auto lead = static_cast<unsigned>(current());
  int extra = 0;
  std::uint32_t min = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    extra = 1, min = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    extra = 2, min = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    extra = 3, min = 0x10000;
  } else {
    fail_at_peek("invalid unicode code point");
  }
  std::uint32_t code = lead & (0x3f >> extra);
  for (int i = 1; i <= extra; ++i) {
    if (pos_ + i >= text_.size()) fail_at(text_.size(), "EOF while parsing a string");
    const auto next = static_cast<unsigned char>(text_[pos_ + i]);
    if ((next & 0xc0) != 0x80) fail_at(pos_ + i + 1, "invalid unicode code point");
    code = (code << 6) | (next & 0x3f);
  }
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
    fail_at(pos_ + extra + 1, "invalid unicode code point");
  if (out) out->append(text_.substr(pos_, extra + 1));
  pos_ += extra + 1;
}

unsigned Reader::parse_hex4() {
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) fail_at_peek("EOF while parsing a string");
    const char c = text_[pos_++];
    unsigned digit;
    if (is_digit(c)) {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      fail("invalid escape");
    }
    value = value * 16 + digit;
  }
  return value;
}

void Reader::parse_escape(std::string* out) {
  if (at_end()) fail_at_peek("EOF while parsing a string");
  const char c = text_[pos_++];
  char plain = 0;
  switch (c) {
    case '"':
      plain = '"';
      break;
    case '\\':
      plain = '\\';
      break;
    case '/':
      plain = '/';
      break;
    case 'b':
      plain = '\b';
      break;
    case 'f':
      plain = '\f';
      break;
    case 'n':
      plain = '\n';
      break;
    case 'r':
      plain = '\r';
      break;
    case 't':
      plain = '\t';
      break;
    case 'u':
      break;
    default:
      fail("invalid escape");
  }
  if (plain) {
    if (out) out->push_back(plain);
    return;
  }
  std::uint32_t code = parse_hex4();
  if (code >= 0xdc00 && code <= 0xdfff) fail("lone leading surrogate in hex escape");
  if (code >= 0xd800 && code <= 0xdbff) {
    if (text_.substr(pos_, 2) != "\\u") {
      if (pos_ + 2 > text_.size()) fail_at(text_.size(), "EOF while parsing a string");
      fail_at_peek("unexpected end of hex escape");
    }
    pos_ += 2;
    const unsigned low = parse_hex4();
    if (low < 0xdc00 || low > 0xdfff) fail("lone leading surrogate in hex escape");
    code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
  }
  if (out) append_utf8(out, code);
}

// Reads a string whose opening quote is the current byte; `out` may be null to skip it.
void Reader::parse_string_into(std::string* out) {
  ++pos_;
  while (true) {
    if (at_end()) fail_at_peek("EOF while parsing a string");
    const int c = current();
    if (c == '"') {
      ++pos_;
      return;
    }
    if (c == '\\') {
      ++pos_;
      parse_escape(out);
    } else if (c < 0x20) {
      fail_at_peek("control character (\\u0000-\\u001F) found while parsing a string");
    } else if (c < 0x80) {
      if (out) out->push_back(static_cast<char>(c));
      ++pos_;
    } else {
      copy_utf8_sequence(out);
    }
  }
}

Reader::Number Reader::parse_number(bool keep_huge) {
  const std::size_t start = pos_;
  const bool negative = current() == '-';
  if (negative) ++pos_;
  if (at_end()) fail_at_peek("EOF while parsing a value");
  if (!is_digit(current())) {
    ++pos_;
    fail("invalid number");
  }
  bool overflow = false;
  std::uint64_t magnitude = 0;
  if (current() == '0') {
    ++pos_;
    if (!at_end() && is_digit(current())) fail_at_peek("invalid number");
  } else {
    while (!at_end() && is_digit(current())) {
      const std::uint64_t digit = current() - '0';
      if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
      magnitude = magnitude * 10 + digit;
      ++pos_;
    }
  }
  bool fraction = false;
  if (!at_end() && current() == '.') {
    fraction = true;
    ++pos_;
    if (at_end()) fail_at_peek("EOF while parsing a value");
    if (!is_digit(current())) fail_at_peek("invalid number");
    while (!at_end() && is_digit(current())) ++pos_;
  }
  if (!at_end() && (current() == 'e' || current() == 'E')) {
    fraction = true;
    ++pos_;
    if (!at_end() && (current() == '+' || current() == '-')) ++pos_;
    if (at_end()) fail_at_peek("EOF while parsing a value");
    if (!is_digit(current())) {
      ++pos_;
      fail("invalid number");
    }
    while (!at_end() && is_digit(current())) ++pos_;
  }
  constexpr std::uint64_t kNegativeLimit = std::uint64_t{1} << 63;
  if (!fraction && !overflow && (!negative || magnitude <= kNegativeLimit)) {
    if (!negative) return Number{Number::Kind::Unsigned, magnitude};
    return Number{Number::Kind::Negative, magnitude};
  }
  double real = 0;
  const auto literal = text_.substr(start, pos_ - start);
  const auto result = std::from_chars(literal.data(), literal.data() + literal.size(), real);
  if (result.ec == std::errc::result_out_of_range) {
    const bool huge = overflows(literal);
    if (huge && !keep_huge) fail("number out of range");
    real = huge ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) real = -real;
  }
  if (!std::isfinite(real) && !keep_huge) fail("number out of range");
  return Number{Number::Kind::Float, 0, real};
}

// Whether a literal that a double cannot hold is too large rather than too small: its first
// significant digit stands at 10^order, and order plus the exponent decides.
bool Reader::overflows(std::string_view literal) const {
  const auto e = literal.find_first_of("eE");
  const std::string_view mantissa = literal.substr(0, e);
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = literal.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
    if (negative) exponent = -exponent;
  }
  const auto point = mantissa.find('.');
  const auto integer_end = point == std::string_view::npos ? mantissa.size() : point;
  const auto first = mantissa.find_first_of("123456789");
  const long long order = first < integer_end ? static_cast<long long>(integer_end - first) - 1
                                              : -static_cast<long long>(first - integer_end);
  return order + exponent > 0;
}

// Names the next value for a type-mismatch message, consuming it unless it is a container.
std::string Reader::describe_unexpected() {
  switch (peek_value()) {
    case kEnd:
      fail_at_peek("EOF while parsing a value");
    case 'n':
      ++pos_, expect_literal("ull");
      return "null";
    case 't':
      ++pos_, expect_literal("rue");
      return "boolean `true`";
    case 'f':
      ++pos_, expect_literal("alse");
      return "boolean `false`";
    case '[':
      return "sequence";
    case '{':
      return "map";
    case '"': {
      std::string text;
      parse_string_into(&text);
      return "string " + quote_for_message(text);
    }
    default:
      break;
  }
  if (current() != '-' && !is_digit(current())) fail_at_peek("expected value");
  const Number number = parse_number();
  switch (number.kind) {
    case Number::Kind::Unsigned:
      return fmt::format("integer `{}`", number.magnitude);
    case Number::Kind::Negative:
      return number.magnitude == 0 ? "integer `0`" : fmt::format("integer `-{}`", number.magnitude);
    case Number::Kind::Float:
      break;
  }
  return fmt::format("floating point `{}`", format_double(number.real));
}

void Reader::fail_type(std::string_view expected) {
  const std::string unexpected = describe_unexpected();
  fail(fmt::format("invalid type: {}, expected {}", unexpected, expected));
}

bool Reader::read_bool(std::string_view expected) {
  const int c = peek_value();
  if (c == 't' || c == 'f') {
    ++pos_;
    expect_literal(c == 't' ? "rue" : "alse");
    return c == 't';
  }
  fail_type(expected);
}

std::string Reader::read_string(std::string_view expected) {
  if (peek_value() != '"') fail_type(expected);
  std::string text;
  parse_string_into(&text);
  return text;
}

std::int64_t Reader::read_signed(std::int64_t min, std::int64_t max, std::string_view expected) {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) fail_type(expected);
  const Number number = parse_number();
  switch (number.kind) {
    case Number::Kind::Unsigned:
      if (number.magnitude <= static_cast<std::uint64_t>(max))
        return static_cast<std::int64_t>(number.magnitude);
      fail(fmt::format("invalid value: integer `{}`, expected {}", number.magnitude, expected));
    case Number::Kind::Negative: {
      // Two's-complement negation of the magnitude; it is at most 2^63 here.
      const auto value = static_cast<std::int64_t>(0 - number.magnitude);
      if (value >= min) return value;
      fail(fmt::format("invalid value: integer `{}`, expected {}", value, expected));
    }
    case Number::Kind::Float:
      break;
  }
  fail(fmt::format("invalid type: floating point `{}`, expected {}", format_double(number.real), expected));
}

std::uint64_t Reader::read_unsigned(std::uint64_t max, std::string_view expected) {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) fail_type(expected);
  const Number number = parse_number();
  switch (number.kind) {
    case Number::Kind::Unsigned:
      if (number.magnitude <= max) return number.magnitude;
      fail(fmt::format("invalid value: integer `{}`, expected {}", number.magnitude, expected));
    case Number::Kind::Negative:
      if (number.magnitude == 0) return 0;
      fail(fmt::format("invalid value: integer `-{}`, expected {}", number.magnitude, expected));
    case Number::Kind::Float:
      break;
  }
  fail(fmt::format("invalid type: floating point `{}`, expected {}", format_double(number.real), expected));
}

double Reader::read_double(std::string_view expected) {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) fail_type(expected);
  const Number number = parse_number();
  switch (number.kind) {
    case Number::Kind::Unsigned:
      return static_cast<double>(number.magnitude);
    case Number::Kind::Negative:
      return -static_cast<double>(number.magnitude);
    case Number::Kind::Float:
      break;
  }
  return number.real;
}

std::optional<std::int64_t> Reader::read_integer_within(std::int64_t limit, std::string_view expected) {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) fail_type(expected);
  const Number number = parse_number(true);
  const auto bound = static_cast<std::uint64_t>(limit);
  switch (number.kind) {
    case Number::Kind::Unsigned:
      if (number.magnitude <= bound) return static_cast<std::int64_t>(number.magnitude);
      return std::nullopt;
    case Number::Kind::Negative:
      if (number.magnitude <= bound) return -static_cast<std::int64_t>(number.magnitude);
      return std::nullopt;
    case Number::Kind::Float:
      break;
  }
  const double real = number.real;
  if (std::isfinite(real) && std::trunc(real) == real && std::fabs(real) <= static_cast<double>(limit))
    return static_cast<std::int64_t>(real);
  return std::nullopt;
}

void Reader::begin_object(std::string_view expected) {
  if (peek_value() != '{') fail_type(expected);
  enter();
  ++pos_;
}

std::optional<std::string> Reader::next_key() {
  int c = peek_value();
  if (c == '}') {
    ++pos_;
    leave();
    first_ = false;
    return std::nullopt;
  }
  if (c == kEnd) fail_at_peek("EOF while parsing an object");
  if (!first_) {
    if (c != ',') fail_at_peek("expected `,` or `}`");
    ++pos_;
    c = peek_value();
    if (c == '}') fail_at_peek("trailing comma");
    if (c == kEnd) fail_at_peek("EOF while parsing a value");
  }
  first_ = false;
  if (c != '"') fail_at_peek("key must be a string");
  std::string key;
  parse_string_into(&key);
  return key;
}

void Reader::read_colon() {
  const int c = peek_value();
  if (c == kEnd) fail_at_peek("EOF while parsing an object");
  if (c != ':') fail_at_peek("expected `:`");
  ++pos_;
}

void Reader::begin_array(std::string_view expected) {
  if (peek_value() != '[') fail_type(expected);
  enter();
  ++pos_;
}

bool Reader::has_element() {
  int c = peek_value();
  if (c == ']') return false;
  if (c == kEnd) fail_at_peek("EOF while parsing a list");
  if (!first_) {
    if (c != ',') fail_at_peek("expected `,` or `]`");
    ++pos_;
    c = peek_value();
    if (c == ']') fail_at_peek("trailing comma");
    if (c == kEnd) fail_at_peek("EOF while parsing a value");
  }
  first_ = false;
  return true;
}

void Reader::end_array() {
  const int c = peek_value();
  if (c == ']') {
    ++pos_;
    leave();
    first_ = false;
    return;
  }
  if (c == kEnd) fail_at_peek("EOF while parsing a list");
  if (c == ',') {
    ++pos_;
    if (peek_value() == ']') fail_at_peek("trailing comma");
  }
  fail_at_peek("trailing characters");
}

void Reader::skip_value() {
  switch (peek_value()) {
    case kEnd:
      fail_at_peek("EOF while parsing a value");
    case 'n':
      ++pos_, expect_literal("ull");
      return;
    case 't':
      ++pos_, expect_literal("rue");
      return;
    case 'f':
      ++pos_, expect_literal("alse");
      return;
    case '"':
      parse_string_into(nullptr);
      return;
    case '[':
      begin_array("a sequence");
      while (has_element()) skip_value();
      end_array();
      return;
    case '{':
      begin_object("a map");
      while (next_key()) {
        read_colon();
        skip_value();
      }
      return;
    default:
      break;
  }
  if (current() != '-' && !is_digit(current())) fail_at_peek("expected value");
  parse_number();
}

void Reader::finish() {
  if (peek_value() != kEnd) fail_at_peek("trailing characters");
}

}  // namespace util::json
