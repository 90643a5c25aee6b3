// FFI::Draw against a bare interpreter: the exact render-command records each
// call appends to the current frame, defaults and wrong types included.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/host_state.h"
#include "base/message_buffer.h"
#include "host/ffi_module.h"

namespace {

// One expected field of a record.
struct field {
  // Picks the buffer reader expect_record uses. NULL_STRING expects buffer_read_string to return a
  // null pointer, which is different from an empty string.
  enum kind_t { U32, F32, STRING, NULL_STRING } kind;
  uint32_t u = 0;
  float f = 0;
  std::string s;
};
field U(uint32_t v) { return {field::U32, v, 0, ""}; }
field F(float v) { return {field::F32, 0, v, ""}; }
field S(const std::string &v) { return {field::STRING, 0, 0, v}; }
field NS() { return {field::NULL_STRING, 0, 0, ""}; }

// Builds a string of raw bytes, used for the pixel data the frame should hold.
std::string bytes_of(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// A bare interpreter with the FFI module bound, writing into a frame taken from the buffer pool.
// state.frame must point at that frame for the draw calls to write anything; $d is the FFI::Draw
// object every case calls.
class DrawBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(buffer_pool_init(), 1);
    mrb = mrb_open();
    state = host_state{};
    state.mrb = mrb;
    bind_ffi_module(&state);
    frame = buffer_acquire();
    ASSERT_NE(frame, nullptr);
    state.frame = frame;
    ruby("$d = FFI::Draw.new");
  }
  void TearDown() override {
    // state.frame is cleared before the frame goes back to the pool, and the pool is destroyed
    // only after the interpreter is closed.
    state.frame = nullptr;
    buffer_release(frame);
    mrb_close(mrb);
    buffer_pool_destroy();
  }

  // The inspect text of the result, or the class of what it raised.
  std::string ruby(const std::string &source) {
    mrb_value result = mrb_load_nstring(mrb, source.data(), source.size());
    // On an exception the class name is returned and mrb->exc is cleared, so the next load starts
    // without a pending exception.
    if (mrb->exc) {
      std::string name = mrb_obj_classname(mrb, mrb_obj_value(mrb->exc));
      mrb->exc = nullptr;
      return name;
    }
    mrb_value text = mrb_inspect(mrb, result);
    return std::string(RSTRING_PTR(text), RSTRING_LEN(text));
  }

  // Reads the expected fields from the start of the frame and checks that
  // nothing follows.
  void expect_record(const std::string &call, const std::vector<field> &fields) {
    SCOPED_TRACE(call);
    // Rewinds to the start, so the record is read from its first field.
    frame->read_pos = 0;
    for (size_t i = 0; i < fields.size(); i++) {
      const field &want = fields[i];
      switch (want.kind) {
        case field::U32:
          EXPECT_EQ(buffer_read_u32(frame), want.u) << "field " << i;
          break;
        case field::F32:
          EXPECT_EQ(buffer_read_f32(frame), want.f) << "field " << i;
          break;
        case field::STRING:
        case field::NULL_STRING: {
          uint32_t length = 0;
          const char *text = buffer_read_string(frame, &length);
          if (want.kind == field::NULL_STRING) {
            EXPECT_EQ(text, nullptr) << "field " << i;
          } else {
            ASSERT_NE(text, nullptr) << "field " << i;
            EXPECT_EQ(std::string(text, length), want.s) << "field " << i;
          }
          break;
        }
      }
    }
    // After the last field, no read may have failed and every written byte must have been read, so
    // an extra or a missing field makes the test fail.
    EXPECT_FALSE(frame->failed);
    EXPECT_EQ(frame->read_pos, frame->size) << "bytes left after the record";
  }

  // Empties the frame in place by zeroing its size, its read position and its failed flag.
  void reset_frame() {
    frame->size = 0;
    frame->read_pos = 0;
    frame->failed = 0;
  }

  mrb_state *mrb = nullptr;
  host_state state{};
  message_buffer *frame = nullptr;
};

struct draw_case {
  const char *call;
  std::vector<field> record;
};

// The sprite fields after the path and the four floats, as written when the rest are nil or left
// out: angle 0, four channels of 255, then the remaining defaults.
const std::vector<field> sprite_defaults_tail = {F(0), U(255), U(255), U(255), U(255), F(0), F(0), F(-1), F(-1),
                                                 U(0), U(0), F(0.5f), F(0.5f), F(0), F(0), F(-1), F(-1)};

// head is taken by value, so each case gets its own copy with the shared tail appended.
std::vector<field> join(std::vector<field> head, const std::vector<field> &tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The first U32 of each record is its type: 1 solid, 2 sprite, 3 label, 4 line, 5 border, 6
// screenshot, 7 grid, 10 unload, 11 cursor, 12 fullscreen, 13 pixels, 14 url. Colour arguments are
// cut to 32 bits: 255.9 gives 255, -1 gives 0xFFFFFFFF, 2**32 + 7 gives 7 and -3.9 gives
// 0xFFFFFFFD. A float argument of 16777217 becomes 16777216 because it is rounded to a 32-bit
// float. Pixel words are written low byte first: 0x04030201 gives 1, 2, 3, 4.
const std::vector<draw_case> draw_cases = {
    {"draw_solid(10, 20, 30, 40, nil, nil, nil, nil)",
     {U(1), F(10), F(20), F(30), F(40), U(0), U(0), U(0), U(255)}},
    {"draw_solid(10, 20, 30, 40, 255.9, 0, 0, 128)",
     {U(1), F(10), F(20), F(30), F(40), U(255), U(0), U(0), U(128)}},
    // Wrong kinds of numbers write the defaults; out-of-range ones their bits.
    {"draw_solid(1.5, 'x', :y, true, -1, 2**32 + 7, 1e10, -3.9)",
     {U(1), F(1.5f), F(0), F(0), F(0), U(0xFFFFFFFF), U(7), U(0x80000000), U(0xFFFFFFFD)}},
    {"draw_solid(16777217, 0.1, 0, 0, 1, 2, 3, 4)",
     {U(1), F(16777216.0f), F(0.1f), F(0), F(0), U(1), U(2), U(3), U(4)}},
    {"draw_line(1, 2, 3, 4, 5, 6, 7, nil)", {U(4), F(1), F(2), F(3), F(4), U(5), U(6), U(7), U(255)}},
    {"draw_border(1, 2, 3, 4, nil, 6, nil, 8)", {U(5), F(1), F(2), F(3), F(4), U(0), U(6), U(0), U(8)}},
    {"draw_sprite(1, 2, 3, 4, 'p.png')", join({U(2), S("p.png"), F(1), F(2), F(3), F(4)}, sprite_defaults_tail)},
    {"draw_sprite(nil, nil, nil, nil, '')", join({U(2), S(""), F(0), F(0), F(0), F(0)}, sprite_defaults_tail)},
    {"draw_sprite_2(1, 2, 3, 4, 'p.png', 90, 128)",
     {U(2), S("p.png"), F(1), F(2), F(3), F(4), F(90), U(128), U(255), U(255), U(255), F(0), F(0), F(-1), F(-1),
      U(0), U(0), F(0.5f), F(0.5f), F(0), F(0), F(-1), F(-1)}},
    {"draw_sprite_2(1, 2, 3, 4, 'p.png', nil, nil)",
     join({U(2), S("p.png"), F(1), F(2), F(3), F(4)}, sprite_defaults_tail)},
    {"draw_sprite_3(1, 2, 3, 4, 'p.png', 45, 10, 20, 30, 40, 5, 6, 7, 8, 0, nil, 0.25, 0.75, 9, 10, 11, 12)",
     {U(2), S("p.png"), F(1), F(2), F(3), F(4), F(45), U(10), U(20), U(30), U(40), F(5), F(6), F(7), F(8), U(1),
      U(0), F(0.25f), F(0.75f), F(9), F(10), F(11), F(12)}},
    {"draw_sprite_3(nil, nil, nil, nil, 'p.png', nil, nil, nil, nil, nil, nil, nil, nil, nil, false, true, "
     "nil, nil, nil, nil, nil, nil)",
     {U(2), S("p.png"), F(0), F(0), F(0), F(0), F(0), U(255), U(255), U(255), U(255), F(0), F(0), F(-1), F(-1),
      U(0), U(1), F(0.5f), F(0.5f), F(0), F(0), F(-1), F(-1)}},
    {"draw_label(10, 20, 'hi', 2, 1, 3, 4, 5, nil, nil)",
     {U(3), S("hi"), NS(), F(10), F(20), F(2), U(1), U(3), U(4), U(5), U(255)}},
    {"draw_label(nil, nil, '', nil, nil, nil, nil, nil, 7, '')",
     {U(3), S(""), S(""), F(0), F(0), F(0), U(0), U(0), U(0), U(0), U(7)}},
    {"draw_label(0, 0, \"a\\0b\", -1.5, 2, 0, 0, 0, 255, 'fonts/x.ttf')",
     {U(3), S(std::string("a\0b", 3)), S("fonts/x.ttf"), F(0), F(0), F(-1.5f), U(2), U(0), U(0), U(0), U(255)}},
    // A font that is not a String is the default font.
    {"draw_label(0, 0, 'x', 0, 0, 0, 0, 0, 255, :font)",
     {U(3), S("x"), NS(), F(0), F(0), F(0), U(0), U(0), U(0), U(0), U(255)}},
    {"draw_screenshot('s.png', 1, 2, 3, 4, 10, nil, 255, 0, 255, 0, 0, -1, -1, true, true, 0.5, 0.5, 0, 0, -1, -1)",
     {U(6), S("s.png"), F(1), F(2), F(3), F(4), U(10), U(255), U(0), U(255), U(0)}},
    {"draw_screenshot('s.png', nil, nil, nil, nil, nil, 200, nil, nil, nil, 1, 1, 1, 1, nil, nil, 1, 1, 1, 1, 1, 1)",
     {U(6), S("s.png"), F(0), F(0), F(0), F(0), U(0), U(0), U(0), U(0), U(200)}},
    {"set_grid(0, 720, -1)", {U(7), F(0), F(720), U(0xFFFFFFFF)}},
    {"set_grid(1.5, -2.5, 2**32 + 1)", {U(7), F(1.5f), F(-2.5f), U(1)}},
    {"unload_sprite('sprites/p.png')", {U(10), S("sprites/p.png")}},
    {"toggle_cursor(true)", {U(11), U(1)}},
    {"toggle_cursor(nil)", {U(11), U(0)}},
    {"toggle_fullscreen(0)", {U(12), U(1)}},
    {"toggle_fullscreen(false)", {U(12), U(0)}},
    {"upload_pixel_array('p', 2, 2, [0xFF0000FF] * 4)",
     {U(13), S("p"), S(bytes_of({255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255})), U(2), U(2)}},
    // Too short: sent as it is, and the reader ignores it for its length.
    {"upload_pixel_array('p', 2, 2, [0xFF0000FF] * 3)",
     {U(13), S("p"), S(bytes_of({255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255})), U(2), U(2)}},
    // Too long: only width x height words.
    {"upload_pixel_array('p', 1, 2, [0x04030201, 0x08070605, 0x0C0B0A09])",
     {U(13), S("p"), S(bytes_of({1, 2, 3, 4, 5, 6, 7, 8})), U(1), U(2)}},
    // Elements: Integers by their low 32 bits, Floats truncated, others 0.
    {"upload_pixel_array('p', 2, 2, [2**32 + 0x11, 7.9, nil, 'x'])",
     {U(13), S("p"), S(bytes_of({0x11, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), U(2), U(2)}},
    {"upload_pixel_array('p', 0, 5, [1, 2])", {U(13), S("p"), S(""), U(0), U(5)}},
    {"upload_pixel_array('p', -2, -2, [1, 2, 3, 4])", {U(13), S("p"), S(""), U(0xFFFFFFFE), U(0xFFFFFFFE)}},
    {"openurl('https://example.com/a b')", {U(14), S("https://example.com/a b")}},
};

TEST_F(DrawBindingsTest, EachCallWritesItsExactRecord) {
  for (const draw_case &c : draw_cases) {
    reset_frame();
    // Every draw call returns nil; a failing call would show its exception class instead.
    EXPECT_EQ(ruby(std::string("$d.") + c.call), "nil") << c.call;
    expect_record(c.call, c.record);
  }
}

// The window belongs to the main thread: FFI::Misc#set_window_title sends
// the title in the frame instead of setting it.
TEST_F(DrawBindingsTest, WindowTitleTravelsInTheFrame) {
  reset_frame();
  EXPECT_EQ(ruby("FFI::Misc.new.set_window_title('Game')"), "nil");
  // 15 is the record type for the window title.
  expect_record("set_window_title", {U(15), S("Game")});
}

// Records follow each other with nothing between them, strings keeping
// every record 4-byte aligned.
TEST_F(DrawBindingsTest, RecordsFollowEachOtherInOneFrame) {
  std::vector<field> all;
  std::string calls;
  for (const draw_case &c : draw_cases) {
    // All calls go into one source string, so they run in a single load and write one after
    // another into the same frame.
    calls += std::string("$d.") + c.call + "\n";
    all.insert(all.end(), c.record.begin(), c.record.end());
  }
  reset_frame();
  EXPECT_EQ(ruby(calls), "nil");
  // Strings are padded, so the total size is a multiple of 4; every expected field is then read in
  // order with nothing left over.
  EXPECT_EQ(frame->size % 4, 0u);
  expect_record("all calls", all);
}

TEST_F(DrawBindingsTest, WrongArgumentsRaiseAndWriteNothing) {
  const char *cases[][2] = {
      {"set_grid(nil, 0, 1)", "TypeError"},
      {"set_grid(0, 0, 'up')", "TypeError"},
      {"draw_sprite(1, 2, 3, 4, nil)", "TypeError"},
      {"draw_sprite(1, 2, 3, 4, :p)", "TypeError"},
      {"draw_label(1, 2, 3, 0, 0, 0, 0, 0, 255, nil)", "TypeError"},
      {"draw_screenshot(nil, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, nil, nil, 0, 0, 0, 0, 0, 0)", "TypeError"},
      {"unload_sprite(5)", "TypeError"},
      {"openurl(nil)", "TypeError"},
      {"upload_pixel_array('p', 2, 2, nil)", "TypeError"},
      {"upload_pixel_array('p', '2', 2, [])", "TypeError"},
      {"unload_sprite(\"a\\0b\")", "ArgumentError"},
      {"draw_solid(1, 2, 3)", "ArgumentError"},
      {"draw_solid(1, 2, 3, 4, 5, 6, 7, 8, 9)", "ArgumentError"},
      {"draw_sprite_3(1, 2, 3, 4, 'p')", "ArgumentError"},
      {"toggle_cursor", "ArgumentError"},
  };
  // Each call raises before writing, so a bad argument never leaves part of a record in the frame.
  for (const auto &c : cases) {
    reset_frame();
    EXPECT_EQ(ruby(std::string("$d.") + c[0]), c[1]) << c[0];
    EXPECT_EQ(frame->size, 0u) << c[0];
  }
}

TEST_F(DrawBindingsTest, WithoutACurrentFrameNothingIsWritten) {
  // With no current frame, the calls still return nil but nothing is written.
  state.frame = nullptr;
  reset_frame();
  for (const draw_case &c : draw_cases) {
    EXPECT_EQ(ruby(std::string("$d.") + c.call), "nil") << c.call;
  }
  EXPECT_EQ(frame->size, 0u);
  // Argument errors are still raised.
  EXPECT_EQ(ruby("$d.set_grid(nil, 0, 1)"), "TypeError");
}

TEST_F(DrawBindingsTest, AFailedFrameStaysAsItIs) {
  reset_frame();
  // Once failed is set, every write is skipped and size stays at 0.
  frame->failed = 1;
  for (const draw_case &c : draw_cases) {
    EXPECT_EQ(ruby(std::string("$d.") + c.call), "nil") << c.call;
  }
  EXPECT_EQ(frame->size, 0u);
}

}  // namespace
