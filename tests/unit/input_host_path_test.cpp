// Input on the host's own path, in this process: SDL events (from SDL's queue
// or made here) decoded into the real framework's callbacks, controllers
// polled and reported, and a raw joystick mapped on the configuration
// screen, saved and played as a controller.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/irep.h>
#include <mruby/string.h>

#include <string>
#include <vector>

#include "fs_test_support.h"
#include "host/ffi_module.h"
#include "base/ffi_class.h"
#include "base/host_state.h"
#include "base/message_buffer.h"
#include "input/controllers.h"
#include "input/event_decoding.h"
#include "window/event_batch.h"
#include "test_writers.h"

extern "C" const uint8_t lumen_image[];

namespace {

class InputHostPath : public TempFileSystemTest {
 protected:
  void SetUp() override {
    TempFileSystemTest::SetUp();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    ASSERT_TRUE(buffer_pool_init());
    mrb = mrb_open();
    mrb_load_irep(mrb, lumen_image);
    ASSERT_EQ(mrb->exc, nullptr);
    host = host_state{};
    g_input = input_state{};
    host.mrb = mrb;
    base_dir = root.string();
    host.base_dir = base_dir.data();
    bind_ffi_module(&host);
    host.runtime_object = mrb_load_string(mrb, "TopLevelView.new('Linux', false, 1280, 720, 'lumenforge game', '')");
    ASSERT_EQ(mrb->exc, nullptr) << ruby("$!.inspect");
  }
  void TearDown() override {
    controller_slots_close();
    for (int index : attached) SDL_JoystickDetachVirtual(index);
    mrb_close(mrb);
    set_ffi_host_state(nullptr);
    host = host_state{};
    g_input = input_state{};
    buffer_pool_destroy();
    SDL_Quit();
    TempFileSystemTest::TearDown();
  }
  // The inspect text of what the Ruby code answers, or its exception's.
  std::string ruby(const char *code) {
    mrb_value answer = mrb_load_string(mrb, code);
    if (mrb->exc) {
      answer = mrb_obj_value(mrb->exc);
      mrb->exc = nullptr;
    }
    mrb_value text = mrb_inspect(mrb, answer);
    return std::string(RSTRING_PTR(text), RSTRING_LEN(text));
  }
  // Decodes the events as one batch, the way the tick driver does.
  void decode(const std::vector<SDL_Event> &events) {
    message_buffer *batch = buffer_acquire();
    EXPECT_EQ(write_event_batch(batch, events.data(), events.size()), 1);
    decode_event_batch(batch);
    buffer_release(batch);
  }
  // Everything SDL has queued since the last call.
  void decode_queued() {
    SDL_PumpEvents();
    std::vector<SDL_Event> events(64);
    int count = SDL_PeepEvents(events.data(), (int)events.size(), SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    events.resize(count > 0 ? count : 0);
    decode(events);
  }
  // One controller step of the tick: the previous poll's keys reported, a
  // new poll.
  void controller_step() {
    report_controller_keys(1, g_input.player1_keys);
    SDL_GameControllerUpdate();
    poll_game_controller(1, g_input.player1_keys, g_input.player_axes[0]);
  }
  int attach(SDL_JoystickType type, const char *name, int axes, int buttons) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = type;
    desc.naxes = axes;
    desc.nbuttons = buttons;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x0042;
    desc.name = name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    attached.push_back(index);
    return index;
  }
  mrb_state *mrb = nullptr;
  host_state host{};
  std::string base_dir;
  std::vector<int> attached;
};

}  // namespace

TEST_F(InputHostPath, KeysTextAndClicksReachArgsInputs) {
  std::vector<SDL_Event> events(4);
  events[0].type = SDL_KEYDOWN;
  events[0].key.keysym.sym = SDLK_a;
  events[0].key.keysym.mod = KMOD_LSHIFT;
  events[1].type = SDL_TEXTINPUT;
  SDL_strlcpy(events[1].text.text, "A", sizeof(events[1].text.text));
  events[2].type = SDL_MOUSEMOTION;
  events[2].motion.x = 640;
  events[2].motion.y = 360;
  events[3].type = SDL_MOUSEBUTTONDOWN;
  events[3].button.button = SDL_BUTTON_LEFT;
  ruby("$velk.args.grid.origin_center!");
  decode(events);
  EXPECT_EQ(ruby("i = $velk.args.inputs; [i.keyboard.key_down.truthy_keys, i.keyboard.key_down.char, i.text, i.click]"),
            "[[:char, :raw_key, :a, :shift], \"A\", [\"A\"], [0.0, 0.0]]");
}

TEST_F(InputHostPath, AControllerButtonReachesTheGameTheTickAfter) {
  attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Virtual Pad", SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX);
  decode_queued();
  ASSERT_NE(player_controllers[0], nullptr);
  SDL_Joystick *joystick = SDL_GameControllerGetJoystick(player_controllers[0]);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  controller_step();
  EXPECT_EQ(ruby("!!$velk.args.inputs.controller_one.key_down.a"), "false");
  controller_step();
  EXPECT_EQ(ruby("!!$velk.args.inputs.controller_one.key_down.a"), "true");
}

// The host reports a press once, as down, and then held on every step, also
// on a step whose game tick the runtime skips (its catch-up rule): the game's
// next tick still sees the press, and the tick after sees it held.
TEST_F(InputHostPath, AControllerPressReportedInAStepWithoutAGameTickIsSeenByTheNextTick) {
  attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Virtual Pad", SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX);
  decode_queued();
  ASSERT_NE(player_controllers[0], nullptr);
  // The housekeeping around a game tick, and what the game sees of A.
  ruby(R"RB(
    def game_tick_sees_a
      $velk.next_keyboard_inputs_before_tick
      pad = $velk.args.inputs.controller_one
      seen = [!!pad.key_down.a, !!pad.key_held.a]
      $velk.next_keyboard_inputs_after_tick
      $velk.clear_inputs
      seen
    end
  )RB");
  SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(player_controllers[0]), SDL_CONTROLLER_BUTTON_A, 1);
  controller_step();
  controller_step();  // reported down; no game tick in this step
  controller_step();  // reported held
  EXPECT_EQ(ruby("game_tick_sees_a"), "[true, false]");
  controller_step();
  EXPECT_EQ(ruby("game_tick_sees_a"), "[false, true]");
}

// The joystick walks through the screen on SDL's own events: every part is
// skipped but A (button 0) and start (button 2), then the mapping is saved.
TEST_F(InputHostPath, ARawJoystickMappedOnTheScreenPlaysAsAController) {
  int device = attach(SDL_JOYSTICK_TYPE_UNKNOWN, "Odd, Pad", 2, 3);
  decode_queued();
  ASSERT_EQ(player_controllers[0], nullptr);
  ruby(R"RB(
    $screen = $velk.controller_config
    def screen_step(*keys)
      Kernel.global_tick_count += 1
      down = $velk.args.inputs.keyboard.key_down
      down.set(keys) unless keys.empty?
      shown = $screen.tick($velk.args)
      down.clear
      shown
    end
    100.times { screen_step }
  )RB");
  EXPECT_EQ(ruby("$screen.should_tick?"), "true");
  SDL_Joystick *joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(joystick, nullptr);
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof(guid));
  auto press = [&](int button) {
    SDL_JoystickSetVirtualButton(joystick, button, 1);
    SDL_JoystickUpdate();
    decode_queued();
    SDL_JoystickSetVirtualButton(joystick, button, 0);
    SDL_JoystickUpdate();
    decode_queued();
  };
  press(0);
  ruby("23.times { screen_step(:space) }");
  press(2);
  ruby("screen_step(:space)");
  EXPECT_EQ(slurp(root / "user_controller_mappings.txt"),
            std::string(guid) + ",Odd  Pad,platform:Linux,a:b0,start:b2,\r\n");
  ASSERT_NE(player_controllers[0], nullptr);
  ruby("100.times { screen_step }");
  EXPECT_EQ(ruby("$screen.should_tick?"), "false");

  // Start, the mapping's last field, works.
  SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(player_controllers[0]), 2, 1);
  controller_step();
  controller_step();
  EXPECT_EQ(ruby("!!$velk.args.inputs.controller_one.key_down.start"), "true");
}
