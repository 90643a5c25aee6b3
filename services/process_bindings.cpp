// The exit code a script asks for.
#include "services/process_bindings.h"

#include <SDL.h>

// Static storage starts at zero, so 0 is the requested code until a script sets one. The SDL
// atomic lets another thread read the value while it is written.
static SDL_atomic_t exit_code;

int requested_exit_code(void) { return SDL_AtomicGet(&exit_code); }

static mrb_value misc_set_exit_code(mrb_state *mrb, mrb_value self) {
  mrb_int code = 0;
  mrb_get_args(mrb, "i", &code);
  // Only the low byte is kept, so 257 is stored as 1 and -1 as 255, while the setter still answers
  // the argument as given.
  SDL_AtomicSet(&exit_code, (int)(code & 0xFF));
  return mrb_fixnum_value(code);
}

void bind_process_services(mrb_state *mrb, RClass *misc_class) {
  int arena = mrb_gc_arena_save(mrb);
  mrb_define_method(mrb, misc_class, "exit_code=", misc_set_exit_code, MRB_ARGS_REQ(1));
  mrb_gc_arena_restore(mrb, arena);
}
