// The render-command codec: every record's bytes against a golden word list
// (the opcode, the texts, then the words, each in the record's list order),
// and every reader giving back what its writer wrote (written again, the
// bytes are the same).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/message_buffer.h"
#include "render/render_commands.h"

namespace {

// Gives the bit pattern of a float as a word, so golden lists compare floats by their exact bits;
// memcpy avoids reading a float through an integer pointer.
uint32_t f(float value) {
  uint32_t word;
  std::memcpy(&word, &value, 4);
  return word;
}

// The length word of an absent text; no body words follow it, unlike an empty text.
constexpr uint32_t NUL = NULL_STRING_LENGTH;

// One record kind: how to write it, the words it must produce, and how to read it back and write
// it again.
struct codec_case {
  const char *name;
  std::function<void(message_buffer *)> write;
  std::vector<uint32_t> golden;  // little-endian words
  // Reads the record (opcode included) from `in` and writes it into `out`.
  std::function<void(message_buffer *in, message_buffer *out)> rewrite;
};

// Reads and checks the opcode word, then hands it to body, so writers that take an opcode write
// back the same one; the record's reader then starts after the opcode.
void with_opcode(message_buffer *in, message_buffer *out, uint32_t expected,
                 const std::function<void(uint32_t)> &body) {
  uint32_t op = buffer_read_u32(in);
  EXPECT_EQ(op, expected);
  body(op);
}

// The path's five bytes come first in the record, then the rest in this order; the last four
// fields are source_x, source_y, source_w and source_h, and the cut-record test removes the last
// two of them.
const sprite_command SPRITE = {1, 2, 3, 4, {"a.png", 5}, 90, 40, 10, 20, 30, 0, 0, -1, -1, 1, 0, 0.5f, 0.25f,
                               5, 6, 7, 8};

const std::vector<codec_case> &cases() {
  // Built once, on the first call, and kept for the rest of the process.
  static const std::vector<codec_case> table = {
      {"solid",
       [](message_buffer *b) { write_rect_command(b, RENDER_OP_SOLID, {1.5f, 2, 3, 4, 10, 20, 30, 255}); },
       {1, f(1.5f), f(2), f(3), f(4), 10, 20, 30, 255},
       [](message_buffer *in, message_buffer *out) {
         // Opcode, four float words, then four colour words; the same rect writer serves solid and
         // line records under whichever opcode it is given.
         with_opcode(in, out, RENDER_OP_SOLID, [&](uint32_t op) { write_rect_command(out, op, read_rect_command(in)); });
       }},
      {"line",
       [](message_buffer *b) { write_rect_command(b, RENDER_OP_LINE, {0, 0, 10, -10, 1, 2, 3, 4}); },
       {4, f(0), f(0), f(10), f(-10), 1, 2, 3, 4},
       [](message_buffer *in, message_buffer *out) {
         // Negative sizes are stored as plain float bits.
         with_opcode(in, out, RENDER_OP_LINE, [&](uint32_t op) { write_rect_command(out, op, read_rect_command(in)); });
       }},
      {"sprite",
       [](message_buffer *b) { write_sprite_command(b, SPRITE); },
       {2,     5,     0x6e702e61, 0x00000067, f(1), f(2),    f(3),     f(4), f(90), 40,   10,   20,  30,
        f(0),  f(0),  f(-1),      f(-1),      1,    0,       f(0.5f),  f(0.25f), f(5), f(6), f(7), f(8)},
       [](message_buffer *in, message_buffer *out) {
         // The sprite writer takes no opcode and writes RENDER_OP_SPRITE first itself. Its path is
         // the length 5, then the bytes with a zero byte after them, padded to two words.
         with_opcode(in, out, RENDER_OP_SPRITE, [&](uint32_t) { write_sprite_command(out, read_sprite_command(in)); });
       }},
      {"sprite without a path",
       [](message_buffer *b) {
         sprite_command s = SPRITE;
         s.path = record_text{nullptr, 0};
         // With a null path only the NUL length word is written, so the record is two words
         // shorter than with "a.png".
         write_sprite_command(b, s);
       },
       {2,    NUL,  f(1), f(2), f(3), f(4), f(90), 40,      10,       20,   30,   f(0), f(0), f(-1), f(-1), 1,
        0,    f(0.5f), f(0.25f), f(5), f(6), f(7), f(8)},
       [](message_buffer *in, message_buffer *out) {
         with_opcode(in, out, RENDER_OP_SPRITE, [&](uint32_t) { write_sprite_command(out, read_sprite_command(in)); });
       }},
      {"label",
       [](message_buffer *b) {
         // Both texts come first: "Hi" fills one word and the null second text is NUL alone. The
         // centre alignment appears as the word 1.
         write_label_command(b, {10, 20, {"Hi", 2}, 3, LABEL_ALIGN_CENTER, 1, 2, 3, 255, {nullptr, 0}});
       },
       {3, 2, 0x00006948, NUL, f(10), f(20), f(3), 1, 1, 2, 3, 255},
       [](message_buffer *in, message_buffer *out) {
         with_opcode(in, out, RENDER_OP_LABEL, [&](uint32_t) { write_label_command(out, read_label_command(in)); });
       }},
      {"screenshot",
       [](message_buffer *b) { write_screenshot_command(b, {{"s.png", 5}, 0, 0, 8, 6, 0xFFFFFFFFu, 1, 2, 3, 4}); },
       {6, 5, 0x6e702e73, 0x00000067, f(0), f(0), f(8), f(6), 0xFFFFFFFFu, 1, 2, 3, 4},
       [](message_buffer *in, message_buffer *out) {
         // The all-ones word passes through unchanged.
         with_opcode(in, out, RENDER_OP_SCREENSHOT,
                     [&](uint32_t) { write_screenshot_command(out, read_screenshot_command(in)); });
       }},
      {"grid",
       [](message_buffer *b) { write_grid_command(b, {640, 360, -1}); },
       {7, f(640), f(360), 0xFFFFFFFFu},
       [](message_buffer *in, message_buffer *out) {
         // The two origin values are floats; the -1 direction is an int32 written in two's
         // complement, so its word is all ones.
         with_opcode(in, out, RENDER_OP_SET_GRID, [&](uint32_t) { write_grid_command(out, read_grid_command(in)); });
       }},
      {"passes",
       [](message_buffer *b) { write_passes_command(b, {2, 1}); },
       {8, 2, 1},
       [](message_buffer *in, message_buffer *out) {
         with_opcode(in, out, RENDER_OP_PASSES, [&](uint32_t) { write_passes_command(out, read_passes_command(in)); });
       }},
      {"pass header",
       [](message_buffer *b) { write_pass_header(b, {0, 0, 0, 255, {"rt", 2}, 64, 32, 1}); },
       {2, 0x00007472, 0, 0, 0, 255, 64, 32, 1},
       [](message_buffer *in, message_buffer *out) { write_pass_header(out, read_pass_header(in)); }},
      {"pass header of the screen",
       [](message_buffer *b) { write_pass_header(b, {1, 2, 3, 4, {nullptr, 0}, 0, 0, 0}); },
       {NUL, 1, 2, 3, 4, 0, 0, 0},
       [](message_buffer *in, message_buffer *out) { write_pass_header(out, read_pass_header(in)); }},
      {"end of pass",
       [](message_buffer *b) { write_end_pass(b); },
       {9},
       [](message_buffer *in, message_buffer *out) {
         // Unlike the pass headers before it, which have no opcode word and are read without
         // with_opcode, the end of a pass is its opcode alone, so the rewrite only writes it
         // again.
         with_opcode(in, out, RENDER_OP_END_PASS, [&](uint32_t) { write_end_pass(out); });
       }},
      {"upload",
       [](message_buffer *b) { write_upload_command(b, {{"p", 1}, 1, 1, {"\xFF\x00\x00\xFF", 4}}); },
       {13, 1, 0x00000070, 4, 0xFF0000FFu, 0, 1, 1},
       [](message_buffer *in, message_buffer *out) {
         // The name and the pixel bytes are both texts and come before width and height. Four
         // pixel bytes plus the zero byte after them need a second word, which is all zero.
         with_opcode(in, out, RENDER_OP_UPLOAD_PIXELS,
                     [&](uint32_t) { write_upload_command(out, read_upload_command(in)); });
       }},
      {"unload sprite",
       [](message_buffer *b) { write_text_command(b, RENDER_OP_UNLOAD_SPRITE, {record_text_of("abcd")}); },
       {10, 4, 0x64636261, 0},
       [](message_buffer *in, message_buffer *out) {
         // Four bytes and their zero byte take two words, so a text that is a whole number of
         // words long still gains a zero word.
         with_opcode(in, out, RENDER_OP_UNLOAD_SPRITE,
                     [&](uint32_t op) { write_text_command(out, op, read_text_command(in)); });
       }},
      {"open URL",
       [](message_buffer *b) { write_text_command(b, RENDER_OP_OPEN_URL, {record_text_of("")}); },
       {14, 0, 0},
       [](message_buffer *in, message_buffer *out) {
         // An empty text is the length 0 and one zero word holding only the zero byte, unlike a
         // null text, which has no body at all.
         with_opcode(in, out, RENDER_OP_OPEN_URL,
                     [&](uint32_t op) { write_text_command(out, op, read_text_command(in)); });
       }},
      {"window title",
       [](message_buffer *b) { write_text_command(b, RENDER_OP_SET_WINDOW_TITLE, {record_text_of("Game")}); },
       {15, 4, 0x656d6147, 0},
       [](message_buffer *in, message_buffer *out) {
         with_opcode(in, out, RENDER_OP_SET_WINDOW_TITLE,
                     [&](uint32_t op) { write_text_command(out, op, read_text_command(in)); });
       }},
      {"toggle cursor",
       [](message_buffer *b) { write_flag_command(b, RENDER_OP_TOGGLE_CURSOR, {1}); },
       {11, 1},
       [](message_buffer *in, message_buffer *out) {
         // A flag record is its opcode and one word.
         with_opcode(in, out, RENDER_OP_TOGGLE_CURSOR,
                     [&](uint32_t op) { write_flag_command(out, op, read_flag_command(in)); });
       }},
      {"toggle fullscreen",
       [](message_buffer *b) { write_flag_command(b, RENDER_OP_TOGGLE_FULLSCREEN, {0}); },
       {12, 0},
       [](message_buffer *in, message_buffer *out) {
         with_opcode(in, out, RENDER_OP_TOGGLE_FULLSCREEN,
                     [&](uint32_t op) { write_flag_command(out, op, read_flag_command(in)); });
       }},
  };
  return table;
}

// Counts whole words only; the size % 4 check in the test catches a trailing partial word that
// this would drop.
std::vector<uint32_t> words_of(const message_buffer *b) {
  std::vector<uint32_t> words(b->size / 4);
  std::memcpy(words.data(), b->data, words.size() * 4);
  return words;
}

class RenderCommandsTest : public ::testing::Test {
 protected:
  // Buffers come from a pool, which must be set up before buffer_acquire and is torn down after
  // each test.
  void SetUp() override { ASSERT_EQ(buffer_pool_init(), 1); }
  void TearDown() override { buffer_pool_destroy(); }
};

TEST_F(RenderCommandsTest, EveryRecordHasItsGoldenBytesAndReadsBackWhole) {
  for (const codec_case &c : cases()) {
    message_buffer *written = buffer_acquire();
    message_buffer *again = buffer_acquire();
    c.write(written);
    EXPECT_EQ(written->size % 4, 0u) << c.name;
    EXPECT_EQ(words_of(written), c.golden) << c.name;
    // The rewrite reads `written` from its start while writing `again`, so a reader that takes too
    // few or too many words shows in the checks that follow.
    c.rewrite(written, again);
    // The reader must stop exactly at the end of what the writer wrote.
    EXPECT_TRUE(buffer_at_end(written)) << c.name;
    EXPECT_FALSE(written->failed) << c.name;
    // Written a second time, the record must give the same golden bytes, so no field is lost or
    // changed in reading.
    EXPECT_EQ(words_of(again), c.golden) << c.name;
    buffer_release(written);
    buffer_release(again);
  }
}

// A record cut short reads as zeros where it was cut, keeps the fields
// before the cut, and fails the buffer; nothing is read past its end.
TEST_F(RenderCommandsTest, ACutRecordFailsTheBuffer) {
  message_buffer *b = buffer_acquire();
  write_sprite_command(b, SPRITE);
  // Drops the last two words, source_w and source_h; the cut buffer still holds every earlier
  // field.
  b->size -= 8;
  // read_sprite_command starts after the opcode, so the opcode is taken here first.
  EXPECT_EQ(buffer_read_u32(b), uint32_t(RENDER_OP_SPRITE));
  sprite_command s = read_sprite_command(b);
  EXPECT_TRUE(b->failed);
  EXPECT_EQ(s.x, SPRITE.x);
  // flip_horizontally comes well before the cut, so it keeps its written value of 1.
  EXPECT_EQ(s.flip_horizontally, 1u);
  EXPECT_EQ(s.source_x, SPRITE.source_x);
  // The two cut fields read as zero, not as bytes beyond the shortened size.
  EXPECT_EQ(s.source_w, 0.0f);
  EXPECT_EQ(s.source_h, 0.0f);
  buffer_release(b);
}

// A text whose length does not fit its length word fails the frame.
TEST_F(RenderCommandsTest, ATextTooLongForItsLengthWordFailsTheFrame) {
  message_buffer *b = buffer_acquire();
  // The 64-bit length equals the value that the length word reserves for an absent text.
  write_text_command(b, RENDER_OP_OPEN_URL, {record_text{"x", uint64_t(NULL_STRING_LENGTH)}});
  EXPECT_TRUE(b->failed);
  buffer_release(b);
}

}  // namespace
