#pragma once
// HttpConnection: reads HTTP/1.x requests from one connected socket and writes the answers, every
// wait bounded by a deadline, so a slow or silent client only ever costs its own connection.
// Bytes read past one request stay for the next (pipelining).
//
// Does not own the socket: ConnectionSlots does, and closes it after the connection's thread ends.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "server/http_request.h"

namespace server {

class HttpConnection {
 public:
  using Clock = std::chrono::steady_clock;

  enum class HeadFailure {
    closed,     // the client closed or nothing came within the idle time
    timed_out,  // the head began but was not complete in time
    too_large,  // more than kMaxHeadBytes without the end of the head
  };
  enum class BodyResult { read, too_large, failed };

  explicit HttpConnection(int fd) : fd_(fd) {}

  // Waits up to `idle` for the first byte of the next request, then until `head_time` after that
  // byte for the rest of its head. Answers the head's text without the closing CRLF CRLF.
  std::variant<std::string, HeadFailure> read_head(Clock::duration idle, Clock::duration head_time);

  // Reads the body the head announces (Content-Length or chunked; none: empty) into
  // `request.body`. Over `max_bytes` (declared or sent) it stops: too_large. A broken framing, a
  // client that goes away or the deadline: failed.
  BodyResult read_body(HttpRequest& request, std::size_t max_bytes, Clock::time_point deadline);

  // False when the client did not take the bytes by the deadline or went away.
  bool send(std::string_view bytes, Clock::time_point deadline);

  // Before closing: says the server is done writing and reads what the client still sends, until
  // it closes or the deadline, so the answer is not lost to a reset over unread bytes.
  void finish(Clock::time_point deadline);

 private:
  // Reads what the socket has into `buffer_`; false at the deadline, on end of stream or error.
  bool fill(Clock::time_point deadline);
  bool read_chunked(std::string& body, std::size_t max_bytes, Clock::time_point deadline,
                    BodyResult& failure);
  // The next CRLF-ended line (without it), at most `max_length` long.
  bool take_line(std::string& line, std::size_t max_length, Clock::time_point deadline);
  bool take_bytes(std::string& out, std::size_t count, Clock::time_point deadline);

  int fd_;
  std::string buffer_;  // read and not used yet
};

}  // namespace server
