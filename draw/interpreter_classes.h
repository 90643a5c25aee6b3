// What the native draw path needs from the interpreter's private class
// layout: reading a method table's entry count and building a chain of
// include classes the way `extend` would. Written for mruby 3.3
// (checked at compile time; the layout is checked again at start-up).
// Simulation thread (checked on the main thread at start-up).
#pragma once
#include <mruby.h>

// True when the class has no methods of its own (no table, or an empty one).
bool method_table_empty(RClass *klass);

// True when the method-table layout the reader above assumes holds in this
// interpreter: a fresh singleton class reads empty, and one method later
// reads one entry.
bool method_table_layout_holds(mrb_state *mrb);

// Builds one include class per module in `modules` order, the last one's
// superclass `super`, the way `include` would, and answers the first. The
// new classes stay in the GC arena: the caller keeps the chain alive (an
// object whose class it is, registered) before restoring the arena.
RClass *build_include_chain(mrb_state *mrb, RClass *const *modules, int count, RClass *super);
