// The frames-per-second meter.
#include <gtest/gtest.h>

#include "base/fps_meter.h"

TEST(FpsMeter, SteadySixteenMillisecondFramesReport63) {
  fps_meter meter{};
  meter.last_mark = 0;
  int fps = 0;
  // Eight full slots of 128 ms with 8 frames each: 64 frames in 1024 ms.
  for (uint64_t t = 16; t <= 16 * 8 * 10; t += 16) fps = fps_meter_tick_at(&meter, t);
  EXPECT_EQ(fps, 63);
}

TEST(FpsMeter, FirstTickCoversTheTimeSinceStart) {
  fps_meter meter{};
  EXPECT_EQ(fps_meter_tick_at(&meter, 0), 0);
  fps_meter fresh{};
  EXPECT_EQ(fps_meter_tick_at(&fresh, 200), 5);  // 1 frame in 200 ms
}
