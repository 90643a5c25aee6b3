// The collector paces itself by the large blocks a program allocates too, not by its objects alone
// (interpreter/patches/collector-counts-large-blocks.patch). A loop that makes a large Array each round but
// almost no other objects gave the collector no reason to run: every round's Array stayed allocated and memory
// grew with the number of rounds. Here an allocator of the test's own keeps the peak of the bytes allocated; a
// run of five times the rounds must not need much more memory than the shorter one, in both collector modes.
#include <gtest/gtest.h>
#include <mruby.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ruby_test_support.h"

namespace {

struct Tally {
  size_t live = 0;
  size_t peak = 0;
};

// Each block carries its size in front of it, so a free or a resize knows what it gives back.
constexpr size_t HEADER = 16;

void *tallying_allocf(mrb_state *, void *p, size_t size, void *ud) {
  Tally *tally = static_cast<Tally *>(ud);
  char *block = p ? static_cast<char *>(p) - HEADER : nullptr;
  size_t old_size = 0;
  if (block) std::memcpy(&old_size, block, sizeof old_size);
  if (size == 0) {
    std::free(block);
    tally->live -= old_size;
    return nullptr;
  }
  char *grown = static_cast<char *>(std::realloc(block, size + HEADER));
  if (!grown) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  tally->live += size;
  tally->live -= old_size;
  if (tally->live > tally->peak) tally->peak = tally->live;
  return grown + HEADER;
}

// The peak of the bytes allocated while `rounds` take_whiles of a 10,000-element Array run; the mode is the
// collector's (the game runs the incremental one).
size_t peak_bytes(int rounds, bool generational) {
  Tally tally;
  mrb_state *mrb = mrb_open_allocf(tallying_allocf, &tally);
  EXPECT_NE(mrb, nullptr);
  if (!mrb) return 0;
  std::string source = std::string("GC.generational_mode = ") + (generational ? "true" : "false") +
                       "\nlist = (0...10_000).to_a\nGC.start\n" + std::to_string(rounds) +
                       ".times { list.take_while { |x| x >= 0 } }\nlist.take_while { |x| x < 3 }";
  size_t before = tally.peak;
  EXPECT_EQ(ruby_result(mrb, source), "[0, 1, 2]");
  size_t peak = tally.peak - before;
  mrb_close(mrb);
  return peak;
}

TEST(CollectorBlockPacing, LargeArraysOfFewObjectsAreFreedAsTheyGo) {
  for (bool generational : {false, true}) {
    SCOPED_TRACE(generational ? "generational" : "incremental");
    size_t short_run = peak_bytes(60, generational);
    size_t long_run = peak_bytes(300, generational);
    // Each round's Array takes 160 KB or more: kept, the longer run would need 38 MB more than the shorter.
    EXPECT_LT(long_run, short_run * 2) << "60 rounds: " << short_run << " bytes at most, 300 rounds: " << long_run;
  }
}

}  // namespace
