#pragma once
// The log of privacy-mode window shots refused for a cause: each cause is said once, and again
// only after a shot was kept meanwhile, so a covered window does not fill the log at every shot.
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace platform {

class RefusalLog {
 public:
  // Logs "privacy mode took no window shot: <cause>" under `target` unless said since the last keep.
  void refused(std::string_view target, const std::string& cause);
  void kept();

 private:
  std::mutex mutex_;
  std::set<std::string, std::less<>> said_;
};

}  // namespace platform
