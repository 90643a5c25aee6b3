// Host-to-framework calls. The interpreter keeps a raised exception in mrb->exc and
// returns it from every later call, so every call site clears it.
#include "base/host_calls.h"

#include <SDL.h>
#include <mruby/array.h>
#include <mruby/string.h>

#include <cstdarg>

#include "base/log.h"
#include "base/symbol_cache.h"

static const int MAX_HOST_CALL_ARGS = 8;

// Clears mrb->exc before calling inspect, since a pending exception would be returned by that call
// unrun. The copy is cut to fit `out`, always NUL-terminated when out_size is nonzero.
bool host_take_exception_text(mrb_state *mrb, char *out, size_t out_size) {
  if (out_size) out[0] = '\0';
  if (!mrb->exc) return false;
  mrb_value exc = mrb_obj_value(mrb->exc);
  mrb->exc = NULL;
  // Restoring the arena afterwards lets the garbage collector reclaim the inspect string and any
  // temporaries it made.
  int arena = mrb_gc_arena_save(mrb);
  mrb_value text = mrb_funcall_argv(mrb, exc, mrb_intern_lit(mrb, "inspect"), 0, NULL);
  if (mrb->exc) {
    mrb->exc = NULL;  // inspect itself failed
    text = mrb_nil_value();
  }
  if (mrb_string_p(text)) {
    size_t len = (size_t)RSTRING_LEN(text);
    // With out_size 8 and a 20-byte text, 7 bytes are copied and out[7] is the NUL.
    if (len >= out_size) len = out_size ? out_size - 1 : 0;
    if (out_size) {
      SDL_memcpy(out, RSTRING_PTR(text), len);
      out[len] = '\0';
    }
  } else if (out_size) {
    SDL_strlcpy(out, "(an exception whose inspect gave no String)", out_size);
  }
  mrb_gc_arena_restore(mrb, arena);
  return true;
}

// The text is cut at 8191 bytes; the buffer is static and reused by every call.
bool host_log_pending_exception(mrb_state *mrb) {
  static char text[8192];
  if (!host_take_exception_text(mrb, text, sizeof(text))) return false;
  host_log_exact("%s", text);
  return true;
}

mrb_value host_call_argv(mrb_state *mrb, mrb_value receiver, const char *name, bool *raised, mrb_int argc,
                         const mrb_value *argv) {
  // A stale exception would make this call return it unrun.
  host_log_pending_exception(mrb);
  mrb_value answer = mrb_funcall_argv(mrb, receiver, host_intern(mrb, name), argc, argv);
  // Only an exception raised by this call remains by now, so `raised` reflects this call alone.
  bool failed = host_log_pending_exception(mrb);
  if (raised) *raised = failed;
  return failed ? mrb_nil_value() : answer;
}

mrb_value host_call(mrb_state *mrb, mrb_value receiver, const char *name, bool *raised, mrb_int argc, ...) {
  mrb_value argv[MAX_HOST_CALL_ARGS];
  // Arguments past the eighth are never read from the variadic list and are not passed.
  if (argc > MAX_HOST_CALL_ARGS) argc = MAX_HOST_CALL_ARGS;
  va_list args;
  va_start(args, argc);
  for (mrb_int i = 0; i < argc; i++) argv[i] = va_arg(args, mrb_value);
  va_end(args);
  return host_call_argv(mrb, receiver, name, raised, argc, argv);
}

// Nil or any non-array answer, such as one from a call that raised, reads as length 0.
mrb_int host_answer_array_length(mrb_value answer) {
  return mrb_array_p(answer) ? RARRAY_LEN(answer) : 0;
}
