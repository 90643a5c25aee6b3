// The interpreter's collector settings. In generational mode a minor
// collection runs whole in one go and a major one ends in a full,
// stop-the-world collection once a few thousand objects live (the framework
// alone keeps more): with the thousands of new primitives a game pushes
// every tick, that stalled a tick now and then for longer than a frame. In
// the plain incremental mode every collection runs in small steps spread
// over the allocations, at a similar cost per tick (bench/RESULTS.md).
#include "host/collector_settings.h"

#include <mruby/variable.h>

bool apply_collector_settings(mrb_state *mrb) {
  if (!mrb_const_defined(mrb, mrb_obj_value(mrb->object_class), mrb_intern_lit(mrb, "GC"))) return false;
  mrb_value gc = mrb_const_get(mrb, mrb_obj_value(mrb->object_class), mrb_intern_lit(mrb, "GC"));
  // The module's own setter finishes a cycle in progress before switching.
  mrb_value off = mrb_false_value();
  mrb_funcall_argv(mrb, gc, mrb_intern_lit(mrb, "generational_mode="), 1, &off);
  if (mrb->exc) {
    mrb->exc = NULL;
    return false;
  }
  return true;
}
