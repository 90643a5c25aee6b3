// The controller configuration screen in the real executable: a raw joystick
// reported through the runtime's callback takes over the screen, and the
// game's own tick waits meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_runner.h"
#include "e2e/screenshot_probe.h"

// The screen's tick is wrapped so the fixture can act at chosen engine ticks
// while the game's tick is held back: it presses the joystick's button 0
// (the A button) and, 20 ticks into the B prompt, takes the screenshot.
TEST(ControllerConfigScreen, TakesOverTheScreenAndAsksForEachPart) {
  picture shot;
  game_run run;
  ASSERT_TRUE(run_and_load(R"RB(
module ScreenProbe
  def tick(args)
    shown = super
    if @target && @fading == 0 && @current_part == 0
      $asked_at = Kernel.global_tick_count
      rawjoystick_button(@target[0], 0, true)
    end
    if $asked_at && Kernel.global_tick_count == $asked_at + 20
      args.outputs.screenshots << { x: 0, y: 0, w: 1280, h: 720, path: "shot.png" }
      puts "game ticks while shown: #{$game_ticks}"
    end
    $velk.request_quit if $asked_at && Kernel.global_tick_count == $asked_at + 22
    shown
  end
end
Velk::Controller::Config.prepend ScreenProbe

def tick args
  $game_ticks = ($game_ticks || 0) + 1
  $velk.rawjoystick_connected(5, "Test, Pad", "03000000341200000100000000000000") if args.tick_count == 0
end
)RB",
                           &shot, &run))
      << run.err << run.out;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("game ticks while shown: 1\n"), std::string::npos) << run.out;
  EXPECT_TRUE(is_colour(shot, 5, 5, 255, 255, 255));            // the white page
  EXPECT_TRUE(is_colour(shot, 640, 300, 190, 192, 200));         // the controller's body
  // The pulsing red frame around the B button (corner 960, 323 in game
  // coordinates, 41 pixels wide): its left edge is red over the body.
  rgba frame = shot.at(960, 720 - 323 - 20);
  EXPECT_GT(frame.r, 200u);
  EXPECT_LT(frame.g, 120u);
}
