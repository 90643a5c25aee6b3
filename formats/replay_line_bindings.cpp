// FFI::Misc#replay_event_line: one replay line in the recording's own form
// read natively (formats/replay_line.h). Simulation thread.
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/string.h>

#include "base/ffi_class.h"
#include "base/host_state.h"
#include "formats/replay_line.h"

namespace {

// [name, value 1, value 2, value count, id, tick] (the name a String, the
// rest Integers), or nil when the line is not in that form.
mrb_value ffi_misc_replay_event_line(mrb_state *mrb, mrb_value self) {
  const char *line;
  mrb_int length;
  mrb_get_args(mrb, "s", &line, &length);
  replay_line_fields fields;
  if (!read_written_replay_line(line, (size_t)length, &fields)) return mrb_nil_value();
  mrb_value values[6];
  values[0] = mrb_str_new(mrb, fields.name, fields.name_length);
  for (int i = 0; i < 5; i++) values[i + 1] = mrb_int_value(mrb, (mrb_int)fields.values[i]);
  return mrb_ary_new_from_values(mrb, 6, values);
}

const ffi_method replay_line_methods[] = {
    {"replay_event_line", ffi_misc_replay_event_line, MRB_ARGS_REQ(1)},
};

}  // namespace

extern const ffi_class_binding ffi_misc_replay_line_binding =
    ffi_class("Misc", replay_line_methods, &host_state::misc_class);
