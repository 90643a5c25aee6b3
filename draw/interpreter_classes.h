// What the native draw path needs from the interpreter's private class
// layout: reading a method table's entry count and building a singleton
// class with include classes the way `extend` would. Written for mruby 3.1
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

// Gives `array` a new singleton class and, below it, one include class per
// module in `modules` order, above the array's class. No method cache is
// invalidated: no existing class changes what it answers. False (nothing
// done) when memory runs out. `attached` is the interpreter's symbol for a
// singleton class's object.
bool attach_singleton_chain(mrb_state *mrb, mrb_value array, RClass *const *modules, int count, mrb_sym attached);
