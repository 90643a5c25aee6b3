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
#include "base/bench_timing.h"
#include "base/ffi_class.h"
#include "base/file_utils.h"
#include "base/host_calls.h"
#include "base/host_state.h"
#include "base/script_values.h"
#include "input/controllers.h"
#include "input/event_decoding.h"
#include "input/input_state.h"
#include "network/http_client.h"
#include "render/render_context.h"
#include "render/render_commands.h"

// Ticked once per simulation step by simulation_tick; its reading reaches the runtime through
// current_fps.
fps_meter simulation_fps_meter;

// Every call goes to the runtime object that create_runtime registered at start-up; "raised" is
// passed straight on to host_call_argv.
static mrb_value call_runtime(const char *name, bool *raised, mrb_int argc, const mrb_value *argv) {
  host_state *host = ffi_host_state();
  return host_call_argv(host->mrb, host->runtime_object, name, raised, argc, argv);
}

static mrb_value call_runtime0(const char *name) { return call_runtime(name, NULL, 0, NULL); }

static mrb_value int_value(int64_t n) { return mrb_int_value(ffi_host_state()->mrb, n); }

// Only the text after the last dot is compared, ignoring case: "a.RBC" matches, while "a.rbc.txt"
// and a name without a dot do not.
static bool has_rbc_extension(const char *path) {
  const char *dot = SDL_strrchr(path, '.');
  return dot && SDL_strcasecmp(dot, ".rbc") == 0;
}

// An unreadable file is skipped without a word. An ".rbc" file is loaded as compiled bytecode;
// anything else is parsed as source under its own path, so errors name the file. Any exception is
// logged afterwards, which lets a broken script leave the tick running.
static void load_script_file(mrb_state *mrb, const char *path) {
  uint64_t length = 0;
  char *bytes = lumen_read_file(path, &length);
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

// Empties the runtime's list in place and returns the length it had at the start, counting
// non-string entries. Any nonzero count makes simulation_tick call reload_complete after this
// tick.
static mrb_int reload_listed_scripts(mrb_state *mrb) {
  mrb_value list = call_runtime0("get_ruby_reload_list");
  if (!mrb_array_p(list)) return 0;
  mrb_int listed = RARRAY_LEN(list);
  // The length is read again on each pass, so paths that a loaded script pushes onto this same
  // array are loaded in this tick too.
  while (RARRAY_LEN(list) > 0) {
    // Restored per path, so a long list does not fill the GC arena with each load's temporaries.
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

// A background that is not an array gives four channels of 0, and a target that is not a String
// gives empty text.
static void write_pass_header(message_buffer *frame, mrb_value pass) {
  mrb_state *mrb = ffi_host_state()->mrb;
  mrb_value target = call_runtime("target", NULL, 1, &pass);
  mrb_value transient = call_runtime("render_transient", NULL, 1, &pass);
  mrb_value width = call_runtime("render_width", NULL, 1, &pass);
  mrb_value height = call_runtime("render_height", NULL, 1, &pass);
  mrb_value background = host_call(mrb, pass, "background_color", NULL, 0);
  uint32_t channels[4];
  for (mrb_int i = 0; i < 4; i++) {
    mrb_value channel = mrb_array_p(background) ? mrb_ary_entry(background, i) : mrb_nil_value();
    channels[i] = (uint32_t)script_value_to_i32(channel, 0);
  }
  pass_header header;
  header.r = channels[0];
  header.g = channels[1];
  header.b = channels[2];
  header.a = channels[3];
  header.target = mrb_string_p(target) ? record_text{RSTRING_PTR(target), (uint64_t)RSTRING_LEN(target)}
                                       : record_text{NULL, 0};
  header.width = (uint32_t)script_value_to_i32(width, 0);
  header.height = (uint32_t)script_value_to_i32(height, 0);
  header.transient = mrb_test(transient) ? 1 : 0;
  write_pass_header(frame, header);
}

// Time spent in the draw walk this tick, summed over the passes (benchmark
// runs only).
static double bench_walk_ms = 0;

// Writes the passes command with its count and screenshot flag first, then for each pass its
// header, the runtime's primitives walk and an end marker.
static void write_render_passes(message_buffer *frame, bool *screenshot_out) {
  mrb_value passes = call_runtime0("passes");
  mrb_int count = host_answer_array_length(passes);
  bool screenshot = mrb_test(call_runtime0("take_screenshot"));
  write_passes_command(frame, passes_command{(uint32_t)count, screenshot ? 1u : 0u});
  for (mrb_int i = 0; i < count; i++) {
    int arena = mrb_gc_arena_save(ffi_host_state()->mrb);
    mrb_value pass = mrb_array_p(passes) ? mrb_ary_entry(passes, i) : mrb_nil_value();
    write_pass_header(frame, pass);
    uint64_t walk_start = bench_enabled ? bench_clock() : 0;
    call_runtime("primitives", NULL, 1, &pass);
    if (bench_enabled) bench_walk_ms += bench_ms_since(walk_start);
    write_end_pass(frame);
    mrb_gc_arena_restore(ffi_host_state()->mrb, arena);
  }
  *screenshot_out = screenshot;
}

// Returns false, which stops the simulation thread, when no frame buffer can be had, when either
// player's quit key is held, or when quit_requested? is true or raises.
bool simulation_tick(void) {
  host_state *host = ffi_host_state();
  mrb_state *mrb = host->mrb;
  uint64_t step_start = bench_enabled ? bench_clock() : 0;
  host->frame = buffer_acquire();
  if (!host->frame) return false;
  int simulation_fps = fps_meter_tick(&simulation_fps_meter);
  int render_fps = host->render ? SDL_AtomicGet(&host->render->render_fps) : 0;
  int arena = mrb_gc_arena_save(mrb);

  // Scripts are reloaded before tick, so tick already runs the new code; reload_complete follows
  // tick.
  mrb_int reloaded = reload_listed_scripts(mrb);
  mrb_value fps[2] = {int_value(simulation_fps), int_value(render_fps)};
  call_runtime("current_fps", NULL, 2, fps);
  report_controller_keys(1, g_input.player1_keys);
  report_controller_keys(2, g_input.player2_keys);
  decode_window_events();
  poll_game_controller(1, g_input.player1_keys, g_input.player_axes[0]);
  poll_game_controller(2, g_input.player2_keys, g_input.player_axes[1]);
  report_sticks();
  hand_over_http_requests(mrb, host->runtime_object);

  // tick receives the milliseconds since SDL started.
  mrb_value now = int_value((int64_t)SDL_GetTicks64());
  uint64_t tick_start = bench_enabled ? bench_clock() : 0;
  call_runtime("tick", NULL, 1, &now);
  double tick_ms = bench_enabled ? bench_ms_since(tick_start) : 0;
  if (reloaded > 0) call_runtime0("reload_complete");
  call_runtime0("pixel_arrays");

  bool screenshot = false;
  bench_walk_ms = 0;
  write_render_passes(host->frame, &screenshot);
  if (screenshot) call_runtime0("draw_screenshots");
  uint64_t frame_bytes = host->frame->size;

  // A failed frame, or one with no render context, is released here; otherwise the render queue
  // takes it. host->frame is cleared either way.
  if (host->frame->failed) {
    buffer_release(host->frame);
  } else if (host->render) {
    queue_push(host->render->frame_queue, host->frame);
  } else {
    buffer_release(host->frame);
  }
  host->frame = NULL;

  audio_passage(mrb, host->runtime_object);
  http_client_pump();

  bool raised = false;
  bool quit = mrb_test(call_runtime("quit_requested?", &raised, 0, NULL)) || raised;
  // Restored after every call of the tick, which lets its script temporaries be collected.
  mrb_gc_arena_restore(mrb, arena);
  if (bench_enabled) bench_record_tick(tick_ms, bench_walk_ms, bench_ms_since(step_start), frame_bytes);
  // The quit keys are checked only after the benchmark record, so the tick that ends the run is
  // still measured.
  if (g_input.player1_keys[CONTROLLER_KEY_QUIT] != KEY_STATE_NONE) return false;
  if (g_input.player2_keys[CONTROLLER_KEY_QUIT] != KEY_STATE_NONE) return false;
  return !quit;
}
