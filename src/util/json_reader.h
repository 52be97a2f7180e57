#pragma once
// A strict, streaming JSON reader for the record codec. It reads one value at a time straight
// from the text, so duplicate keys and key order stay visible, and it reports failures the way
// the service's own decoder words them ("invalid type: string \"x\", expected i64"), each with
// the line and column where the reader stood.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace util::json {

// A decoding failure: the message and the 1-based line and the column (bytes into that line).
struct DecodeError {
  std::string message;
  std::size_t line = 1;
  std::size_t column = 0;

  // "message at line L column C".
  std::string text() const;
};

// Thrown by Reader; the codec catches it at the top and turns it into a DecodeError.
class DecodeFailure : public std::runtime_error {
 public:
  explicit DecodeFailure(DecodeError error) : std::runtime_error(error.message), error_(std::move(error)) {}
  const DecodeError& error() const { return error_; }

 private:
  DecodeError error_;
};

// Shortest text that reads back as the same double, laid out as "1.0", "0.001", "1e20", "1.5e-7".
std::string format_double(double value);

// Non-owning reader over `text`; the text must outlive it.
class Reader {
 public:
  // Deeper nesting than this is refused, so hostile input cannot exhaust the stack.
  static constexpr int kMaxDepth = 128;

  explicit Reader(std::string_view text) : text_(text) {}

  static constexpr int kEnd = -1;
  // First byte of the next value after white space, or kEnd at the end of the text.
  int peek_value();

  bool read_bool(std::string_view expected);
  std::string read_string(std::string_view expected);
  std::int64_t read_signed(std::int64_t min, std::int64_t max, std::string_view expected);
  std::uint64_t read_unsigned(std::uint64_t max, std::string_view expected);
  double read_double(std::string_view expected);
  // Any number: its value when it is a whole number within ±limit, else none (a fraction, a
  // number beyond the limit or beyond what a double can hold).
  std::optional<std::int64_t> read_integer_within(std::int64_t limit, std::string_view expected);
  // Consumes a null and answers true, or leaves any other value in place.
  bool take_null();

  // Objects: begin_object, then next_key until it answers none (the closing brace is then
  // consumed); after each key, read_colon and the value.
  void begin_object(std::string_view expected);
  std::optional<std::string> next_key();
  void read_colon();
  // Arrays: begin_array, has_element before each element, end_array after the last one read.
  void begin_array(std::string_view expected);
  bool has_element();
  void end_array();
  // True when the next value is an object or an array (the two forms of a record).
  bool at_object() { return peek_value() == '{'; }
  bool at_array() { return peek_value() == '['; }

  // Reads and drops any value, checking its syntax.
  void skip_value();
  // Only white space may follow the value.
  void finish();

  // Refuses the next value as a mismatch of type; consumes scalars as the message names them.
  [[noreturn]] void fail_type(std::string_view expected);
  // Failure at the current position (after what was consumed).
  [[noreturn]] void fail(std::string message) const;

 private:
  [[noreturn]] void fail_at_peek(std::string message) const;
  [[noreturn]] void fail_at(std::size_t index, std::string message) const;
  void skip_space();
  bool at_end() const { return pos_ >= text_.size(); }
  int current() const { return static_cast<unsigned char>(text_[pos_]); }
  void enter();
  void leave() { --depth_; }
  void expect_literal(std::string_view rest);
  void parse_string_into(std::string* out);
  void parse_escape(std::string* out);
  unsigned parse_hex4();
  void copy_utf8_sequence(std::string* out);

  struct Number {
    enum class Kind { Unsigned, Negative, Float } kind;
    std::uint64_t magnitude = 0;  // Unsigned: the value; Negative: its absolute value
    double real = 0;              // Float
  };
  // A number too large for a double fails unless `keep_huge`, which gives it as infinite.
  Number parse_number(bool keep_huge = false);
  bool overflows(std::string_view literal) const;
  std::string describe_unexpected();

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool first_ = true;  // no element or key read yet in the innermost open container
};

}  // namespace util::json
