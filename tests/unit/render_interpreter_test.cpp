// The render-command interpreter on hand-made frames, drawn headless by the
// software renderer and read back pixel by pixel. The screen is 320 x 180
// logical pixels; with the default grid a rectangle at logical (x, y, w, h)
// has its top edge on screen row 180 - y - h.
#include <vector>
#include "render/render_commands.h"
#include "render/textures.h"
#include "render_test_support.h"
#include "test_writers.h"

namespace {

const rgba BLACK = {0, 0, 0, 255};
const rgba RED = {255, 0, 0, 255};
const rgba GREEN = {0, 255, 0, 255};
const rgba BLUE = {0, 0, 255, 255};
const rgba WHITE = {255, 255, 255, 255};

// Screen row of logical row y (counted from the bottom).
int row(int y) {
  return 179 - y;
}

std::vector<uint8_t> solid_image(unsigned w, unsigned h, rgba c) {
  std::vector<uint8_t> pixels;
  for (unsigned i = 0; i < w * h; i++) pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
  return pixels;
}

// 32 x 32: top-left red, top-right green, bottom-left blue, bottom-right white.
std::vector<uint8_t> four_colour_image() {
  std::vector<uint8_t> pixels;
  for (unsigned y = 0; y < 32; y++) {
    for (unsigned x = 0; x < 32; x++) {
      rgba c = y < 16 ? (x < 16 ? RED : GREEN) : (x < 16 ? BLUE : WHITE);
      pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
    }
  }
  return pixels;
}

class InterpreterTest : public RenderTest {
 protected:
  // A frame with the default grid and one screen pass opened.
  message_buffer *screen_frame(rgba background = BLACK) {
    message_buffer *b = frame();
    put_default_grid(b, logical_height());
    put_passes(b, 1, 0);
    put_pass_header(b, background, nullptr, 320, 180);
    return b;
  }
};

TEST_F(InterpreterTest, RecordsOfAPassAreLayeredInOrder) {
  message_buffer *b = screen_frame({10, 20, 30, 255});
  put_solid(b, 0, 0, 100, 100, RED);
  put_solid(b, 50, 50, 100, 100, GREEN);
  put_border(b, 200, 20, 50, 50, BLUE);
  put_end_pass(b);
  rc->screen_not_cleared = 1;
  run(b);

  EXPECT_EQ(screen_pixel(25, row(25)), RED);
  EXPECT_EQ(screen_pixel(75, row(75)), GREEN);  // the later solid is on top
  EXPECT_EQ(screen_pixel(125, row(125)), GREEN);
  EXPECT_EQ(screen_pixel(200, row(40)), BLUE);  // border's left edge
  EXPECT_EQ(screen_pixel(225, row(40)), (rgba{10, 20, 30, 255}));  // inside the border
  EXPECT_EQ(screen_pixel(300, 5), (rgba{10, 20, 30, 255}));
  EXPECT_EQ(rc->screen_not_cleared, 0);
  EXPECT_EQ(rc->clear_r, 10);
  EXPECT_EQ(rc->clear_b, 30);
  EXPECT_TRUE(buffer_at_end(b));
}

TEST_F(InterpreterTest, BeforeTheGridIsSetRectanglesHaveNoSize) {
  message_buffer *b = frame();
  put_passes(b, 1, 0);
  put_pass_header(b, BLUE);
  put_solid(b, 0, 0, 320, 180, RED);
  put_end_pass(b);
  run(b);
  EXPECT_EQ(rc->grid_set, 0);
  EXPECT_EQ(screen_pixel(160, 90), BLUE);
  EXPECT_EQ(screen_pixel(0, 0), BLUE);
}

TEST_F(InterpreterTest, GridWithYDownAndAnOffsetOrigin) {
  message_buffer *b = frame();
  put_grid(b, 100, 10, 1);
  put_passes(b, 1, 0);
  put_pass_header(b, BLACK);
  put_solid(b, 0, 0, 20, 30, GREEN);
  put_end_pass(b);
  run(b);
  EXPECT_EQ(screen_pixel(100, 10), GREEN);
  EXPECT_EQ(screen_pixel(119, 39), GREEN);
  EXPECT_EQ(screen_pixel(120, 39), BLACK);
  EXPECT_EQ(screen_pixel(119, 40), BLACK);
  EXPECT_EQ(screen_pixel(99, 10), BLACK);
}

TEST_F(InterpreterTest, NegativeWidthAndHeightExtendLeftAndDown) {
  message_buffer *b = screen_frame();
  put_solid(b, 60, 60, -20, -10, RED);
  put_end_pass(b);
  run(b);
  EXPECT_EQ(screen_pixel(40, row(50)), RED);
  EXPECT_EQ(screen_pixel(59, row(59)), RED);
  EXPECT_EQ(screen_pixel(39, row(55)), BLACK);
  EXPECT_EQ(screen_pixel(60, row(55)), BLACK);
  EXPECT_EQ(screen_pixel(50, row(60)), BLACK);
}

TEST_F(InterpreterTest, RenderTargetIsDrawnIntoTheWindowAsASprite) {
  message_buffer *b = frame();
  put_default_grid(b, logical_height());
  put_passes(b, 2, 0);
  // The target's own grid: origin at its bottom, so y 0 is its bottom row.
  put_pass_header(b, BLUE, "minimap", 40, 40);
  put_solid(b, 0, 0, 40, 20, RED);
  put_end_pass(b);
  // Switching back to the screen takes the screen pass's height as origin.
  put_pass_header(b, BLACK, nullptr, 320, 180);
  sprite_args s;
  s.path = "minimap";
  s.x = 100;
  s.y = 50;
  s.w = 40;
  s.h = 40;
  put_sprite(b, s);
  put_end_pass(b);
  run(b);

  texture_cache_entry *entry = texture_cache_get(rc, "minimap");
  ASSERT_NE(entry->texture, nullptr);
  EXPECT_EQ(texture_pixel(entry->texture, 5, 5), BLUE);
  EXPECT_EQ(texture_pixel(entry->texture, 5, 35), RED);
  EXPECT_EQ(screen_pixel(110, row(85)), BLUE);  // upper half of the sprite
  EXPECT_EQ(screen_pixel(110, row(55)), RED);   // lower half
  EXPECT_EQ(screen_pixel(99, row(55)), BLACK);
  EXPECT_EQ(rc->grid_origin_y, 180);
  EXPECT_EQ(SDL_GetRenderTarget(rc->renderer), nullptr);
}

TEST_F(InterpreterTest, RenderTargetOfANewSizeGetsANewTexture) {
  int sizes[] = {16, 24};
  for (int size : sizes) {
    message_buffer *b = frame();
    put_default_grid(b, logical_height());
    put_passes(b, 1, 0);
    put_pass_header(b, GREEN, "grows", static_cast<uint32_t>(size), static_cast<uint32_t>(size));
    put_end_pass(b);
    run(b);
    int w = 0, h = 0;
    ASSERT_EQ(SDL_QueryTexture(texture_cache_get(rc, "grows")->texture, nullptr, nullptr, &w, &h), 0);
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
  }
}

TEST_F(InterpreterTest, TileAndSourceRectanglesPickTheirCorners) {
  put_png("quad.png", four_colour_image(), 32, 32);
  struct sprite_case {
    const char *what;
    float tile[4];
    float source[4];
    rgba top_left, bottom_right;  // of the drawn sprite
  };
  const sprite_case cases[] = {
      {"whole image", {0, 0, -1, -1}, {0, 0, -1, -1}, RED, WHITE},
      {"source from the bottom-left", {0, 0, -1, -1}, {0, 0, 16, 16}, BLUE, BLUE},
      {"source top-right", {0, 0, -1, -1}, {16, 16, 16, 16}, GREEN, GREEN},
      {"tile from the top-left", {0, 0, 16, 16}, {0, 0, -1, -1}, RED, RED},
      {"tile bottom-right", {16, 16, 16, 16}, {0, 0, -1, -1}, WHITE, WHITE},
      {"tile of full width", {0, 16, -1, 16}, {0, 0, -1, -1}, BLUE, WHITE},
  };
  for (const sprite_case &c : cases) {
    message_buffer *b = screen_frame();
    sprite_args s;
    s.path = "quad.png";
    s.x = 10;
    s.y = 10;
    s.w = 32;
    s.h = 32;
    s.tile_x = c.tile[0], s.tile_y = c.tile[1], s.tile_w = c.tile[2], s.tile_h = c.tile[3];
    s.source_x = c.source[0], s.source_y = c.source[1], s.source_w = c.source[2], s.source_h = c.source[3];
    put_sprite(b, s);
    put_end_pass(b);
    run(b);
    EXPECT_EQ(screen_pixel(11, row(40)), c.top_left) << c.what;
    EXPECT_EQ(screen_pixel(40, row(11)), c.bottom_right) << c.what;
  }
}

TEST_F(InterpreterTest, SpriteTintAndZeroWidth) {
  put_png("white.png", solid_image(4, 4, WHITE), 4, 4);
  message_buffer *b = screen_frame();
  sprite_args s;
  s.path = "white.png";
  s.x = 10, s.y = 10, s.w = 8, s.h = 8;
  s.b = 300;  // clamped to 255
  s.g = 0xFFFFFFF0u;  // negative as an i32: 0
  put_sprite(b, s);
  s.x = 30, s.w = 0;
  s.g = 255;
  put_sprite(b, s);
  put_end_pass(b);
  run(b);
  EXPECT_EQ(screen_pixel(12, row(12)), (rgba{255, 0, 255, 255}));
  EXPECT_EQ(screen_pixel(30, row(12)), BLACK);
}

TEST_F(InterpreterTest, MissingSpriteShowsThePlaceholder) {
  message_buffer *b = screen_frame();
  sprite_args s;
  s.path = "sprites/none.png";
  // 256 x 256 with its top-left corner at the screen's top-left.
  s.x = 0, s.y = 180 - 256, s.w = 256, s.h = 256;
  put_sprite(b, s);
  put_end_pass(b);
  run(b);
  struct probe {
    int x, y;
    rgba c;
  };
  const probe probes[] = {{0, 0, RED},     {255, 128, RED},   {1, 1, WHITE},   {16, 1, WHITE},
                          {17, 1, BLACK},  {1, 16, BLACK},    {16, 16, BLACK}, {17, 16, WHITE}};
  for (const probe &p : probes) EXPECT_EQ(screen_pixel(p.x, p.y), p.c) << p.x << ", " << p.y;
  // The entry stays without texture, so the image is tried again.
  EXPECT_EQ(texture_cache_get(rc, "sprites/none.png")->texture, nullptr);
}

TEST_F(InterpreterTest, ImageAddedLaterIsLoadedAtTheNextDrawAndUnloadReloads) {
  sprite_args s;
  s.path = "late.png";
  s.x = 0, s.y = 180 - 256, s.w = 256, s.h = 256;  // 1:1 for the placeholder
  auto draw = [&]() {
    message_buffer *b = screen_frame();
    put_sprite(b, s);
    put_end_pass(b);
    run(b);
    return screen_pixel(0, 0);
  };
  EXPECT_EQ(draw(), RED);  // the placeholder's border at its top-left
  put_png("late.png", solid_image(2, 2, GREEN), 2, 2);
  EXPECT_EQ(draw(), GREEN);
  put_png("late.png", solid_image(2, 2, BLUE), 2, 2);
  EXPECT_EQ(draw(), GREEN) << "the decoded image is kept";
  message_buffer *unload = frame();
  write_text_command(unload, RENDER_OP_UNLOAD_SPRITE, text_command{record_text_of("late.png")});
  run(unload);
  EXPECT_EQ(texture_cache_get(rc, "late.png")->texture, nullptr);
  EXPECT_EQ(draw(), BLUE);
}

TEST_F(InterpreterTest, AnImageReloadedAtAnotherSizeIsShownWhole) {
  sprite_args s;
  s.path = "grows.png";
  s.x = 10, s.y = 10, s.w = 32, s.h = 32;
  auto draw = [&]() {
    message_buffer *b = screen_frame();
    put_sprite(b, s);
    put_end_pass(b);
    run(b);
  };
  put_png("grows.png", solid_image(16, 16, GREEN), 16, 16);
  draw();
  EXPECT_EQ(screen_pixel(40, row(11)), GREEN);
  // Four times the pixels: the whole image, not its old 16 x 16 corner.
  put_png("grows.png", four_colour_image(), 32, 32);
  message_buffer *unload = frame();
  write_text_command(unload, RENDER_OP_UNLOAD_SPRITE, text_command{record_text_of("grows.png")});
  run(unload);
  for (const char *when : {"when loaded", "from the cache"}) {
    draw();
    EXPECT_EQ(screen_pixel(11, row(40)), RED) << when;
    EXPECT_EQ(screen_pixel(40, row(11)), WHITE) << when;
  }
}

TEST_F(InterpreterTest, UploadsBecomeSpritesAndMalformedOnesAreIgnored) {
  auto draw = [&](const char *name) {
    message_buffer *b = screen_frame();
    sprite_args s;
    s.path = name;
    s.x = 0, s.y = 0, s.w = 10, s.h = 10;
    put_sprite(b, s);
    put_end_pass(b);
    run(b);
    return screen_pixel(5, row(5));
  };
  message_buffer *b = frame();
  put_upload(b, "pix", 2, 2, solid_image(2, 2, GREEN));
  put_upload(b, "short", 2, 2, solid_image(2, 1, GREEN));  // 8 bytes for 16
  put_upload(b, "negative", 0xFFFFFFFEu, 0xFFFFFFFEu, solid_image(1, 1, GREEN));
  // 65536 x 65536 overflows 32 bits to 0, matching an empty byte string.
  put_upload(b, "wrapped", 65536, 65536, {});
  put_upload(b, "", 1, 1, solid_image(1, 1, GREEN));
  buffer_write_u32(b, RENDER_OP_NOP);
  put_upload(b, "after", 1, 1, solid_image(1, 1, BLUE));
  run(b);
  EXPECT_TRUE(buffer_at_end(b));
  EXPECT_FALSE(b->failed);
  EXPECT_EQ(draw("pix"), GREEN);
  EXPECT_EQ(draw("after"), BLUE);
  for (const char *name : {"short", "negative", "wrapped"}) {
    EXPECT_EQ(texture_cache_get(rc, name)->texture, nullptr) << name;
  }

  // A new size replaces the texture; replaying changes nothing.
  message_buffer *bigger = frame();
  put_upload(bigger, "pix", 3, 1, solid_image(3, 1, RED));
  run(bigger);
  int w = 0;
  SDL_QueryTexture(texture_cache_get(rc, "pix")->texture, nullptr, nullptr, &w, nullptr);
  EXPECT_EQ(w, 3);
  message_buffer *replayed = frame();
  put_upload(replayed, "pix", 3, 1, solid_image(3, 1, WHITE));
  run(replayed, false, true);
  EXPECT_EQ(draw("pix"), RED);
}

TEST_F(InterpreterTest, PrimitiveAtTopLevelEndsTheBuffer) {
  message_buffer *b = frame();
  put_solid(b, 0, 0, 10, 10, RED);
  put_default_grid(b, logical_height());
  run(b);
  EXPECT_EQ(rc->grid_set, 0);

  for (uint32_t op : {uint32_t(RENDER_OP_END_PASS), 16u, 0xFFFFFFFFu}) {
    message_buffer *c = frame();
    buffer_write_u32(c, op);
    put_default_grid(c, logical_height());
    run(c);
    EXPECT_EQ(rc->grid_set, 0) << op;
  }
}

TEST_F(InterpreterTest, UnknownOpcodesInsideAPassAreSkippedAsOneWord) {
  message_buffer *b = screen_frame();
  buffer_write_u32(b, RENDER_OP_NOP);
  buffer_write_u32(b, RENDER_OP_SET_GRID);  // not read as a record here
  buffer_write_u32(b, 77);
  put_solid(b, 0, 0, 10, 10, GREEN);
  put_end_pass(b);
  put_solid(b, 20, 0, 10, 10, RED);  // at top level again: ends the buffer
  run(b);
  EXPECT_EQ(screen_pixel(5, row(5)), GREEN);
  EXPECT_EQ(screen_pixel(25, row(5)), BLACK);
}

TEST_F(InterpreterTest, BufferEndingInsideATargetPassLeavesTheScreenCurrent) {
  message_buffer *b = frame();
  put_default_grid(b, logical_height());
  put_passes(b, 1, 0);
  put_pass_header(b, GREEN, "cut", 20, 20);
  buffer_write_u32(b, RENDER_OP_SOLID);
  buffer_write_f32(b, 1);  // the rest of the record is missing
  run(b);
  EXPECT_TRUE(b->failed);
  EXPECT_EQ(SDL_GetRenderTarget(rc->renderer), nullptr);
  EXPECT_EQ(rc->grid_origin_y, 180);
}

// A target that cannot be created leaves the screen current with the
// screen's own origin, so the next screen pass is not drawn shifted.
TEST_F(InterpreterTest, FailedRenderTargetRestoresTheScreensOrigin) {
  message_buffer *b = frame();
  put_default_grid(b, logical_height());
  put_passes(b, 3, 0);
  put_pass_header(b, BLUE, "ok", 50, 50);
  put_solid(b, 0, 0, 10, 10, RED);
  put_end_pass(b);
  put_pass_header(b, BLUE, "impossible", 0, 0);
  put_solid(b, 0, 0, 10, 10, RED);
  put_end_pass(b);
  put_pass_header(b, BLACK);
  put_solid(b, 0, 0, 10, 10, GREEN);
  put_end_pass(b);
  run(b);
  EXPECT_EQ(screen_pixel(5, row(5)), GREEN);
  EXPECT_EQ(screen_pixel(5, row(45)), BLACK);
  EXPECT_EQ(rc->grid_origin_y, 180);
  // Only the first target was drawn into.
  EXPECT_EQ(texture_pixel(texture_cache_get(rc, "ok")->texture, 5, 45), RED);
  EXPECT_EQ(texture_cache_get(rc, "impossible")->texture, nullptr);
}

TEST_F(InterpreterTest, SkipModeKeepsOnlyPersistentTargetsUpToDate) {
  auto frame_with = [&](rgba colour) {
    message_buffer *b = frame();
    put_default_grid(b, logical_height());
    put_passes(b, 3, 0);
    put_pass_header(b, colour, "kept", 8, 8, 0);
    put_end_pass(b);
    put_pass_header(b, colour, "transient", 8, 8, 1);
    put_end_pass(b);
    put_pass_header(b, colour, nullptr, 320, 180);
    put_end_pass(b);
    return b;
  };
  run(frame_with(RED));
  run(frame_with(GREEN), true, false);
  EXPECT_EQ(texture_pixel(texture_cache_get(rc, "kept")->texture, 1, 1), GREEN);
  EXPECT_EQ(texture_pixel(texture_cache_get(rc, "transient")->texture, 1, 1), RED);
  EXPECT_EQ(screen_pixel(1, 1), RED) << "no screenshot: the screen is left alone";
  // Replay draws everything again without side effects.
  run(frame_with(BLUE), false, true);
  EXPECT_EQ(texture_pixel(texture_cache_get(rc, "transient")->texture, 1, 1), BLUE);
  EXPECT_EQ(screen_pixel(1, 1), BLUE);
}

TEST_F(InterpreterTest, WindowTitleIsSetHereAndNotOnReplay) {
  message_buffer *b = frame();
  write_text_command(b, RENDER_OP_SET_WINDOW_TITLE, text_command{record_text_of("First")});
  run(b);
  EXPECT_STREQ(SDL_GetWindowTitle(rc->window->sdl_window), "First");
  message_buffer *c = frame();
  write_text_command(c, RENDER_OP_SET_WINDOW_TITLE, text_command{record_text_of("Replayed")});
  run(c, false, true);
  EXPECT_STREQ(SDL_GetWindowTitle(rc->window->sdl_window), "First");
}

TEST_F(InterpreterTest, ReplayKeepsTheGrid) {
  message_buffer *b = frame();
  put_grid(b, 5, 6, 1);
  run(b, false, true);
  EXPECT_EQ(rc->grid_set, 0);
  message_buffer *c = frame();
  put_grid(c, 5.9f, -6.9f, 1);
  run(c, true, false);
  EXPECT_EQ(rc->grid_set, 1);
  EXPECT_EQ(rc->grid_origin_x, 5);
  EXPECT_EQ(rc->grid_origin_y, -6);
  EXPECT_EQ(rc->grid_y_direction, 1);
}

}  // namespace

// With the origin at the centre, a render-target pass must not move the
// screen's origin: the screen pass after it is drawn where the grid says.
TEST_F(InterpreterTest, CentredGridSurvivesARenderTargetPass) {
  message_buffer *b = frame();
  const float half_height = logical_height() / 2.0f;
  put_grid(b, 0, half_height, -1);
  put_passes(b, 2, 0);
  put_pass_header(b, BLUE, "tgt", 40, 40);
  // The target keeps the screen's distance between its bottom and the
  // origin: logical y = -half_height is the target's bottom row.
  put_solid(b, 0, -half_height, 4, 4, RED);
  put_end_pass(b);
  put_pass_header(b, BLACK);
  put_solid(b, 0, 0, 4, 4, GREEN);
  put_end_pass(b);
  run(b);
  EXPECT_EQ(rc->grid_origin_y, (int32_t)half_height);
  // The solid's bottom-left is at the origin; it covers the rows above it.
  EXPECT_EQ(screen_pixel(1, (int)half_height - 2), GREEN);
  EXPECT_EQ(texture_pixel(texture_cache_get(rc, "tgt")->texture, 1, 38), RED);
  EXPECT_EQ(texture_pixel(texture_cache_get(rc, "tgt")->texture, 1, 34), BLUE);
}
