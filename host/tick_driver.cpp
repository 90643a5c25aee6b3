// The tick driver: runs once per simulation step on the simulation thread and
// is the only caller of the framework after start-up.
#include "host/tick_driver.h"

#include <mruby.h>
#include <mruby/array.h>
#include <mruby/compile.h>
#include <mruby/irep.h>
#include <mruby/string.h>

#include "audio/audio_passage.h"
#include "devserver/http_server_bindings.h"
#include "host/bench_timing.h"
#include "host/file_utils.h"
#include "host/host_calls.h"
#include "host/host_state.h"
#include "input/controllers.h"
#include "render/render_context.h"
#include "render/render_ops.h"

fps_meter simulation_fps_meter;

static mrb_value call_runtime(const char *name, bool *raised, mrb_int argc, const mrb_value *argv) {
  return host_call_argv(g_host.mrb, g_host.runtime_object, name, raised, argc, argv);
}

static mrb_value call_runtime0(const char *name) { return call_runtime(name, NULL, 0, NULL); }

static bool runtime_responds_to(const char *name) {
  return mrb_respond_to(g_host.mrb, g_host.runtime_object, mrb_intern_cstr(g_host.mrb, name));
}

// Input and diagnostics callbacks: a runtime without the input layer simply
// does not hear about events.
static void call_callback(const char *name, mrb_int argc, const mrb_value *argv) {
  if (runtime_responds_to(name)) call_runtime(name, NULL, argc, argv);
}

static mrb_value int_value(int64_t n) { return mrb_int_value(g_host.mrb, n); }

static bool has_rbc_extension(const char *path) {
  const char *dot = SDL_strrchr(path, '.');
  return dot && SDL_strcasecmp(dot, ".rbc") == 0;
}

static void load_script_file(mrb_state *mrb, const char *path) {
  uint64_t length = 0;
  char *bytes = read_file(path, &length);
  if (!bytes) return;
  if (has_rbc_extension(path)) {
    mrb_load_irep_buf(mrb, bytes, (size_t)length);
  } else {
    mrbc_context *context = mrbc_context_new(mrb);
    context->capture_errors = TRUE;
    mrbc_filename(mrb, context, path);
    mrb_parser_state *parser = mrb_parse_nstring(mrb, bytes, (size_t)length, context);
    mrb_load_exec(mrb, parser, context);  // frees the parser state
    mrbc_context_free(mrb, context);
  }
  SDL_free(bytes);
  host_log_pending_exception(mrb);
}

static mrb_int reload_listed_scripts(mrb_state *mrb) {
  mrb_value list = call_runtime0("get_ruby_reload_list");
  if (!mrb_array_p(list)) return 0;
  mrb_int listed = RARRAY_LEN(list);
  while (RARRAY_LEN(list) > 0) {
    int arena = mrb_gc_arena_save(mrb);
    mrb_value path = mrb_ary_shift(mrb, list);
    if (mrb_string_p(path)) {
      // The path must outlive the load, which may run arbitrary code.
      char *path_text = SDL_strdup(mrb_str_to_cstr(mrb, path));
      if (path_text) {
        load_script_file(mrb, path_text);
        SDL_free(path_text);
      }
    }
    mrb_gc_arena_restore(mrb, arena);
  }
  return listed;
}

static void report_controller_keys(int player, uint32_t *keys) {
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

static void call_with_ints(const char *name, int count, int64_t a, int64_t b = 0, int64_t c = 0) {
  mrb_value args[3] = {int_value(a), int_value(b), int_value(c)};
  call_callback(name, count, args);
}

static void call_with_bool(const char *name, bool value) {
  mrb_value arg = mrb_bool_value(value);
  call_callback(name, 1, &arg);
}

static void decode_window_event(const SDL_WindowEvent &event) {
  if (!g_render_context || event.windowID != g_render_context->window_id) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_ENTER:
      call_with_bool("window_mouse_focus_changed", true);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      call_with_bool("window_mouse_focus_changed", false);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      SDL_AtomicSet(&g_render_context->keyboard_focus, 1);
      call_with_bool("window_keyboard_focus_changed", true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      SDL_AtomicSet(&g_render_context->keyboard_focus, 0);
      call_with_bool("window_keyboard_focus_changed", false);
      break;
    default:
      break;
  }
}

static void decode_joystick_added(int device_index) {
  if (SDL_IsGameController(device_index)) return;
  SDL_Joystick *joystick = SDL_JoystickOpen(device_index);
  if (!joystick) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  if (id == -1) {
    SDL_JoystickClose(joystick);
    return;
  }
  const char *name = SDL_JoystickName(joystick);
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof(guid));
  mrb_state *mrb = g_host.mrb;
  mrb_value args[3] = {int_value(id), mrb_str_new_cstr(mrb, name ? name : ""), mrb_str_new_cstr(mrb, guid)};
  call_callback("rawjoystick_connected", 3, args);
}

static void decode_event(SDL_Event &event) {
  mrb_state *mrb = g_host.mrb;
  switch (event.type) {
    case SDL_QUIT:
      g_host.player1_keys[CONTROLLER_KEY_QUIT] = KEY_STATE_DOWN;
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
        int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        call_with_ints("mouse_wheel", 2, flip * event.wheel.x, flip * event.wheel.y);
      }
      break;
    case SDL_JOYAXISMOTION:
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
      decode_joystick_added(event.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      call_with_ints("rawjoystick_disconnected", 1, event.jdevice.which);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      controller_slot_attach(SDL_GameControllerOpen(event.cdevice.which));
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
  uint64_t count = buffer_read_u64(batch);
  if (batch->failed) return;
  for (uint64_t i = 0; i < count; i++) {
    if (batch->read_pos + sizeof(SDL_Event) > batch->size) break;
    SDL_Event event;
    SDL_memcpy(&event, batch->data + batch->read_pos, sizeof(event));
    batch->read_pos += sizeof(SDL_Event);
    int arena = mrb_gc_arena_save(g_host.mrb);
    decode_event(event);
    mrb_gc_arena_restore(g_host.mrb, arena);
  }
}

static void decode_window_events(void) {
  if (!g_render_context) return;
  while (message_buffer *batch = queue_pop(g_render_context->event_queue)) {
    decode_event_batch(batch);
    buffer_release(batch);
  }
}

static void report_sticks(void) {
  static const char *const names[2][4] = {
      {"left_analog_x_player_1", "left_analog_y_player_1", "right_analog_x_player_1", "right_analog_y_player_1"},
      {"left_analog_x_player_2", "left_analog_y_player_2", "right_analog_x_player_2", "right_analog_y_player_2"},
  };
  for (int player = 0; player < 2; player++) {
    for (int axis = 0; axis < 4; axis++) call_with_ints(names[player][axis], 1, g_host.player_axes[player][axis]);
  }
}

static void write_pass_header(message_buffer *frame, mrb_value pass) {
  mrb_state *mrb = g_host.mrb;
  mrb_value target = call_runtime("target", NULL, 1, &pass);
  mrb_value transient = call_runtime("render_transient", NULL, 1, &pass);
  mrb_value width = call_runtime("render_width", NULL, 1, &pass);
  mrb_value height = call_runtime("render_height", NULL, 1, &pass);
  mrb_value background = host_call(mrb, pass, "background_color", NULL, 0);
  for (mrb_int i = 0; i < 4; i++) {
    mrb_value channel = mrb_array_p(background) ? mrb_ary_entry(background, i) : mrb_nil_value();
    buffer_write_value_i32(frame, channel);
  }
  if (mrb_string_p(target)) {
    buffer_write_bytes(frame, RSTRING_PTR(target), (uint32_t)RSTRING_LEN(target));
  } else {
    buffer_write_bytes(frame, NULL, 0);
  }
  buffer_write_value_i32(frame, width);
  buffer_write_value_i32(frame, height);
  buffer_write_u32(frame, mrb_test(transient) ? 1 : 0);
}

// Time spent in the draw walk this tick, summed over the passes (benchmark
// runs only).
static double bench_walk_ms = 0;

static void write_render_passes(message_buffer *frame, bool *screenshot_out) {
  buffer_write_u32(frame, RENDER_OP_PASSES);
  mrb_value passes = call_runtime0("passes");
  mrb_int count = host_answer_array_length(passes);
  buffer_write_u32(frame, (uint32_t)count);
  bool screenshot = mrb_test(call_runtime0("take_screenshot"));
  buffer_write_u32(frame, screenshot ? 1 : 0);
  for (mrb_int i = 0; i < count; i++) {
    int arena = mrb_gc_arena_save(g_host.mrb);
    mrb_value pass = mrb_array_p(passes) ? mrb_ary_entry(passes, i) : mrb_nil_value();
    write_pass_header(frame, pass);
    uint64_t walk_start = bench_enabled ? bench_clock() : 0;
    call_runtime("primitives", NULL, 1, &pass);
    if (bench_enabled) bench_walk_ms += bench_ms_since(walk_start);
    buffer_write_u32(frame, RENDER_OP_END_PASS);
    mrb_gc_arena_restore(g_host.mrb, arena);
  }
  *screenshot_out = screenshot;
}

int simulation_tick(void) {
  mrb_state *mrb = g_host.mrb;
  uint64_t step_start = bench_enabled ? bench_clock() : 0;
  current_frame_buffer = buffer_acquire();
  if (!current_frame_buffer) return 0;
  int simulation_fps = fps_meter_tick(&simulation_fps_meter);
  int render_fps = g_render_context ? SDL_AtomicGet(&g_render_context->render_fps) : 0;
  int arena = mrb_gc_arena_save(mrb);

  mrb_int reloaded = reload_listed_scripts(mrb);
  call_with_ints("current_fps", 2, simulation_fps, render_fps);
  report_controller_keys(1, g_host.player1_keys);
  report_controller_keys(2, g_host.player2_keys);
  decode_window_events();
  report_sticks();
  hand_over_http_requests(mrb, g_host.runtime_object);

  mrb_value now = int_value((int64_t)SDL_GetTicks64());
  uint64_t tick_start = bench_enabled ? bench_clock() : 0;
  call_runtime("tick", NULL, 1, &now);
  double tick_ms = bench_enabled ? bench_ms_since(tick_start) : 0;
  if (reloaded > 0) call_runtime0("reload_complete");
  call_runtime0("pixel_arrays");

  bool screenshot = false;
  bench_walk_ms = 0;
  write_render_passes(current_frame_buffer, &screenshot);
  if (screenshot) call_runtime0("draw_screenshots");
  uint64_t frame_bytes = current_frame_buffer->size;

  if (current_frame_buffer->failed) {
    buffer_release(current_frame_buffer);
  } else if (g_render_context) {
    queue_push(g_render_context->frame_queue, current_frame_buffer);
  } else {
    buffer_release(current_frame_buffer);
  }
  current_frame_buffer = NULL;

  audio_passage(mrb, g_host.runtime_object);

  bool raised = false;
  bool quit = mrb_test(call_runtime("quit_requested?", &raised, 0, NULL)) || raised;
  mrb_gc_arena_restore(mrb, arena);
  if (bench_enabled) bench_record_tick(tick_ms, bench_walk_ms, bench_ms_since(step_start), frame_bytes);
  if (g_host.player1_keys[CONTROLLER_KEY_QUIT] != KEY_STATE_NONE) return 0;
  if (g_host.player2_keys[CONTROLLER_KEY_QUIT] != KEY_STATE_NONE) return 0;
  return quit ? 0 : 1;
}
