#include "server/http_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace server {
namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kMaxChunkLine = 1024;
constexpr std::size_t kMaxTrailerLines = kMaxHeaderCount;

// Waits for `events` on `fd` until the deadline; false when it passed.
bool wait_for(int fd, short events, HttpConnection::Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - HttpConnection::Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// The Content-Length value: digits only, or nothing.
std::optional<std::uint64_t> content_length(const std::string& text) {
  std::uint64_t length = 0;
  const auto end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, length);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
  return length;
}

}  // namespace

bool HttpConnection::fill(Clock::time_point deadline) {
  for (;;) {
    if (!wait_for(fd_, POLLIN, deadline)) return false;
    const auto old_size = buffer_.size();
    buffer_.resize(old_size + kReadChunk);
    const auto received = ::recv(fd_, buffer_.data() + old_size, kReadChunk, MSG_DONTWAIT);
    buffer_.resize(old_size + std::max<ssize_t>(received, 0));
    if (received > 0) return true;
    if (received == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
  }
}

std::variant<std::string, HttpConnection::HeadFailure> HttpConnection::read_head(Clock::duration idle,
                                                                                 Clock::duration head_time) {
  // Empty lines before a request are skipped, as clients may send one after a body.
  const auto skip_empty_lines = [this] {
    while (buffer_.starts_with("\r\n")) buffer_.erase(0, 2);
  };
  skip_empty_lines();
  const auto idle_end = Clock::now() + idle;
  while (buffer_.empty() || buffer_ == "\r") {
    if (!fill(idle_end)) return HeadFailure::closed;
    skip_empty_lines();
  }
  const auto deadline = Clock::now() + head_time;
  std::size_t searched = 0;
  for (;;) {
    const auto end = buffer_.find("\r\n\r\n", searched);
    if (end != std::string::npos) {
      if (end > kMaxHeadBytes) return HeadFailure::too_large;
      std::string head = buffer_.substr(0, end);
      buffer_.erase(0, end + 4);
      return head;
    }
    if (buffer_.size() > kMaxHeadBytes + 4) return HeadFailure::too_large;
    searched = buffer_.size() < 3 ? 0 : buffer_.size() - 3;
    if (!fill(deadline)) return Clock::now() >= deadline ? HeadFailure::timed_out : HeadFailure::closed;
  }
}

HttpConnection::BodyResult HttpConnection::read_body(HttpRequest& request, std::size_t max_bytes,
                                                     Clock::time_point deadline) {
  const auto encoding = request.header("Transfer-Encoding");
  const auto declared = request.header("Content-Length");
  if (encoding) {
    // A length beside a transfer coding lets two parsers disagree on where the body ends.
    if (declared || !equals_ignoring_case(*encoding, "chunked")) return BodyResult::failed;
    BodyResult failure = BodyResult::failed;
    return read_chunked(request.body, max_bytes, deadline, failure) ? BodyResult::read : failure;
  }
  if (!declared) return BodyResult::read;
  const auto length = content_length(*declared);
  if (!length || request.header_count("Content-Length") != 1) return BodyResult::failed;
  if (*length > max_bytes) return BodyResult::too_large;
  return take_bytes(request.body, static_cast<std::size_t>(*length), deadline) ? BodyResult::read
                                                                               : BodyResult::failed;
}

bool HttpConnection::read_chunked(std::string& body, std::size_t max_bytes, Clock::time_point deadline,
                                  BodyResult& failure) {
  std::string line;
  for (;;) {
    if (!take_line(line, kMaxChunkLine, deadline)) return false;
    const auto size_text = std::string_view(line).substr(0, line.find(';'));
    std::uint64_t size = 0;
    const auto parsed = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size, 16);
    if (size_text.empty() || parsed.ec != std::errc() || parsed.ptr != size_text.data() + size_text.size())
      return false;
    if (size == 0) break;
    if (size > max_bytes - body.size()) {
      failure = BodyResult::too_large;
      return false;
    }
    std::string crlf;
    if (!take_bytes(body, static_cast<std::size_t>(size), deadline) || !take_bytes(crlf, 2, deadline) ||
        crlf != "\r\n")
      return false;
  }
  // Trailer lines up to the empty one; their content is not used.
  for (std::size_t count = 0; count <= kMaxTrailerLines; ++count) {
    if (!take_line(line, kMaxChunkLine, deadline)) return false;
    if (line.empty()) return true;
  }
  return false;
}

bool HttpConnection::take_line(std::string& line, std::size_t max_length, Clock::time_point deadline) {
  for (;;) {
    const auto end = buffer_.find("\r\n");
    if (end != std::string::npos && end <= max_length) {
      line.assign(buffer_, 0, end);
      buffer_.erase(0, end + 2);
      return true;
    }
    if (end != std::string::npos || buffer_.size() > max_length + 1 || !fill(deadline)) return false;
  }
}

bool HttpConnection::take_bytes(std::string& out, std::size_t count, Clock::time_point deadline) {
  while (buffer_.size() < count) {
    // Large bodies go straight out of the buffer, which stays small.
    out.append(buffer_);
    count -= buffer_.size();
    buffer_.clear();
    if (!fill(deadline)) return false;
  }
  out.append(buffer_, 0, count);
  buffer_.erase(0, count);
  return true;
}

bool HttpConnection::send(std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!wait_for(fd_, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

void HttpConnection::finish(Clock::time_point deadline) {
  ::shutdown(fd_, SHUT_WR);
  // Enough for a client that sends a whole refused body before it reads the answer.
  constexpr std::size_t kMaxDrained = 4 * 1024 * 1024;
  std::size_t drained = 0;
  while (drained < kMaxDrained && fill(deadline)) {
    drained += buffer_.size();
    buffer_.clear();
  }
}

}  // namespace server
