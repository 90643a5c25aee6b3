// The interpreter's C methods that call back into Ruby keep every value they still need where the collector sees
// it, and read their collection afresh after each call: driven by callbacks that empty or replace the receiver,
// delete keys, raise, break and run the collector, each answers what Ruby 3.1 answers (the table and its answers:
// tests/fixtures/interpreter/hostile_callbacks.rb). A value kept only in a C variable across such a call is freed
// there: the answer shows it, and the sanitizer build reports the freed read.
#include <gtest/gtest.h>
#include <mruby.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ruby_test_support.h"

namespace {

std::string table_source() {
  std::ifstream file(FIXTURES_DIR "/interpreter/hostile_callbacks.rb");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every row of the table in a fresh interpreter whose collector runs as `setup` sets it; the rows that do not
// answer as Ruby does.
void expect_every_row_as_ruby(const std::string &setup) {
  static const std::string table = table_source();
  ASSERT_FALSE(table.empty()) << "the table of hostile callbacks is missing";
  mrb_state *mrb = mrb_open();
  ASSERT_NE(mrb, nullptr);
  ASSERT_EQ(ruby_result(mrb, setup), "nil");
  ASSERT_EQ(ruby_result(mrb, table + "\nnil"), "nil");
  int rows = std::stoi(ruby_result(mrb, "HOSTILE_ROWS.size"));
  EXPECT_GT(rows, 90);
  for (int i = 0; i < rows; i++) {
    EXPECT_EQ(ruby_result(mrb, "hostile_failure(" + std::to_string(i) + ")"), "nil") << "row " << i;
  }
  mrb_close(mrb);
}

TEST(HostileCallbacks, EveryRowAnswersAsRubyInIncrementalMode) {
  expect_every_row_as_ruby("GC.generational_mode = false; nil");
}

TEST(HostileCallbacks, EveryRowAnswersAsRubyInGenerationalMode) {
  expect_every_row_as_ruby("GC.generational_mode = true; nil");
}

// A collector that steps at almost every allocation meets the values a method holds between its calls even where
// the callback itself does not collect.
TEST(HostileCallbacks, EveryRowAnswersAsRubyWithAnEagerCollector) {
  expect_every_row_as_ruby("GC.generational_mode = false; GC.interval_ratio = 1; GC.step_ratio = 10_000; nil");
}

}  // namespace
