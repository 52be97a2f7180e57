#include "support/hung_writes.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace support {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif

// Every call that writes to or syncs a file goes to the supervisor.
constexpr std::array<int, 7> kWrites = {SYS_write,    SYS_pwrite64, SYS_writev,   SYS_pwritev,
                                        SYS_pwritev2, SYS_fsync,    SYS_fdatasync};

// In the child: installs the filter and returns its listener, or -1.
int install_filter() {
  std::vector<sock_filter> code;
  code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0));
  code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  for (std::size_t i = 0; i < kWrites.size(); ++i) {
    const auto to_notify = static_cast<unsigned char>(kWrites.size() - i);
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(kWrites[i]), to_notify, 0));
  }
  code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(
      ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

void send_fd(int socket, int fd) {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
  (void)::sendmsg(socket, &message, 0);
}

util::UniqueFd receive_fd(int socket) {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  if (::recvmsg(socket, &message, MSG_CMSG_CLOEXEC) <= 0) return {};
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  if (!header || header->cmsg_type != SCM_RIGHTS) return {};
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
  return util::UniqueFd(fd);
}

// The file a thread's descriptor names.
std::string file_of(pid_t thread, std::uint64_t fd) {
  std::error_code failed;
  auto target =
      std::filesystem::read_symlink("/proc/" + std::to_string(thread) + "/fd/" + std::to_string(fd), failed);
  return failed ? std::string() : target.string();
}

// Until `fd` has something to read; false once `stop` has, or `fd` has nothing more to give (the
// child is gone).
bool waits_for(int fd, int stop) {
  std::array<pollfd, 2> ready{pollfd{fd, POLLIN, 0}, pollfd{stop, POLLIN, 0}};
  while (::poll(ready.data(), ready.size(), -1) < 0) {
  }
  return ready[1].revents == 0 && (ready[0].revents & POLLIN) != 0;
}

}  // namespace

HungWrites::HungWrites(std::filesystem::path folder) : folder_(std::move(folder)) {
  int pair[2], stop[2];
  if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0 || ::pipe2(stop, O_CLOEXEC) != 0)
    throw std::runtime_error("socketpair or pipe failed");
  parent_end_.reset(pair[0]);
  child_end_.reset(pair[1]);
  stop_read_.reset(stop[0]);
  stop_write_.reset(stop[1]);
  thread_ = std::jthread([this] { supervise(); });
}

HungWrites::~HungWrites() {
  [[maybe_unused]] auto n = ::write(stop_write_.get(), "x", 1);
  thread_.join();
}

std::function<void()> HungWrites::before_exec() {
  return [socket = child_end_.get()] {
    const int listener = install_filter();
    if (listener < 0) ::_exit(126);
    send_fd(socket, listener);
    ::close(listener);
  };
}

void HungWrites::supervise() {
  if (!waits_for(parent_end_.get(), stop_read_.get())) return;
  const auto listener = receive_fd(parent_end_.get());
  if (!listener.valid()) return;
  seccomp_notif_sizes sizes{};
  if (::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) return;
  std::vector<std::byte> request_bytes(std::max<std::size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
  std::vector<std::byte> response_bytes(
      std::max<std::size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
  auto* request = reinterpret_cast<seccomp_notif*>(request_bytes.data());
  auto* response = reinterpret_cast<seccomp_notif_resp*>(response_bytes.data());
  const auto under = folder_.string();
  while (waits_for(listener.get(), stop_read_.get())) {
    std::fill(request_bytes.begin(), request_bytes.end(), std::byte{0});
    if (::ioctl(listener.get(), SECCOMP_IOCTL_NOTIF_RECV, request) != 0) {
      if (errno == EINTR || errno == ENOENT) continue;
      return;  // the child is gone
    }
    if (hanging_ && file_of(static_cast<pid_t>(request->pid), request->data.args[0]).starts_with(under)) {
      ++held_;  // never answered
      continue;
    }
    std::fill(response_bytes.begin(), response_bytes.end(), std::byte{0});
    response->id = request->id;
    response->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    (void)::ioctl(listener.get(), SECCOMP_IOCTL_NOTIF_SEND, response);
  }
}

}  // namespace support
