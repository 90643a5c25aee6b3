// Reads and builds classes from mruby 3.3's private layout for the native
// draw path. Simulation thread (checked on the main thread at start-up).
#include "draw/interpreter_classes.h"

#include <mruby/array.h>
#include <mruby/class.h>
#include <mruby/variable.h>
#include <mruby/version.h>

// The method-table view and the class building below follow mruby 3.3's
// private structures (src/class.c: mt_tbl, include_class_new and
// include_module_at); another version must be read again before it builds.
#if MRUBY_RELEASE_MAJOR != 3 || MRUBY_RELEASE_MINOR != 3
#error "draw/interpreter_classes.cpp is written for mruby 3.3's class layout"
#endif

namespace {

// The interpreter's method table (mt_tbl) begins with its entry count.
struct method_table_view {
  int size;
  int alloc;
  void *ptr;
};

mrb_value probe_method(mrb_state *mrb, mrb_value self) { return mrb_nil_value(); }

}  // namespace

bool method_table_empty(RClass *klass) {
  return !klass->mt || ((const method_table_view *)klass->mt)->size == 0;
}

bool method_table_layout_holds(mrb_state *mrb) {
  int arena = mrb_gc_arena_save(mrb);
  mrb_value probe = mrb_ary_new(mrb);
  RClass *sc = mrb_singleton_class_ptr(mrb, probe);
  bool holds = sc && method_table_empty(sc);
  if (holds) {
    mrb_define_singleton_method(mrb, mrb_obj_ptr(probe), "__probe__", probe_method, MRB_ARGS_NONE());
    holds = !method_table_empty(sc) && ((const method_table_view *)sc->mt)->size == 1;
  }
  mrb_gc_arena_restore(mrb, arena);
  return holds;
}

// Include classes are made as `include` makes them: they share the module's
// method and variable tables, so one chain answers like any other, and the
// module is marked as included, so that a module included into it later
// reaches this chain too (mrb_include_module walks the include classes of
// such modules only).
RClass *build_include_chain(mrb_state *mrb, RClass *const *modules, int count, RClass *super) {
  RClass *head = super;
  for (int i = count - 1; i >= 0; i--) {
    RClass *module = modules[i];
    RClass *origin = module;
    MRB_CLASS_ORIGIN(origin);
    RClass *ic = MRB_OBJ_ALLOC(mrb, MRB_TT_ICLASS, mrb->class_class);
    ic->iv = origin->iv;
    ic->mt = origin->mt;
    ic->c = module;
    ic->super = head;
    module->flags |= MRB_FL_CLASS_IS_INHERITED;
    mrb_field_write_barrier(mrb, (struct RBasic *)ic, (struct RBasic *)head);
    head = ic;
  }
  return head;
}

bool read_include_chain(RClass *link, RClass *end, include_chain *out) {
  out->count = 0;
  for (; link != end; link = link->super) {
    if (!link || link->tt != MRB_TT_ICLASS || out->count >= MAX_INCLUDE_LINKS) return false;
    out->modules[out->count] = link->c;
    out->tables[out->count] = link->mt;
    out->count++;
  }
  return true;
}

bool include_chain_matches(const include_chain &chain, RClass *link, RClass *end) {
  for (int i = 0; i < chain.count; i++, link = link->super) {
    if (!link || link->tt != MRB_TT_ICLASS || link->c != chain.modules[i] || link->mt != chain.tables[i]) {
      return false;
    }
  }
  return link == end;
}

RClass *empty_singleton_class(mrb_value object) {
  if (mrb_immediate_p(object)) return NULL;
  RClass *klass = mrb_basic_ptr(object)->c;
  if (!klass || klass->tt != MRB_TT_SCLASS || !method_table_empty(klass)) return NULL;
  return klass;
}

RClass *class_past_empty_singleton(RClass *klass) {
  if (!klass || klass->tt != MRB_TT_SCLASS) return klass;
  return method_table_empty(klass) ? klass->super : NULL;
}

void set_object_class(mrb_state *mrb, mrb_value object, RClass *klass) {
  struct RBasic *basic = mrb_basic_ptr(object);
  basic->c = klass;
  mrb_field_write_barrier(mrb, basic, (struct RBasic *)klass);
}
