// CaptureStore::try_current once the store is open: what every recorder tick pays to find the
// capture of the current identity.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "auth/auth_state.h"
#include "storage/capture_store.h"

namespace {

namespace fs = std::filesystem;

void BM_TryCurrentOpenWorkspace(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "orvalune-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("cannot create a temporary directory");
    return;
  }
  fs::path dir = pattern;
  {
    auto auth = auth::AuthState::load(dir / "session.json", false, "https://api.example.test",
                                      {.hosted_backend = [] { return false; }});
    auth::Session session{.access_token = "a",
                          .refresh_token = "r",
                          .view = {.business_id = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
                                   .user_id = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b"},
                          .backend_url = "https://api.example.test"};
    if (!auth->store(0, session)) state.SkipWithError("cannot store the session");
    storage::CaptureStore store(dir, auth);
    if (auto first = store.try_current(); !first || !*first) state.SkipWithError("no capture");
    for (auto _ : state) {
      auto capture = store.try_current();
      benchmark::DoNotOptimize(capture);
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_TryCurrentOpenWorkspace);

}  // namespace

BENCHMARK_MAIN();
