// Calls from the host into the framework by method name, with the one rule
// for exceptions: a raised exception is taken, cleared and logged, and the
// host goes on. Whichever thread owns the interpreter at the time.
#pragma once
#include <mruby.h>

// Calls `name` on `receiver`. When it raises, the exception is logged and
// cleared, `raised` (may be NULL) is set and the answer is nil.
mrb_value host_call(mrb_state *mrb, mrb_value receiver, const char *name, bool *raised, mrb_int argc, ...);
mrb_value host_call_argv(mrb_state *mrb, mrb_value receiver, const char *name, bool *raised, mrb_int argc,
                         const mrb_value *argv);

// Takes the pending exception, if any, clears it and logs its inspect text.
// True when there was one.
bool host_log_pending_exception(mrb_state *mrb);

// Takes and clears the pending exception and writes its inspect text into
// `out` (empty when it has none). True when there was one.
bool host_take_exception_text(mrb_state *mrb, char *out, size_t out_size);

// A typed reading of an answer: a value of another type counts as empty.
mrb_int host_answer_array_length(mrb_value answer);
