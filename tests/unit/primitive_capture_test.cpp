// The start-up capture of the native draw paths against a framework whose
// drawing has been changed before it: each part that cannot be captured
// says so in one log line and is left to Ruby, and the rest stays native.
#include <SDL.h>
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/irep.h>

#include <string>

#include "draw/primitive_natives.h"
#include "host/ffi_module.h"
#include "base/host_state.h"
#include "ruby_test_support.h"

extern "C" const uint8_t lumen_image[];

namespace {

void keep_log_line(void *userdata, int category, SDL_LogPriority priority, const char *message) {
  static_cast<std::string *>(userdata)->append(message).append("\n");
}

// The log of binding FFI (and the native paths) after `change` ran on the
// loaded framework; `enabled` tells whether the native paths came on.
std::string capture_log(const std::string &change, bool *enabled) {
  SDL_LogOutputFunction saved_function = nullptr;
  void *saved_data = nullptr;
  SDL_LogGetOutputFunction(&saved_function, &saved_data);
  mrb_state *mrb = mrb_open();
  mrb_load_irep(mrb, lumen_image);
  mrb->exc = nullptr;
  std::string changed = ruby_result(mrb, change);
  std::string log;
  SDL_LogSetOutputFunction(keep_log_line, &log);
  host_state state{};
  state.mrb = mrb;
  bind_ffi_module(&state);
  SDL_LogSetOutputFunction(saved_function, saved_data);
  *enabled = primitive_natives_enabled();
  mrb_close(mrb);
  EXPECT_EQ(changed.find("Error"), std::string::npos) << changed;
  return log;
}

TEST(PrimitiveCapture, TheUnchangedFrameworkIsCapturedSilently) {
  bool enabled = false;
  EXPECT_EQ(capture_log("nil", &enabled), "");
  EXPECT_TRUE(enabled);
}

TEST(PrimitiveCapture, AKindThatCannotBeCapturedIsLoggedAndTheRestStaysNative) {
  const struct {
    const char *change;
    const char *log;
  } cases[] = {
      {"Velk::Primitive::ConversionCapabilities.send(:remove_const, :LABEL_CHAIN)",
       "DRAW: native draw path off for marked label arrays: its chain constant is missing\n"},
      {"class Array; def mark_as_line!; raise 'no line'; end; end",
       "DRAW: native draw path off for marked line arrays: its mark method raised\n"},
      {"module Velk::Primitive::Rect; def path; 'r.png'; end; end",
       "DRAW: native draw path off for marked sprite arrays: its fields are not answered by their modules\n"},
      {"module AttrSprite; def tile_x; @tile_x; end; end",
       "DRAW: native draw path off for attr_sprite objects: a field is not an attribute reader\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.change);
    bool enabled = false;
    EXPECT_EQ(capture_log(c.change, &enabled), c.log);
    EXPECT_TRUE(enabled);
  }
}

}  // namespace
