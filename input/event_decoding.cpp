// Decodes the main thread's SDL event batches into the runtime's input
// callbacks; reports controller key states and sticks. Simulation thread.
#include "input/event_decoding.h"

#include <SDL.h>
#include <mruby.h>
#include <mruby/string.h>

#include "window/event_batch.h"
#include "base/ffi_class.h"
#include "base/host_calls.h"
#include "base/host_state.h"
#include "input/controllers.h"
#include "input/input_state.h"
#include "window/window.h"

// Each value is made in the current host state's interpreter.
static mrb_value int_value(int64_t n) { return mrb_int_value(ffi_host_state()->mrb, n); }

static void call_callback(const char *name, mrb_int argc, const mrb_value *argv) {
  host_state *host = ffi_host_state();
  host_call_argv(host->mrb, host->runtime_object, name, NULL, argc, argv);
}

// Each reported key moves one step: DOWN reports down and becomes HELD, HELD reports held and
// stays, UP reports up and becomes NONE. A NONE key is silent.
void report_controller_keys(int player, uint32_t *keys) {
  for (int slot = 0; slot < CONTROLLER_KEY_COUNT; slot++) {
    const char *name = NULL;
    switch (keys[slot]) {
      case KEY_STATE_DOWN:
        name = "controller_key_down";
        keys[slot] = KEY_STATE_HELD;
        break;
      case KEY_STATE_HELD:
        name = "controller_key_held";
        break;
      case KEY_STATE_UP:
        name = "controller_key_up";
        keys[slot] = KEY_STATE_NONE;
        break;
      default:
        break;
    }
    if (name) {
      mrb_value args[2] = {int_value(player), int_value(slot)};
      call_callback(name, 2, args);
    }
  }
}

// Only the first count values reach the callback, so count 1 passes just a.
static void call_with_ints(const char *name, int count, int64_t a, int64_t b = 0, int64_t c = 0) {
  mrb_value args[3] = {int_value(a), int_value(b), int_value(c)};
  call_callback(name, count, args);
}

static void call_with_bool(const char *name, bool value) {
  mrb_value arg = mrb_bool_value(value);
  call_callback(name, 1, &arg);
}

static void decode_window_event(const SDL_WindowEvent &event) {
  game_window *window = ffi_host_state()->window;
  // Events for any other window, or any that arrive before a window exists, are dropped.
  if (!window || event.windowID != window->id) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_ENTER:
      call_with_bool("window_mouse_focus_changed", true);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      call_with_bool("window_mouse_focus_changed", false);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // The flag is stored before the script is told of the change.
      SDL_AtomicSet(&window->keyboard_focus, 1);
      call_with_bool("window_keyboard_focus_changed", true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      SDL_AtomicSet(&window->keyboard_focus, 0);
      call_with_bool("window_keyboard_focus_changed", false);
      break;
    default:
      break;
  }
}

static void decode_joystick_added(int device_index) {
  // Devices SDL can map arrive as SDL_CONTROLLERDEVICEADDED and go to a player slot instead.
  if (SDL_IsGameController(device_index)) return;
  // The joystick stays open as a raw joystick until close_raw_joystick or
  // convert_rawjoystick_to_controller closes it.
  SDL_Joystick *joystick = SDL_JoystickOpen(device_index);
  if (!joystick) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  if (id == -1) {
    SDL_JoystickClose(joystick);
    return;
  }
  const char *name = SDL_JoystickName(joystick);
  // Room for 32 hex digits and the NUL.
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof(guid));
  mrb_state *mrb = ffi_host_state()->mrb;
  mrb_value args[3] = {int_value(id), mrb_str_new_cstr(mrb, name ? name : ""), mrb_str_new_cstr(mrb, guid)};
  call_callback("rawjoystick_connected", 3, args);
}

static void decode_event(SDL_Event &event) {
  mrb_state *mrb = ffi_host_state()->mrb;
  switch (event.type) {
    case SDL_QUIT:
      // Quitting the window is seen as player 1's quit key being pressed, and it is reported like
      // any other key.
      g_input.player1_keys[CONTROLLER_KEY_QUIT] = KEY_STATE_DOWN;
      break;
    case SDL_WINDOWEVENT:
      decode_window_event(event.window);
      break;
    case SDL_KEYDOWN:
      call_with_ints("key_down_raw", 2, event.key.keysym.sym, event.key.keysym.mod);
      break;
    case SDL_KEYUP:
      call_with_ints("key_up_raw", 2, event.key.keysym.sym, event.key.keysym.mod);
      break;
    case SDL_TEXTINPUT: {
      mrb_value text = mrb_str_new_cstr(mrb, event.text.text);
      call_callback("textinput", 1, &text);
      break;
    }
    case SDL_MOUSEMOTION:
      // Mouse events that SDL made up from touches are skipped, here and for buttons and the
      // wheel.
      if (event.motion.which != SDL_TOUCH_MOUSEID) call_with_ints("mouse_move", 2, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which != SDL_TOUCH_MOUSEID) call_with_ints("mouse_button_pressed", 1, event.button.button);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID) call_with_ints("mouse_button_up", 1, event.button.button);
      break;
    case SDL_MOUSEWHEEL:
      if (event.wheel.which != SDL_TOUCH_MOUSEID) {
        // A flipped wheel is negated, so y = 1 is reported as -1.
        int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        call_with_ints("mouse_wheel", 2, flip * event.wheel.x, flip * event.wheel.y);
      }
      break;
    case SDL_JOYAXISMOTION:
      // Here which is the joystick's instance id, the same id rawjoystick_connected reported.
      call_with_ints("rawjoystick_axis", 3, event.jaxis.which, event.jaxis.axis, event.jaxis.value);
      break;
    case SDL_JOYHATMOTION:
      call_with_ints("rawjoystick_hat", 3, event.jhat.which, event.jhat.hat, event.jhat.value);
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      mrb_value args[3] = {int_value(event.jbutton.which), int_value(event.jbutton.button),
                           mrb_bool_value(event.jbutton.state == SDL_PRESSED)};
      call_callback("rawjoystick_button", 3, args);
      break;
    }
    case SDL_JOYDEVICEADDED:
      // For device events, which is the device index when added and the instance id when removed.
      decode_joystick_added(event.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      // The raw handle is not closed here.
      call_with_ints("rawjoystick_disconnected", 1, event.jdevice.which);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      open_player_controller(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      controller_slot_detach(event.cdevice.which);
      break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
      // Ignored, but SDL allocated the text for us.
      SDL_free(event.drop.file);
      break;
    default:
      break;
  }
}

void decode_event_batch(message_buffer *batch) {
  uint64_t count = read_event_batch_count(batch);
  // A batch whose header cannot be read is skipped entirely. The loop also stops early when an
  // event cannot be read.
  if (batch->failed) return;
  mrb_state *mrb = ffi_host_state()->mrb;
  SDL_Event event;
  for (uint64_t i = 0; i < count && read_batch_event(batch, &event); i++) {
    // The arena is restored after each event, so objects made for callbacks do not pile up across
    // a large batch.
    int arena = mrb_gc_arena_save(mrb);
    decode_event(event);
    mrb_gc_arena_restore(mrb, arena);
  }
}

void decode_window_events(void) {
  game_window *window = ffi_host_state()->window;
  if (!window) return;
  // Batches are popped until the queue is empty, and each one is released after it is decoded.
  while (message_buffer *batch = queue_pop(window->event_queue)) {
    decode_event_batch(batch);
    buffer_release(batch);
  }
}

void report_sticks(void) {
  static const char *const names[2][4] = {
      {"left_analog_x_player_1", "left_analog_y_player_1", "right_analog_x_player_1", "right_analog_y_player_1"},
      {"left_analog_x_player_2", "left_analog_y_player_2", "right_analog_x_player_2", "right_analog_y_player_2"},
  };
  for (int player = 0; player < 2; player++) {
    // Callbacks go per player in left x, left y, right x, right y order, matching
    // poll_game_controller's axes.
    for (int axis = 0; axis < 4; axis++) call_with_ints(names[player][axis], 1, g_input.player_axes[player][axis]);
  }
}
