// Message buffers, the buffer pool and queues.
#include "base/message_buffer.h"
#include "base/message_queue.h"
#include "test_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

// Each test gets a buffer from a freshly set up pool; TearDown returns it and destroys the pool,
// so no state carries between tests.
class BufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(buffer_pool_init(), 1);
    buffer = buffer_acquire();
    ASSERT_NE(buffer, nullptr);
    // Recycled storage holds old bytes; make any byte we fail to write visible.
    std::memset(buffer->data, 0xAA, buffer->capacity);
  }
  void TearDown() override {
    buffer_release(buffer);
    buffer_pool_destroy();
  }
  // Copies only the bytes below size, so the 0xAA fill shows up just where padding inside size was
  // not written.
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(buffer->data, buffer->data + buffer->size); }
  message_buffer *buffer = nullptr;
};

// Counts reallocations and can make them fail, through SDL's allocator hooks.
struct allocator_hook {
  // Saved copies of SDL's allocator functions, restored by the destructor; being static, they
  // allow one hook at a time.
  static SDL_malloc_func real_malloc;
  static SDL_calloc_func real_calloc;
  static SDL_realloc_func real_realloc;
  static SDL_free_func real_free;
  // Counts calls to hooked_realloc since the hook was made; fail_realloc makes each of them return
  // null without touching the memory.
  static int realloc_calls;
  static bool fail_realloc;

  static void *hooked_realloc(void *memory, size_t size) {
    realloc_calls++;
    return fail_realloc ? nullptr : real_realloc(memory, size);
  }
  // Replaces only realloc, so the tests can count and fail exactly the growth of a buffer while
  // malloc, calloc and free run as before.
  allocator_hook(bool fail) {
    SDL_GetMemoryFunctions(&real_malloc, &real_calloc, &real_realloc, &real_free);
    realloc_calls = 0;
    fail_realloc = fail;
    SDL_SetMemoryFunctions(real_malloc, real_calloc, hooked_realloc, real_free);
  }
  ~allocator_hook() { SDL_SetMemoryFunctions(real_malloc, real_calloc, real_realloc, real_free); }
};
SDL_malloc_func allocator_hook::real_malloc;
SDL_calloc_func allocator_hook::real_calloc;
SDL_realloc_func allocator_hook::real_realloc;
SDL_free_func allocator_hook::real_free;
int allocator_hook::realloc_calls;
bool allocator_hook::fail_realloc;

// Each value is little-endian; a string is its u32 length, its bytes, a NUL and zero padding to a
// multiple of 4: "" is 4 + 1 + 3, "abc" is 4 + 3 + 1, "hello" is 4 + 5 + 1 + 2. A null pointer
// writes only the length 0xFFFFFFFF, whatever length is passed.
TEST_F(BufferTest, EncodesValuesWithZeroedStringPadding) {
  const uint8_t nul_inside[] = {'x', 0, 'y'};
  ASSERT_EQ(buffer_write_u32(buffer, 0x11223344u), 1);
  ASSERT_EQ(buffer_write_bytes(buffer, "", 0), 1);                 // 8 bytes
  ASSERT_EQ(buffer_write_bytes(buffer, "abc", 3), 1);              // 8 bytes, no padding
  ASSERT_EQ(buffer_write_bytes(buffer, nullptr, 0), 1);            // 4 bytes
  ASSERT_EQ(buffer_write_bytes(buffer, nullptr, 7), 1);            // 4 bytes
  ASSERT_EQ(buffer_write_bytes(buffer, "hello", 5), 1);            // 12 bytes
  ASSERT_EQ(buffer_write_bytes(buffer, nul_inside, 3), 1);         // 8 bytes
  ASSERT_EQ(buffer_write_u64(buffer, 0x0102030405060708ull), 1);
  ASSERT_EQ(buffer_write_f32(buffer, 1.0f), 1);

  const std::vector<uint8_t> expected = {
      0x44, 0x33, 0x22, 0x11,                          // u32
      0, 0, 0, 0, 0, 0, 0, 0,                          // "" : length, NUL, padding
      3, 0, 0, 0, 'a', 'b', 'c', 0,                    // "abc"
      0xFF, 0xFF, 0xFF, 0xFF,                          // null string
      0xFF, 0xFF, 0xFF, 0xFF,                          // null bytes
      5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0,    // "hello"
      3, 0, 0, 0, 'x', 0, 'y', 0,                      // bytes with a NUL inside
      8, 7, 6, 5, 4, 3, 2, 1,                          // u64
      0x00, 0x00, 0x80, 0x3F,                          // 1.0f
  };
  EXPECT_EQ(bytes(), expected);
}

TEST_F(BufferTest, ReadsBackWhatWasWritten) {
  const uint8_t nul_inside[] = {'x', 0, 'y'};
  buffer_write_u32(buffer, 7);
  buffer_write_bytes(buffer, "", 0);
  buffer_write_bytes(buffer, nullptr, 0);
  buffer_write_bytes(buffer, "hello", 5);
  buffer_write_bytes(buffer, nul_inside, 3);
  buffer_write_u64(buffer, 1ull << 40);
  buffer_write_f32(buffer, -2.5f);

  // length is preset before each read to show that the read always overwrites it.
  uint32_t length = 99;
  EXPECT_EQ(buffer_read_u32(buffer), 7u);
  const char *empty = buffer_read_string(buffer, &length);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  EXPECT_EQ(length, 0u);

  length = 99;
  // The null marker reads as nullptr with length 0, where "" read above gives a non-null empty
  // text.
  EXPECT_EQ(buffer_read_string(buffer, &length), nullptr);
  EXPECT_EQ(length, 0u);

  EXPECT_STREQ(buffer_read_string(buffer, &length), "hello");
  EXPECT_EQ(length, 5u);
  const char *raw = buffer_read_string(buffer, &length);
  ASSERT_EQ(length, 3u);
  EXPECT_EQ(std::memcmp(raw, nul_inside, 3), 0);
  // The NUL after the three bytes lets the result also serve as a C string.
  EXPECT_EQ(raw[3], 0);

  EXPECT_EQ(buffer_read_u64(buffer), 1ull << 40);
  EXPECT_FALSE(buffer_at_end(buffer));
  EXPECT_EQ(buffer_read_f32(buffer), -2.5f);
  EXPECT_TRUE(buffer_at_end(buffer));
  EXPECT_EQ(buffer->failed, 0);
}

// A u64 read needs 8 bytes; with 4 it returns 0, sets failed and leaves read_pos at 0, and
// buffer_at_end then reports true although 4 bytes remain unread.
TEST_F(BufferTest, ReadPastSizeFailsButEarlierValuesStayReadable) {
  buffer_write_u32(buffer, 42);
  EXPECT_EQ(buffer_read_u64(buffer), 0u);  // only 4 bytes there
  EXPECT_EQ(buffer->failed, 1);
  EXPECT_EQ(buffer->read_pos, 0u);
  EXPECT_TRUE(buffer_at_end(buffer));
  // Readers are bounded by size alone, not by the failed flag.
  EXPECT_EQ(buffer_read_u32(buffer), 42u);
  // read_pos is 4 = size here, so the f32 read returns 0 without moving.
  EXPECT_EQ(buffer_read_f32(buffer), 0.0f);
  EXPECT_EQ(buffer->read_pos, 4u);
  buffer->read_pos = 0;
  uint8_t record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // A record is copied only if all its bytes lie below size; otherwise nothing moves.
  EXPECT_EQ(buffer_read_record(buffer, record, 8), 0);
  EXPECT_EQ(record[0], 1) << "a short record leaves its destination alone";
  EXPECT_EQ(buffer->read_pos, 0u);
  EXPECT_EQ(buffer_read_record(buffer, record, 4), 1);
  EXPECT_EQ(record[0], 42);
}

// Each case writes words, sets read_pos, and gives where read_pos must be after the failed string
// read: a length that was read moves it past the length word to 4, while fewer than 4 bytes left
// keeps it at 2.
TEST_F(BufferTest, TruncatedStringsReadAsEmptyAndFail) {
  struct read_case {
    const char *name;
    std::vector<uint32_t> words;
    uint64_t read_pos_before;
    uint64_t read_pos_after;
  };
  const read_case cases[] = {
      {"fewer than 4 bytes left", {0}, 2, 2},
      {"length beyond size", {10, 0x00636261}, 0, 4},
      {"no room for the NUL", {4, 0x64636261}, 0, 4},
      // Found by fuzzing: room enough, but no NUL where the length ends.
      {"no NUL after the text", {3, 0x64636261, 0}, 0, 4},
  };
  for (const read_case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh buffer per case, so the failed flag and bytes of one case do not reach the next.
    buffer_release(buffer);
    buffer = buffer_acquire();
    for (uint32_t w : c.words) buffer_write_u32(buffer, w);
    buffer->read_pos = c.read_pos_before;
    uint32_t length = 99;
    const char *text = buffer_read_string(buffer, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(buffer->failed, 1);
    EXPECT_EQ(buffer->read_pos, c.read_pos_after);
    EXPECT_TRUE(buffer_at_end(buffer));
  }
}

// Once failed is set, every writer, reserve included, returns 0 and size stays at 4, while reads
// within size still work.
TEST_F(BufferTest, FailedBufferDropsEveryWrite) {
  buffer_write_u32(buffer, 5);
  buffer->failed = 1;
  EXPECT_EQ(buffer_write_u32(buffer, 1), 0);
  EXPECT_EQ(buffer_write_u64(buffer, 1), 0);
  EXPECT_EQ(buffer_write_f32(buffer, 1.0f), 0);
  EXPECT_EQ(buffer_write_bytes(buffer, "abc", 3), 0);
  EXPECT_EQ(buffer_write_bytes(buffer, nullptr, 0), 0);
  EXPECT_EQ(buffer_reserve(buffer, 4), 0);
  EXPECT_EQ(buffer->size, 4u);
  EXPECT_TRUE(buffer_at_end(buffer));
  EXPECT_EQ(buffer_read_u32(buffer), 5u);
}

// 3000 bytes do not fit the starting 1024, so one realloc is tried; when it fails, data, capacity
// and size keep their old values.
TEST_F(BufferTest, GrowthFailureMarksFailedAndKeepsStorage) {
  buffer_write_u32(buffer, 9);
  uint8_t *data = buffer->data;
  std::vector<uint8_t> big(3000, 1);
  {
    allocator_hook hook(true);
    EXPECT_EQ(buffer_write_bytes(buffer, big.data(), 3000), 0);
    EXPECT_EQ(allocator_hook::realloc_calls, 1);
  }
  EXPECT_EQ(buffer->failed, 1);
  EXPECT_EQ(buffer->data, data);
  EXPECT_EQ(buffer->capacity, 1024u);
  EXPECT_EQ(buffer->size, 4u);
  EXPECT_EQ(buffer_write_u32(buffer, 1), 0);  // small writes stay dropped
  EXPECT_EQ(buffer_read_u32(buffer), 9u);
}

// A 2000-byte string takes 4 + 2000 + 1 + 3 = 2008 bytes, so 1024 doubles once to 2048; 5000 bytes
// take 5008, so 1024 doubles to 8192, still with a single realloc.
TEST_F(BufferTest, GrowsByDoublingInOneReallocation) {
  std::vector<uint8_t> payload(5000, 7);
  {
    allocator_hook hook(false);
    ASSERT_EQ(buffer_write_bytes(buffer, payload.data(), 2000), 1);
    EXPECT_EQ(buffer->capacity, 2048u);
    EXPECT_EQ(allocator_hook::realloc_calls, 1);
  }
  buffer_release(buffer);
  buffer = buffer_acquire();
  // Release keeps the grown storage and acquire hands the same buffer back, with size reset.
  EXPECT_EQ(buffer->capacity, 2048u);  // recycled with its grown capacity
  EXPECT_EQ(buffer->size, 0u);

  // Re-creating the pool drops the grown buffers, so a fresh one starts at 1024 again.
  buffer_pool_destroy();
  ASSERT_EQ(buffer_pool_init(), 1);
  message_buffer *fresh = buffer_acquire();
  ASSERT_EQ(fresh->capacity, 1024u);
  {
    allocator_hook hook(false);
    ASSERT_EQ(buffer_write_bytes(fresh, payload.data(), 5000), 1);
    EXPECT_EQ(fresh->capacity, 8192u);
    EXPECT_EQ(allocator_hook::realloc_calls, 1);
  }
  uint32_t length = 0;
  const char *read = buffer_read_string(fresh, &length);
  ASSERT_EQ(length, 5000u);
  EXPECT_EQ(std::memcmp(read, payload.data(), 5000), 0);
  buffer_release(fresh);
}

// Release resets size, read_pos, failed and next; releasing null does nothing, and the next
// acquire returns the buffer just released.
TEST_F(BufferTest, ReleaseResetsAndAcquireRecycles) {
  buffer_write_u32(buffer, 1);
  buffer_read_u64(buffer);
  message_buffer *held = buffer;
  buffer_release(buffer);
  buffer_release(nullptr);
  buffer = buffer_acquire();
  EXPECT_EQ(buffer, held);
  EXPECT_EQ(buffer->size, 0u);
  EXPECT_EQ(buffer->read_pos, 0u);
  EXPECT_EQ(buffer->failed, 0);
  EXPECT_EQ(buffer->next, nullptr);
}

// Releasing 40 buffers keeps only 16 on the free list; the first acquire afterwards gets one of
// the kept ones, still holding at least its 100000 bytes.
TEST_F(BufferTest, PoolKeepsAFewFreeBuffersAfterABacklog) {
  // A backlog of 40 frames in flight, then all of them back at once.
  std::vector<message_buffer *> backlog;
  for (int i = 0; i < 40; i++) {
    backlog.push_back(buffer_acquire());
    ASSERT_NE(backlog.back(), nullptr);
    ASSERT_EQ(buffer_reserve(backlog.back(), 100000), 1);
  }
  for (message_buffer *b : backlog) buffer_release(b);
  EXPECT_EQ(buffer_pool_free_count(), 16);
  // What is kept is reused first, with its grown storage.
  message_buffer *again = buffer_acquire();
  EXPECT_GE(again->capacity, 100000u);
  EXPECT_EQ(buffer_pool_free_count(), 15);
  buffer_release(again);
}

// Each buffer call accepts null: writers and reserve return 0, at_end is true, and reads give 0 or
// an empty string with length 0.
TEST(BufferNullTest, NullBufferIsHarmless) {
  EXPECT_EQ(buffer_write_u32(nullptr, 1), 0);
  EXPECT_EQ(buffer_write_bytes(nullptr, "x", 1), 0);
  EXPECT_EQ(buffer_write_bytes(nullptr, nullptr, 0), 0);
  EXPECT_EQ(buffer_reserve(nullptr, 1), 0);
  EXPECT_TRUE(buffer_at_end(nullptr));
  EXPECT_EQ(buffer_read_u64(nullptr), 0u);
  uint32_t length = 5;
  EXPECT_STREQ(buffer_read_string(nullptr, &length), "");
  EXPECT_EQ(length, 0u);
}

// The pool is set up before the queue because queue_destroy releases whatever is still queued back
// into the pool.
class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(buffer_pool_init(), 1);
    queue = queue_create();
    ASSERT_NE(queue, nullptr);
  }
  void TearDown() override {
    queue_destroy(queue);
    buffer_pool_destroy();
  }
  message_queue *queue = nullptr;
};

// Pushing null is ignored, so three pushes of buffers give a count of 3; pop clears next, which
// lets a popped buffer be pushed again and come out last.
TEST_F(QueueTest, KeepsOrderAndEndsLikeNew) {
  EXPECT_EQ(queue_pop(queue), nullptr);
  EXPECT_EQ(queue_count(queue), 0);

  message_buffer *a = buffer_acquire();
  message_buffer *b = buffer_acquire();
  message_buffer *c = buffer_acquire();
  queue_push(queue, a);
  queue_push(queue, b);
  queue_push(queue, nullptr);
  queue_push(queue, c);
  EXPECT_EQ(queue_count(queue), 3);
  EXPECT_EQ(queue_pop(queue), a);
  EXPECT_EQ(a->next, nullptr);
  queue_push(queue, a);
  EXPECT_EQ(queue_pop(queue), b);
  EXPECT_EQ(queue_pop(queue), c);
  EXPECT_EQ(queue_pop(queue), a);
  EXPECT_EQ(queue_pop(queue), nullptr);
  EXPECT_EQ(queue->head, nullptr);
  EXPECT_EQ(queue->tail, nullptr);
  EXPECT_EQ(queue_count(queue), 0);
  for (message_buffer *m : {a, b, c}) buffer_release(m);

  // Calls on a null queue return null or 0, or do nothing.
  EXPECT_EQ(queue_pop(nullptr), nullptr);
  EXPECT_EQ(queue_count(nullptr), 0);
  queue_push(nullptr, nullptr);
  queue_destroy(nullptr);
}

// Destroy releases both queued buffers, reset, so the next two acquires return exactly a and b,
// with a's size back at 0.
TEST_F(QueueTest, DestroyReturnsQueuedBuffersToThePool) {
  message_buffer *a = buffer_acquire();
  message_buffer *b = buffer_acquire();
  buffer_write_u32(a, 1);
  queue_push(queue, a);
  queue_push(queue, b);
  queue_destroy(queue);
  queue = nullptr;
  std::set<message_buffer *> back = {buffer_acquire(), buffer_acquire()};
  EXPECT_EQ(back, (std::set<message_buffer *>{a, b}));
  EXPECT_EQ(a->size, 0u);
  for (message_buffer *m : back) buffer_release(m);
}

// A producer and a consumer thread pass numbered buffers through the queue and
// the pool, as the simulation and main threads do with frames.
TEST_F(QueueTest, PassesBuffersInOrderBetweenThreads) {
  constexpr uint32_t COUNT = 20000;
  std::set<message_buffer *> seen;
  bool in_order = true;
  bool readable = true;

  // The consumer yields on an empty queue and stops after COUNT buffers; releasing each one lets
  // the producer's next acquire reuse it.
  std::thread consumer([&] {
    uint32_t expected = 0;
    while (expected < COUNT) {
      message_buffer *m = queue_pop(queue);
      if (!m) {
        std::this_thread::yield();
        continue;
      }
      uint32_t length = 0;
      uint32_t number = buffer_read_u32(m);
      const char *text = buffer_read_string(m, &length);
      if (number != expected) in_order = false;
      // A buffer counts as readable only if its u32 and "frame" are read back and nothing follows
      // them.
      if (!text || std::strcmp(text, "frame") != 0 || !buffer_at_end(m)) readable = false;
      seen.insert(m);
      buffer_release(m);
      expected++;
    }
  });
  std::thread producer([&] {
    for (uint32_t i = 0; i < COUNT; i++) {
      message_buffer *m = buffer_acquire();
      buffer_write_u32(m, i);
      buffer_write_bytes(m, "frame", 5);
      queue_push(queue, m);
    }
  });
  // Both threads are joined before the checks, so the flags and the set written by the consumer
  // are read only after it has ended.
  producer.join();
  consumer.join();

  EXPECT_TRUE(in_order);
  EXPECT_TRUE(readable);
  EXPECT_EQ(queue_count(queue), 0);
  // Every buffer came back: the pool keeps what was used (a few of them at
  // most, the rest freed) and hands out those before making new ones.
  int kept = buffer_pool_free_count();
  EXPECT_GE(kept, 1);
  EXPECT_LE(kept, 16);
  EXPECT_LE(static_cast<size_t>(kept), seen.size());
  std::vector<message_buffer *> again;
  for (int i = 0; i < kept; i++) again.push_back(buffer_acquire());
  for (message_buffer *m : again) {
    EXPECT_EQ(seen.count(m), 1u);
    buffer_release(m);
  }
  // The kept buffers are distinct, so acquiring kept times did not hand out one buffer twice.
  EXPECT_EQ(std::set<message_buffer *>(again.begin(), again.end()).size(), static_cast<size_t>(kept));
}

}  // namespace
