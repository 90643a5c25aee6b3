// Decoding window events into the runtime's callbacks, against a recording
// runtime in a bare interpreter.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>

#include <string>
#include <vector>

#include "base/ffi_class.h"
#include "base/host_state.h"
#include "input/event_decoding.h"
#include "input/input_state.h"
#include "window/event_batch.h"
#include "test_writers.h"

namespace {

// Fixture with a bare interpreter whose runtime object records every callback it receives as
// "name(args)". Its key_up_raw is redefined after the recording methods, so it raises instead of
// recording.
class EventDecoding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pool must exist before decode() acquires a batch buffer.
    ASSERT_TRUE(buffer_pool_init());
    mrb = mrb_open();
    host = host_state{};
    // The global input state is reset here and in TearDown, so key states set by one test cannot
    // leak into the next.
    g_input = input_state{};
    host.mrb = mrb;
    set_ffi_host_state(&host);
    // mrb_load_string returns the value of the last expression, which is the Recorder instance the
    // decoder calls back into.
    host.runtime_object = mrb_load_string(mrb, R"RB(
      class Recorder
        attr_reader :calls
        def initialize; @calls = []; end
        %w[key_down_raw key_up_raw textinput mouse_move mouse_button_pressed mouse_button_up
           mouse_wheel rawjoystick_axis rawjoystick_hat rawjoystick_button rawjoystick_disconnected].each do |m|
          define_method(m) { |*a| @calls << "#{m}(#{a.map(&:inspect).join(', ')})" }
        end
        def key_up_raw(*a); raise 'callback failed'; end
      end
      Recorder.new
    )RB");
  }
  void TearDown() override {
    // The interpreter is closed before the host state it was registered with is cleared.
    mrb_close(mrb);
    set_ffi_host_state(nullptr);
    host = host_state{};
    g_input = input_state{};
    buffer_pool_destroy();
  }
  void add(const SDL_Event &event) { events.push_back(event); }
  // Decodes the events added so far as one batch.
  void decode() {
    // All events added so far are written into one batch and decoded in a single call.
    message_buffer *batch = buffer_acquire();
    EXPECT_EQ(write_event_batch(batch, events.data(), events.size()), 1);
    decode_event_batch(batch);
    buffer_release(batch);
  }
  std::string calls() {
    mrb_value list = mrb_funcall(mrb, host.runtime_object, "calls", 0);
    // The recorded calls are joined with single spaces, in the order they arrived.
    mrb_value joined = mrb_funcall(mrb, list, "join", 1, mrb_str_new_lit(mrb, " "));
    return std::string(RSTRING_PTR(joined), RSTRING_LEN(joined));
  }
  mrb_state *mrb = nullptr;
  host_state host{};
  std::vector<SDL_Event> events;
};

}  // namespace

TEST_F(EventDecoding, CallbacksByEventType) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_a;
  e.key.keysym.mod = KMOD_LSHIFT;
  add(e);
  e = SDL_Event{};
  e.type = SDL_KEYUP;  // raises: the next events still arrive
  add(e);
  e = SDL_Event{};
  e.type = SDL_TEXTINPUT;
  // "é" is two UTF-8 bytes, which the expected textinput call shows as \xC3\xA9.
  SDL_strlcpy(e.text.text, "é", sizeof(e.text.text));
  add(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 10;
  e.motion.y = -3;
  add(e);
  e.motion.which = SDL_TOUCH_MOUSEID;  // made from touch: ignored
  add(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 1;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  add(e);
  e = SDL_Event{};
  e.type = SDL_JOYBUTTONDOWN;
  e.jbutton.which = 3;
  e.jbutton.button = 2;
  e.jbutton.state = SDL_PRESSED;
  add(e);
  e = SDL_Event{};
  e.type = SDL_JOYHATMOTION;
  e.jhat.which = 3;
  e.jhat.value = SDL_HAT_UP;
  add(e);

  // The expected order traces each event. SDLK_a is 97 and KMOD_LSHIFT is 1. The raising key up
  // leaves no entry, and the touch-made motion leaves none either. The flipped wheel turns y 1
  // into -1. The zeroed hat index gives rawjoystick_hat(3, 0, 1).
  decode();
  // The exception from key_up_raw is not left pending once decoding ends.
  EXPECT_EQ(mrb->exc, nullptr);
  EXPECT_EQ(calls(),
            "key_down_raw(97, 1) textinput(\"\xC3\xA9\") mouse_move(10, -3) mouse_wheel(0, -1) "
            "rawjoystick_button(3, 2, true) rawjoystick_hat(3, 0, 1)");
}

TEST_F(EventDecoding, QuitSetsPlayerOnesQuitKeyWithoutACall) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  add(e);
  decode();
  EXPECT_EQ(g_input.player1_keys[CONTROLLER_KEY_QUIT], KEY_STATE_DOWN);
  EXPECT_EQ(calls(), "");
}

TEST_F(EventDecoding, ShortBatchIsDropped) {
  message_buffer *tiny = buffer_acquire();
  // The buffer holds only 4 bytes, fewer than the 8-byte count a batch begins with, so no callback
  // runs.
  buffer_write_u32(tiny, 5);
  decode_event_batch(tiny);
  buffer_release(tiny);
  EXPECT_EQ(calls(), "");
}
