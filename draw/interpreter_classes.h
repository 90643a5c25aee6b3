// What the native draw path needs from the interpreter's private class
// layout: reading a method table's entry count, reading, comparing and
// building chains of include classes the way `extend` would, and pointing
// an object at such a chain. Written for mruby 3.3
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

// A chain of include classes as `extend` leaves it below a singleton class:
// each link's module and method table, top first.
constexpr int MAX_INCLUDE_LINKS = 16;
struct include_chain {
  RClass *modules[MAX_INCLUDE_LINKS];
  void *tables[MAX_INCLUDE_LINKS];
  int count;
};

// Reads the include classes from `link` down to `end`; false when anything
// else is on the way or there are more than a chain holds.
bool read_include_chain(RClass *link, RClass *end, include_chain *out);

// `link` and the classes below it are `chain`'s links, in its order, down
// to `end`.
bool include_chain_matches(const include_chain &chain, RClass *link, RClass *end);

// The object's singleton class when it has one with no methods of its own;
// NULL otherwise.
RClass *empty_singleton_class(mrb_value object);

// Where a class's answers come from: the class itself, or for a singleton
// class with no methods of its own the class below it; NULL for a singleton
// class with methods.
RClass *class_past_empty_singleton(RClass *klass);

// Points the object at `klass` as its class (the caller has made sure it
// answers as the object's own would), with the collector told.
void set_object_class(mrb_state *mrb, mrb_value object, RClass *klass);
