// What args.outputs puts on the screen: small games take a headless
// screenshot (software renderer), and the test decodes it and probes chosen
// pixels for the colour each layer, target or pixel array must leave there.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/game_runner.h"

namespace {

struct pixel {
  int r, g, b, a;
  bool operator==(const pixel &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const pixel &o) const { return !(*this == o); }
};

std::ostream &operator<<(std::ostream &out, const pixel &p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

struct picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgba;
  bool loaded() const { return width > 0; }
  // Screen coordinates: (0, 0) is the top-left pixel.
  pixel at(unsigned x, unsigned y) const {
    const unsigned char *p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

picture read_png(const std::string &path) {
  picture pic;
  unsigned char *data = nullptr;
  if (lodepng_decode32_file(&data, &pic.width, &pic.height, path.c_str()) != 0) return picture();
  pic.rgba.assign(data, data + static_cast<size_t>(pic.width) * pic.height * 4);
  free(data);
  return pic;
}

struct shot_run {
  game_run run;
  picture shot;
};

// Runs the game and reads the screenshot it writes into its own folder.
shot_run run_for_screenshot(const std::string &main_rb, const std::string &shot_name) {
  std::string game = make_game(main_rb);
  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 20;
  options.install_dir = make_install_copy();
  shot_run result;
  result.run = run_game(options);
  result.shot = read_png(game + "/" + shot_name);
  remove_tree(options.install_dir);
  remove_tree(game);
  return result;
}

// The logical screen is 1280 x 720 with the origin at the bottom left: a
// logical y becomes the screen row 720 - y.
unsigned row_of(int logical_y) { return static_cast<unsigned>(720 - logical_y); }

}  // namespace

// Sixteen layers as a staircase on one band (logical y 100 to 200): layer i
// starts 20 pixels right of layer i - 1 and reaches to x = 400, so each
// stripe shows its own layer only when every later layer is drawn over the
// earlier ones. Static layers are pushed once, on the first tick.
TEST(OutputsDraw, LayersAreDrawnInTheirFixedOrder) {
  shot_run result = run_for_screenshot(R"RUBY(
COLORS = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0], [255, 0, 255], [0, 255, 255],
          [128, 0, 0], [0, 128, 0], [0, 0, 128], [128, 128, 0], [128, 0, 128], [0, 128, 128],
          [255, 128, 0], [255, 0, 128], [128, 255, 0], [0, 128, 255]]
LAYERS = [:solids, :static_solids, :sprites, :static_sprites, :primitives, :static_primitives, :labels,
          :static_labels, :lines, :static_lines, :borders, :static_borders, :debug, :static_debug,
          :reserved, :static_reserved]

def layer_primitive index
  x = 20 * index
  r, g, b = COLORS[index]
  case LAYERS[index]
  when :sprites, :static_sprites
    { x: x, y: 100, w: 400 - x, h: 100, path: "white", r: r, g: g, b: b }
  when :labels, :static_labels
    [x, 190, "\u2588", 20, 0, r, g, b]
  when :lines, :static_lines
    { x: x, y: 150, x2: 400, y2: 150, r: r, g: g, b: b }
  when :borders, :static_borders
    [x, 100, 400 - x, 100, r, g, b]
  else
    [x, 100, 400 - x, 100, r, g, b].solid
  end
end

def tick args
  args.outputs.background_color = [30, 60, 90]
  white = args.pixel_array(:white)
  white.width = 1
  white.height = 1
  white.pixels = [0xFFFFFFFF]
  quads = args.pixel_array("quads")
  quads.width = 2
  quads.height = 2
  quads.pixels = [0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF]
  args.outputs.sprites << [800, 400, 100, 100, "quads"]
  LAYERS.each_with_index do |name, index|
    next if name.to_s.start_with?("static_") && Kernel.tick_count > 0
    args.outputs.send(name) << layer_primitive(index)
  end
  args.outputs.screenshots << [0, 0, 1280, 720, "layers.png"] if Kernel.tick_count == 3
  $velk.request_quit if Kernel.tick_count == 5
end
)RUBY",
                                       "layers.png");
  EXPECT_EQ(result.run.exit_code, 0) << result.run.out << result.run.err;
  ASSERT_TRUE(result.shot.loaded()) << result.run.out << result.run.err;
  ASSERT_EQ(result.shot.width, 1280u);
  ASSERT_EQ(result.shot.height, 720u);

  const pixel colors[16] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 0, 255},
                            {255, 0, 255, 255}, {0, 255, 255, 255}, {128, 0, 0, 255},   {0, 128, 0, 255},
                            {0, 0, 128, 255},   {128, 128, 0, 255}, {128, 0, 128, 255}, {0, 128, 128, 255},
                            {255, 128, 0, 255}, {255, 0, 128, 255}, {128, 255, 0, 255}, {0, 128, 255, 255}};
  const char *names[16] = {"solids",      "static_solids", "sprites",        "static_sprites",
                           "primitives",  "static_primitives", "labels",     "static_labels",
                           "lines",       "static_lines",  "borders",        "static_borders",
                           "debug",       "static_debug",  "reserved",       "static_reserved"};
  unsigned row = row_of(150);
  for (int i = 0; i < 16; i++) {
    // Borders are outlines: their left edge is the column to look at.
    bool border = i == 10 || i == 11;
    unsigned x = static_cast<unsigned>(20 * i + (border ? 0 : 10));
    EXPECT_EQ(result.shot.at(x, row), colors[i]) << "layer " << names[i] << " at x " << x;
  }
  EXPECT_EQ(result.shot.at(600, row_of(300)), (pixel{30, 60, 90, 255})) << "background";
  EXPECT_EQ(result.shot.at(100, row_of(250)), (pixel{30, 60, 90, 255})) << "above the band";

  // A 2 x 2 pixel array, rows from the top, stretched over 100 x 100.
  EXPECT_EQ(result.shot.at(825, row_of(475)), (pixel{255, 0, 0, 255})) << "top left";
  EXPECT_EQ(result.shot.at(875, row_of(475)), (pixel{0, 255, 0, 255})) << "top right";
  EXPECT_EQ(result.shot.at(825, row_of(425)), (pixel{0, 0, 255, 255})) << "bottom left";
  EXPECT_EQ(result.shot.at(875, row_of(425)), (pixel{255, 255, 255, 255})) << "bottom right";
}

// A render target is cleared to transparent white: drawn as a sprite, only
// what was drawn into it covers the window pass.
TEST(OutputsDraw, RenderTargetIsDrawnAsASpriteOverWhatLiesBelow) {
  shot_run result = run_for_screenshot(R"RUBY(
def tick args
  args.outputs.background_color = [40, 40, 40]
  target = args.outputs[:minimap]
  target.w = 100
  target.h = 100
  target.solids << [0, 0, 50, 100, 255, 0, 0]
  target.borders << [50, 0, 50, 100, 0, 0, 255]
  args.outputs.solids << [500, 100, 200, 200, 0, 255, 0]
  args.outputs.sprites << { x: 500, y: 100, w: 200, h: 200, path: :minimap }
  args.outputs.screenshots << { x: 0, y: 0, w: 1280, h: 720, path: "target.png" } if Kernel.tick_count == 2
  $velk.request_quit if Kernel.tick_count == 4
end
)RUBY",
                                       "target.png");
  EXPECT_EQ(result.run.exit_code, 0) << result.run.out << result.run.err;
  ASSERT_TRUE(result.shot.loaded()) << result.run.out << result.run.err;
  EXPECT_EQ(result.shot.at(550, row_of(200)), (pixel{255, 0, 0, 255})) << "the target's solid";
  EXPECT_EQ(result.shot.at(650, row_of(200)), (pixel{0, 255, 0, 255})) << "the window's solid through the target";
  EXPECT_EQ(result.shot.at(400, row_of(200)), (pixel{40, 40, 40, 255})) << "background beside the sprite";
}

// A primitive the walk cannot draw (a Hash with no kind in a mixed
// collection) stops that pass where it stands and pauses the game; being
// static, it fails again on every engine step while paused, and is
// exported once.
TEST(OutputsDraw, FailingPrimitiveCutsThePassShortAndPausesTheGame) {
  shot_run result = run_for_screenshot(R"RUBY(
module QuitWhilePaused
  def tick_velk_engine_after
    super
    return unless paused?
    @paused_steps = (@paused_steps || 0) + 1
    return unless @paused_steps == 30
    puts "paused at game tick #{Kernel.tick_count}"
    request_quit
  end
end
$velk.extend QuitWhilePaused

def tick args
  args.outputs.background_color = [40, 40, 40]
  args.outputs.solids << [0, 0, 100, 100, 255, 0, 0]
  args.outputs.sprites << [100, 0, 100, 100, "nothing.png", 0, 255, 0, 255, 0]
  args.outputs.static_primitives << { x: 0, y: 0, w: 10, h: 10, tag: :unmarked } if Kernel.tick_count == 2
  args.outputs.labels << [10, 300, "after", 0, 0, 255, 255, 255]
  args.outputs.borders << [300, 0, 100, 100, 0, 0, 255]
  args.outputs.reserved << [400, 0, 100, 100, 0, 0, 255].solid
  args.outputs.screenshots << [0, 0, 1280, 720, "cut.png"] if Kernel.tick_count == 2
end
)RUBY",
                                       "cut.png");
  EXPECT_EQ(result.run.exit_code, 0) << result.run.out << result.run.err;
  EXPECT_NE(result.run.out.find("paused at game tick 2\n"), std::string::npos) << result.run.out;
  EXPECT_EQ(count_of(result.run.out, "I don't know how to use the above"), 1u) << result.run.out;
  ASSERT_TRUE(result.shot.loaded()) << result.run.out << result.run.err;
  EXPECT_EQ(result.shot.at(50, row_of(50)), (pixel{255, 0, 0, 255})) << "solids come before the failure";
  pixel sprite = result.shot.at(150, row_of(50));
  EXPECT_NE(sprite, (pixel{40, 40, 40, 255})) << "sprites come before the failure";
  EXPECT_EQ(result.shot.at(300, row_of(50)), (pixel{40, 40, 40, 255})) << "borders come after it";
  EXPECT_EQ(result.shot.at(450, row_of(50)), (pixel{40, 40, 40, 255})) << "so do the overlays";
}
