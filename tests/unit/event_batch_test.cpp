// The event-batch codec: the bytes a batch is made of, reading them back,
// batches cut short, and polling straight into the buffer.
#include "window/event_batch.h"
#include "test_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class EventBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(buffer_pool_init(), 1);
    batch = buffer_acquire();
    ASSERT_NE(batch, nullptr);
  }
  void TearDown() override {
    buffer_release(batch);
    buffer_pool_destroy();
  }
  message_buffer *batch = nullptr;
};

// A key press and a mouse move, every byte of the records defined.
std::vector<SDL_Event> two_events() {
  SDL_Event key;
  SDL_zero(key);
  key.key.type = SDL_KEYDOWN;
  key.key.timestamp = 1234;
  key.key.windowID = 2;
  key.key.state = SDL_PRESSED;
  key.key.keysym.scancode = SDL_SCANCODE_A;
  key.key.keysym.sym = SDLK_a;
  key.key.keysym.mod = KMOD_LSHIFT;
  SDL_Event move;
  SDL_zero(move);
  move.motion.type = SDL_MOUSEMOTION;
  move.motion.timestamp = 1300;
  move.motion.windowID = 2;
  move.motion.x = 10;
  move.motion.y = -3;
  move.motion.xrel = 5;
  move.motion.yrel = -1;
  return {key, move};
}

TEST_F(EventBatchTest, EncodesTheCountThenTheRawEvents) {
  std::vector<SDL_Event> events = two_events();
  ASSERT_EQ(write_event_batch(batch, events.data(), events.size()), 1);
  const std::vector<uint8_t> expected = {
      2, 0, 0, 0, 0, 0, 0, 0,                              // u64 count
      // SDL_KEYDOWN: type, timestamp, window id, state, repeat, keysym
      0x00, 0x03, 0, 0, 0xD2, 0x04, 0, 0,                  // type 0x300, timestamp 1234
      2, 0, 0, 0, 1, 0, 0, 0,                              // window 2, pressed, no repeat
      4, 0, 0, 0, 'a', 0, 0, 0,                            // scancode A, key code 'a'
      1, 0, 0, 0, 0, 0, 0, 0,                              // left shift
      0, 0, 0, 0, 0, 0, 0, 0,                              // the rest of the 56 bytes
      0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0,
      // SDL_MOUSEMOTION: type, timestamp, window id, which, state, x, y, xrel, yrel
      0x00, 0x04, 0, 0, 0x14, 0x05, 0, 0,                  // type 0x400, timestamp 1300
      2, 0, 0, 0, 0, 0, 0, 0,                              // window 2, mouse 0
      0, 0, 0, 0, 10, 0, 0, 0,                             // no buttons, x 10
      0xFD, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0,                  // y -3, xrel 5
      0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,                  // yrel -1
      0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0,
  };
  EXPECT_EQ(std::vector<uint8_t>(batch->data, batch->data + batch->size), expected);

  EXPECT_EQ(read_event_batch_count(batch), 2u);
  for (const SDL_Event &written : events) {
    SDL_Event read;
    ASSERT_TRUE(read_batch_event(batch, &read));
    EXPECT_EQ(std::memcmp(&read, &written, sizeof(SDL_Event)), 0);
  }
  EXPECT_TRUE(buffer_at_end(batch));
  EXPECT_EQ(batch->failed, 0);
}

TEST_F(EventBatchTest, BatchesCutShortFailWhereTheyEnd) {
  struct short_case {
    const char *name;
    uint64_t keep_bytes;
    uint64_t count;
    int whole_events;
  };
  const short_case cases[] = {
      {"too short for the count", 4, 0, 0},
      {"count only", 8, 2, 0},
      {"second event cut short", 8 + 56 + 55, 2, 1},
  };
  std::vector<SDL_Event> events = two_events();
  for (const short_case &c : cases) {
    SCOPED_TRACE(c.name);
    buffer_release(batch);
    batch = buffer_acquire();
    ASSERT_EQ(write_event_batch(batch, events.data(), events.size()), 1);
    batch->size = c.keep_bytes;
    EXPECT_EQ(read_event_batch_count(batch), c.count);
    SDL_Event read;
    for (int i = 0; i < c.whole_events; i++) EXPECT_TRUE(read_batch_event(batch, &read));
    EXPECT_FALSE(read_batch_event(batch, &read));
    EXPECT_EQ(batch->failed, 1);
  }
}

// More events than the buffer's first storage holds, polled the way the main
// thread polls: each straight into the buffer behind the last.
TEST_F(EventBatchTest, PollsStraightIntoAGrowingBuffer) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  constexpr int COUNT = 40;  // 8 + 40 x 56 bytes: past 1024 and 2048
  for (int i = 0; i < COUNT; i++) {
    SDL_Event event;
    SDL_zero(event);
    event.user.type = SDL_USEREVENT;
    event.user.code = i;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  ASSERT_EQ(begin_event_batch(batch), 1);
  while (SDL_PollEvent(next_event_slot(batch)) && keep_event_slot(batch)) {
  }
  EXPECT_EQ(end_event_batch(batch), static_cast<uint64_t>(COUNT));
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  EXPECT_EQ(batch->failed, 0);
  EXPECT_GE(batch->capacity, 4096u);

  ASSERT_EQ(read_event_batch_count(batch), static_cast<uint64_t>(COUNT));
  for (int i = 0; i < COUNT; i++) {
    SDL_Event read;
    ASSERT_TRUE(read_batch_event(batch, &read));
    EXPECT_EQ(read.type, static_cast<uint32_t>(SDL_USEREVENT));
    EXPECT_EQ(read.user.code, i);
  }
  EXPECT_TRUE(buffer_at_end(batch));
}

}  // namespace
