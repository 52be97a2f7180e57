#include "update/progress_pacer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace std::chrono_literals;

TEST(ProgressPacer, HoldsChunksBackWithinAnIntervalAndKeepsTheTotalExact) {
  update::ProgressPacer::Clock::time_point now{};
  std::vector<std::uint64_t> emitted;
  update::ProgressPacer pacer(
      50ms, [&](std::uint64_t length) { emitted.push_back(length); }, [&] { return now; });

  pacer.add(10);  // the first chunk goes out at once
  for (int i = 0; i < 9; ++i) {
    now += 10ms;
    pacer.add(100);
  }
  // 10 ms steps: one event per 50 ms.
  EXPECT_EQ(emitted, (std::vector<std::uint64_t>{10, 500}));
  pacer.flush();
  pacer.flush();  // nothing held back: no empty event
  EXPECT_EQ(emitted, (std::vector<std::uint64_t>{10, 500, 400}));
  EXPECT_EQ(std::accumulate(emitted.begin(), emitted.end(), std::uint64_t{0}), 910u);
}
