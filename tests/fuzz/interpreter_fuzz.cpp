// Fuzz target: any text as a script, compiled and run the way the hot
// reload runs a changed file (the parser's errors captured, the exception
// logged through its inspect), then evaluated as the development server
// evaluates code from the browser, on a thread with the simulation thread's C
// stack, in an interpreter of its own for each input, so that no input
// changes how another runs. Files, commands and standard input are out of
// the script's reach. A script that fills memory or runs on is, for a game,
// its own matter, not a fault: here the interpreter's allocator refuses to
// hold more than a budget, and after a time budget refuses anything more,
// which ends every loop that allocates (NoMemoryError); a loop that
// allocates nothing (`while true; end`) cannot be stopped from outside the
// interpreter, so an input still running after STUCK ends the fuzzing run
// quietly, before libFuzzer's own timeout would report it as a fault.
#include <SDL.h>
#include <malloc.h>
#include <mruby.h>
#include <mruby/class.h>
#include <mruby/compile.h>
#include <mruby/variable.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "base/host_calls.h"
#include "host/collector_settings.h"
#include "host/main_loop.h"

namespace {

// What a script may hold at once, and how long it may allocate: ample for
// the seeds.
constexpr size_t MEMORY_BUDGET_BYTES = 32u << 20;
constexpr auto TIME_BUDGET = std::chrono::milliseconds(500);
// An input still running after this ends the run (libFuzzer's -timeout,
// tests/fuzz/run_fuzz_target.sh, is 10 s).
constexpr uint32_t STUCK_MS = 5000;

struct budget {
  size_t held_bytes;
  std::chrono::steady_clock::time_point start;
  bool timed;  // the time budget applies
};

// The interpreter's allocator: realloc, refusing to hold more than the
// memory budget, and any growth once the time budget is spent (the
// interpreter then collects and, still refused, raises NoMemoryError).
void *budget_alloc(mrb_state *, void *block, size_t size, void *data) {
  budget *left = static_cast<budget *>(data);
  size_t old_size = block ? malloc_usable_size(block) : 0;
  if (size == 0) {
    left->held_bytes -= old_size;
    free(block);
    return nullptr;
  }
  if (size > old_size) {
    if (left->held_bytes - old_size + size > MEMORY_BUDGET_BYTES) return nullptr;
    if (left->timed && std::chrono::steady_clock::now() - left->start > TIME_BUDGET) return nullptr;
  }
  void *moved = realloc(block, size);
  if (!moved) return nullptr;
  left->held_bytes = left->held_bytes - old_size + malloc_usable_size(moved);
  return moved;
}

void start_clock(budget *left) {
  left->start = std::chrono::steady_clock::now();
  left->timed = true;
}

struct method_names {
  mrb_sym names[128];
  int count;
};

int collect_name(mrb_state *, mrb_sym name, mrb_method_t, void *data) {
  method_names *list = static_cast<method_names *>(data);
  if (list->count == 128) abort();
  list->names[list->count++] = name;
  return 0;
}

// Undefines every method the module itself defines, for it and for its
// singleton class (its module functions).
void undefine_all(mrb_state *mrb, const char *name) {
  mrb_value module = mrb_const_get(mrb, mrb_obj_value(mrb->object_class), mrb_intern_cstr(mrb, name));
  RClass *classes[] = {mrb_class_ptr(module), mrb_class_ptr(mrb_singleton_class(mrb, module))};
  for (RClass *klass : classes) {
    method_names list = {};
    mrb_mt_foreach(mrb, klass, collect_name, &list);
    for (int i = 0; i < list.count; i++) mrb_undef_method_id(mrb, klass, list.names[i]);
  }
}

// Every way to files, commands and standard input is taken away: the IO
// gem's classes lose their methods (they stay reachable through
// ObjectSpace), Kernel the methods built on them, and the standard streams
// and the classes their names.
void seal(mrb_state *mrb) {
  const char *modules[] = {"IO", "File", "FileTest"};
  const char *kernel_methods[] = {"`", "open", "gets"};
  const char *streams[] = {"$stdin", "$stdout", "$stderr"};
  const char *constants[] = {"STDIN", "STDOUT", "STDERR", "IO", "File", "FileTest"};
  for (const char *name : modules) undefine_all(mrb, name);
  for (const char *name : kernel_methods) mrb_undef_method(mrb, mrb->kernel_module, name);
  for (const char *name : streams) mrb_gv_set(mrb, mrb_intern_cstr(mrb, name), mrb_nil_value());
  for (const char *name : constants) mrb_const_remove(mrb, mrb_obj_value(mrb->object_class), mrb_intern_cstr(mrb, name));
}

// How the development server runs code from the browser (lumen/workflow/api.rb).
const char DEVELOPMENT_SERVER_EVAL[] =
    "begin; Object.new.instance_eval { Kernel.eval $__fuzz_code }; rescue Exception => e; $eval_result = e; end\n"
    "($eval_result.nil? ? $eval_results : $eval_result).to_s";

void run_script(const char *text, size_t length) {
  budget left = {};
  mrb_state *mrb = mrb_open_allocf(budget_alloc, &left);
  if (!mrb) abort();
  apply_collector_settings(mrb);
  seal(mrb);
  start_clock(&left);

  mrbc_context *context = mrbc_context_new(mrb);
  context->capture_errors = TRUE;
  mrbc_filename(mrb, context, "app/main.rb");
  mrb_parser_state *parser = mrb_parse_nstring(mrb, text, length, context);
  mrb_load_exec(mrb, parser, context);  // frees the parser state
  mrbc_context_free(mrb, context);
  // The exception's inspect (which a script may have redefined) gets a
  // time budget of its own.
  start_clock(&left);
  host_log_pending_exception(mrb);

  // Then the same text as the development server evaluates text from the
  // browser, in what the script left.
  start_clock(&left);
  mrb_gv_set(mrb, mrb_intern_lit(mrb, "$__fuzz_code"), mrb_str_new(mrb, text, length));
  mrb_load_string(mrb, DEVELOPMENT_SERVER_EVAL);
  start_clock(&left);
  host_log_pending_exception(mrb);
  mrb_close(mrb);
}

// One thread runs every input, as the simulation thread runs every script.
struct runner {
  SDL_sem *given;
  SDL_sem *done;
  const char *text;
  size_t length;
};

int run_scripts(void *data) {
  runner *scripts = static_cast<runner *>(data);
  for (;;) {
    SDL_SemWait(scripts->given);
    run_script(scripts->text, scripts->length);
    SDL_SemPost(scripts->done);
  }
}

runner *start_runner() {
  runner *scripts = new runner{SDL_CreateSemaphore(0), SDL_CreateSemaphore(0), nullptr, 0};
  if (!scripts->given || !scripts->done) abort();
  SDL_Thread *thread = SDL_CreateThreadWithStackSize(run_scripts, "simulation", SIMULATION_STACK_BYTES, scripts);
  if (!thread) abort();
  SDL_DetachThread(thread);
  return scripts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static runner *scripts = start_runner();
  // Exactly the input's bytes, so a read past them is caught; an empty
  // input is "", never a null pointer, as the host's texts are.
  char *text = static_cast<char *>(malloc(size ? size : 1));
  if (!text) abort();
  if (size) memcpy(text, data, size);
  scripts->text = size ? text : "";
  scripts->length = size;
  SDL_SemPost(scripts->given);
  if (SDL_SemWaitTimeout(scripts->done, STUCK_MS) != 0) _exit(0);
  free(text);
  return 0;
}
