// The two window services of FFI::Misc. Simulation thread; the title goes to
// the main thread in the frame.
#include <mruby.h>
#include <mruby/array.h>

#include "base/ffi_class.h"
#include "base/host_state.h"
#include "render/render_commands.h"
#include "window/window.h"

namespace {

// The window belongs to the main thread: the title travels in the frame.
mrb_value ffi_misc_set_window_title(mrb_state *mrb, mrb_value self) {
  const char *title = NULL;
  mrb_get_args(mrb, "z", &title);
  if (message_buffer *frame = ffi_host_state()->frame) {
    write_text_command(frame, RENDER_OP_SET_WINDOW_TITLE, text_command{record_text_of(title)});
  }
  return mrb_nil_value();
}

// The size the window had when it was created, whatever happened since.
mrb_value ffi_misc_device_size(mrb_state *mrb, mrb_value self) {
  mrb_get_args(mrb, "");
  game_window *window = ffi_host_state()->window;
  mrb_value size[2] = {mrb_float_value(mrb, window ? window->created_width : 0),
                       mrb_float_value(mrb, window ? window->created_height : 0)};
  return mrb_ary_new_from_values(mrb, 2, size);
}

const ffi_method window_methods[] = {
    {"set_window_title", ffi_misc_set_window_title, MRB_ARGS_REQ(1)},
    {"device_size",      ffi_misc_device_size,      MRB_ARGS_NONE()},
};

}  // namespace

extern const ffi_class_binding ffi_misc_window_binding = ffi_class("Misc", window_methods, &host_state::misc_class);
