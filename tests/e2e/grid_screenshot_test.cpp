// The grid's origin as the host draws it: games put solids at logical
// points, take a screenshot and the test probes its pixels.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_runner.h"
#include "e2e/screenshot_probe.h"

namespace {

// Red marks the logical point (0, 0), blue the screen's bottom-left corner
// and green its top-right corner, each given in the grid the game chose;
// red is drawn last.
const char *const MARKS = R"RB(
def marks args, left, bottom
  args.outputs.solids << { x: left, y: bottom, w: 20, h: 20, r: 0, g: 0, b: 255 }
  args.outputs.solids << { x: left + 1260, y: bottom + 700, w: 20, h: 20, r: 0, g: 255, b: 0 }
  args.outputs.solids << [0, 0, 10, 10, 255, 0, 0]
end

def shoot args, left, bottom
  args.outputs.screenshots << { x: left, y: bottom, w: 1280, h: 720, path: "shot.png", r: 1, g: 2, b: 3, a: 255 }
end
)RB";

}  // namespace

// The game never touches the grid: the command the runtime sends while it
// is constructed is what gives the first frame its coordinates.
TEST(GridScreenshot, FirstFrameDrawsWithTheStartupGrid) {
  picture shot;
  game_run run;
  ASSERT_TRUE(run_and_load(std::string(MARKS) + R"RB(
def tick args
  marks args, 0, 0
  shoot args, 0, 0 if Kernel.tick_count == 0
  $velk.request_quit if Kernel.tick_count == 2
end
)RB",
                           &shot, &run))
      << run.err << run.out;
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  ASSERT_EQ(shot.width, 1280u);
  ASSERT_EQ(shot.height, 720u);
  EXPECT_TRUE(is_colour(shot, 5, 715, 255, 0, 0));   // (0, 0) is the bottom-left corner
  // The blue corner mark beside it, left of where the notification strip
  // shows its logo while the main file's load is announced.
  EXPECT_TRUE(is_colour(shot, 5, 705, 0, 0, 255));
  EXPECT_TRUE(is_colour(shot, 1275, 5, 0, 255, 0));
}

// A game that centres the grid and goes back draws bottom-left again.
TEST(GridScreenshot, BackToBottomLeftAfterCentre) {
  picture shot;
  game_run run;
  ASSERT_TRUE(run_and_load(std::string(MARKS) + R"RB(
def tick args
  args.grid.origin_center! if Kernel.tick_count == 0
  args.grid.origin_bottom_left! if Kernel.tick_count == 2
  left = args.grid.left
  bottom = args.grid.bottom
  marks args, left, bottom
  shoot args, left, bottom if Kernel.tick_count == 4
  $velk.request_quit if Kernel.tick_count == 6
end
)RB",
                           &shot, &run))
      << run.err << run.out;
  EXPECT_TRUE(is_colour(shot, 5, 715, 255, 0, 0));
  EXPECT_TRUE(is_colour(shot, 1275, 5, 0, 255, 0));
}

// With the grid centred, (0, 0) is the middle of the screen and the corners
// are at -640, -360 and 640, 360, also in the screenshot frame, whose
// screen pass is drawn into the canvas first, and in the frames after it.
TEST(GridScreenshot, CentredGridPutsZeroInTheMiddle) {
  picture shot;
  game_run run;
  ASSERT_TRUE(run_and_load(std::string(MARKS) + R"RB(
def tick args
  args.grid.origin_center! if Kernel.tick_count == 0
  marks args, -640, -360
  shoot args, -640, -360 if Kernel.tick_count == 3
  $velk.request_quit if Kernel.tick_count == 5
end
)RB",
                           &shot, &run))
      << run.err << run.out;
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_TRUE(is_colour(shot, 645, 355, 255, 0, 0));  // logical 0..10 up from the middle
  EXPECT_TRUE(is_colour(shot, 645, 365, 230, 230, 230));
  EXPECT_TRUE(is_colour(shot, 5, 715, 0, 0, 255));
  EXPECT_TRUE(is_colour(shot, 1275, 5, 0, 255, 0));
}
