// Turns the command line into a running system, step by step; a failing
// step ends the process with "Startup failure!". Main thread only.
#include "host/startup.h"

#include <SDL.h>
#include <mruby/compile.h>
#include <mruby/error.h>
#include <mruby/irep.h>
#include <mruby/string.h>
#include <mruby/variable.h>
#include <physfs.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "audio/audio_engine.h"
#include "host/collector_settings.h"
#include "host/ffi_module.h"
#include "host/memory_settings.h"
#include "base/file_utils.h"
#include "base/host_calls.h"
#include "base/log.h"
#include "base/metadata.h"
#include "base/physfs_rwops.h"
#include "input/controllers.h"
#include "render/render_context.h"

extern "C" const uint8_t lumen_image[];

void startup_fatal(const char *format, ...) {
  // Room for a script exception's whole text.
  static char message[8448];
  va_list args;
  va_start(args, format);
  SDL_vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  host_print_stderr("\n\n%s:\n%s\n\n", "Startup failure!", message);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Startup failure!", message, NULL);
  PHYSFS_deinit();
  SDL_Quit();
  exit(1);
}

static const char *fs_error(void) { return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()); }

static void *physfs_malloc(PHYSFS_uint64 size) { return SDL_malloc((size_t)size); }
static void *physfs_realloc(void *ptr, PHYSFS_uint64 size) { return SDL_realloc(ptr, (size_t)size); }
static void physfs_free(void *ptr) { SDL_free(ptr); }

static void mount_game_directory(const char *game_dir, const char *install_dir) {
  if (game_dir) {
    if (!PHYSFS_mount(game_dir, NULL, 0)) startup_fatal("Couldn't mount '%s' directory: %s", game_dir, fs_error());
    return;
  }
  if (PHYSFS_exists("app") || !PHYSFS_exists("mygame")) return;
  char *path = lumen_str_printf("%s/mygame", install_dir);
  if (!path) startup_fatal("Out of memory!");
  if (!PHYSFS_mount(path, NULL, 0)) startup_fatal("Couldn't mount '%s' directory: %s", path, fs_error());
  SDL_free(path);
}

static bool production_marker_present(void) {
  PHYSFS_Stat stat;
  return PHYSFS_stat("metadata/LUMENFORGE_PRODUCTION_BUILD", &stat) && stat.modtime > 0;
}

// The framework's own image failing to load is a broken build, not a
// script's mistake: said at ERROR under HOST, not as a bare exception line.
static void log_framework_load_failure(mrb_state *mrb) {
  static char text[1024];
  if (host_take_exception_text(mrb, text, sizeof(text)))
    host_log(SDL_LOG_PRIORITY_ERROR, HOST_LOG_HOST, "the framework did not load: %s", text);
}

static mrb_value top_level_view_class(mrb_state *mrb) {
  mrb_value object_class = mrb_obj_value(mrb->object_class);
  mrb_sym name = mrb_intern_lit(mrb, "TopLevelView");
  if (!mrb_const_defined(mrb, object_class, name)) return mrb_nil_value();
  return mrb_const_get(mrb, object_class, name);
}

// Asks the runtime class for one window setting; the default when it cannot.
static int32_t ask_window_setting(mrb_state *mrb, mrb_value klass, const char *name, mrb_value argv_string,
                                  int32_t fallback) {
  if (mrb_nil_p(klass)) return fallback;
  bool raised = false;
  mrb_value answer = host_call(mrb, klass, name, &raised, 1, argv_string);
  if (raised || !mrb_integer_p(answer)) return fallback;
  return (int32_t)(uint32_t)(uint64_t)mrb_integer(answer);
}

void host_state_init(host_state *state, int argc, char **argv) {
  mrb_state *mrb = state->mrb;

  char joined[ARGV_STRING_SIZE];
  join_argv(argc, argv, joined);
  state->argv_string = mrb_str_new(mrb, joined, ARGV_STRING_SIZE);
  state->argv0 = mrb_str_new_cstr(mrb, argc >= 1 ? argv[0] : "");
  mrb_gc_register(mrb, state->argv_string);
  mrb_gc_register(mrb, state->argv0);

  mrb_value klass = top_level_view_class(mrb);
  if (mrb_nil_p(klass))
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_HOST,
             "the framework defines no TopLevelView; window settings are defaults");
  state->window_width = ask_window_setting(mrb, klass, "argv_window_width", state->argv_string, 1280);
  state->window_height = ask_window_setting(mrb, klass, "argv_window_height", state->argv_string, 720);
  state->window_x = ask_window_setting(mrb, klass, "argv_window_position_x", state->argv_string, -1);
  state->window_y = ask_window_setting(mrb, klass, "argv_window_position_y", state->argv_string, -1);
  logical_size_for_window(state->window_width, state->window_height, &state->logical_width,
                          &state->logical_height);
}

void create_runtime(host_state *state, int argc, char **argv) {
  mrb_state *mrb = state->mrb;
  const char *platform = SDL_GetPlatform();
  mrb_value args[6] = {
      mrb_str_new_cstr(mrb, platform ? platform : ""),
      mrb_bool_value(get_game_metadata()->production_flag != 0),
      mrb_fixnum_value(state->logical_width),
      mrb_fixnum_value(state->logical_height),
      state->argv_string,
      state->argv0,
  };
  mrb_value klass = top_level_view_class(mrb);
  mrb_value runtime = mrb_nil_value();
  if (mrb_nil_p(klass)) {
    mrb->exc = mrb_obj_ptr(mrb_exc_new_lit(mrb, E_NAME_ERROR, "uninitialized constant TopLevelView"));
  } else {
    runtime = mrb_funcall_argv(mrb, klass, mrb_intern_lit(mrb, "new"), 6, args);
  }
  static char text[8192];
  // A runtime that cannot be made ends the process at once: its inspect
  // text on standard output and the exit code -1, told apart from the
  // start-up failures (exit code 1) that come before it.
  if (host_take_exception_text(mrb, text, sizeof(text))) {
    host_print_stdout("%s\n", text);
    exit(-1);
  }
  state->runtime_object = runtime;
  // The host keeps the runtime in a C global: it must stay a GC root.
  mrb_gc_register(mrb, runtime);
}

// The running game's host record; bind_ffi_module hands it on, and
// everything after start-up reaches it through ffi_host_state().
static host_state host;

void lumen_boot(int argc, char **argv) {
  apply_memory_settings();
  // What the game and the framework print reaches a pipe or a log file line
  // by line, as on a terminal (the interpreter's print flushes only there).
  setvbuf(stdout, NULL, _IOLBF, 0);
  host_options options;
  parse_host_options(argc, argv, &options);

  SDL_SetHint("SDL_IOS_ORIENTATIONS", "LandscapeLeft LandscapeRight");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) startup_fatal("SDL_Init(SDL_INIT_VIDEO) failed: %s", SDL_GetError());
  if (!buffer_pool_init()) startup_fatal("Thread initialization failed");

  const PHYSFS_Allocator allocator = {NULL, NULL, physfs_malloc, physfs_realloc, physfs_free};
  if (!PHYSFS_setAllocator(&allocator)) startup_fatal("PHYSFS_setAllocator failed: %s", fs_error());
  if (!PHYSFS_init(argc >= 1 ? argv[0] : NULL)) startup_fatal("PHYSFS_init failed: %s", fs_error());

  // argv[0] may be a bare name found on PATH; the kernel knows the file.
  PHYSFS_mount("/proc/self/exe", NULL, 0);

  char *install_dir = SDL_GetBasePath();
  if (!install_dir) startup_fatal("Couldn't find installation directory: %s", SDL_GetError());
  if (!PHYSFS_mount(install_dir, NULL, 0)) startup_fatal("Couldn't mount installation directory: %s", fs_error());

  mount_game_directory(options.game_dir, install_dir);

  game_metadata *metadata = get_game_metadata();
  bool production = options.production || production_marker_present();
  const char *write_dir = install_dir;
  if (production) {
    metadata->production_flag = 1;
    write_dir = PHYSFS_getPrefDir(metadata->devtitle, metadata->gametitle);
  }
  if (!PHYSFS_setWriteDir(write_dir)) startup_fatal("Couldn't set write directory: %s", fs_error());
  if (!write_dir || SDL_strcmp(write_dir, install_dir) != 0) {
    if (!write_dir || !PHYSFS_mount(write_dir, NULL, 0)) {
      startup_fatal("Couldn't mount write directory: %s", fs_error());
    }
  }

  add_controller_mapping_files();
  SDL_SetHint("SDL_ACCELEROMETER_AS_JOYSTICK", "0");
  // A game runs without controllers; it is told why there are none.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_INPUT, "controllers are unavailable: %s", SDL_GetError());
  }

  char *game_dir_text;
  if (production) {
    game_dir_text = SDL_strdup(write_dir);
  } else if (options.game_dir) {
    game_dir_text = SDL_strdup(options.game_dir);
  } else {
    game_dir_text = lumen_str_printf("%s/mygame", install_dir);
  }
  if (!game_dir_text) startup_fatal("Out of memory!");

  mrb_state *mrb = mrb_open();
  if (!mrb) startup_fatal("Couldn't open the Ruby interpreter");
  host.mrb = mrb;
  if (!apply_collector_settings(mrb))
    host_log(SDL_LOG_PRIORITY_INFO, HOST_LOG_HOST, "the collector keeps its own settings: no GC module");
  host.base_dir = SDL_strdup(production ? write_dir : install_dir);
  host.game_dir = game_dir_text;

  mrb_load_irep(mrb, lumen_image);
  log_framework_load_failure(mrb);

  host_state_init(&host, argc, argv);

  host.render = render_context_create(options.fullscreen, options.hidden, host.logical_width, host.logical_height,
                                      host.window_width, host.window_height, host.window_x, host.window_y);
  if (!host.render) startup_fatal("Couldn't create render context: %s", SDL_GetError());
  host.window = host.render->window;
  // OpenAL Soft finds no device on a server or in a container; its silent
  // driver is the way round, which the first line alone does not tell.
  if (!audio_init()) {
    startup_fatal("Couldn't initialize audio\n"
                  "Without a sound device, run with ALSOFT_DRIVERS=null (OpenAL Soft's silent driver).");
  }

  host.render->screenshot_dir = host.game_dir;
  host.render->grid_set = 0;
  bind_ffi_module(&host);

  host.frame = buffer_acquire();
  create_runtime(&host, argc, argv);
  mrb_load_string(mrb, "def tick args; end;");
  host_log_pending_exception(mrb);

  if (host.frame) {
    if (host.frame->failed) {
      buffer_release(host.frame);
    } else {
      queue_push(host.render->frame_queue, host.frame);
    }
  }
  host.frame = NULL;
  SDL_free(install_dir);
}
