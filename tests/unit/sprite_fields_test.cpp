// The sprite field list the native draw paths are built on against the
// framework's Ruby: the same names in the same order as the Sprite module's
// FIELDS, and each field read from its place in a sprite Array.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/irep.h>

#include <string>

#include "draw/sprite_fields.h"
#include "ruby_test_support.h"

extern "C" const uint8_t lumen_image[];

namespace {

class SpriteFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mrb = mrb_open();
    mrb_load_irep(mrb, lumen_image);
    mrb->exc = nullptr;
  }
  void TearDown() override { mrb_close(mrb); }
  mrb_state *mrb = nullptr;
};

TEST_F(SpriteFieldsTest, FrameworkFieldsAreTheListInItsOrder) {
  std::string names;
  for (const char *name : SPRITE_FIELD_NAMES) names += std::string(names.empty() ? "" : ",") + name;
  EXPECT_EQ(ruby_result(mrb, "Velk::Primitive::Sprite::FIELDS.join(',')"), "\"" + names + "\"");
}

TEST_F(SpriteFieldsTest, EachFieldIsReadFromItsArrayPlace) {
  std::string places;
  for (int field = 0; field < SPRITE_VALUE_COUNT; field++) {
    places += std::string(places.empty() ? "" : ", ") + std::to_string(sprite_array_position(field));
  }
  const std::string source =
      "s = Array.new(" + std::to_string(SPRITE_VALUE_COUNT) + ") { |i| i }.sprite\n"
      "Velk::Primitive::Sprite::FIELDS.map { |name| s.send(name) }";
  EXPECT_EQ(ruby_result(mrb, source), "[" + places + "]");
}

}  // namespace
