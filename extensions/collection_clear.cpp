// Array#clear and Hash#clear that let the collector finish its cycle.
// Installed on the main thread right after the interpreter opens; runs on the simulation thread.
//
// mruby 3.1's own clear empties the collection and leaves it black while the collector marks. Every new
// object pushed into it afterwards is then turned gray by the write barrier, one per allocation, faster
// than the incremental marker takes them off: a game that clears and refills a long-lived Array or Hash
// every tick keeps the collector in its mark phase forever and nothing is ever freed. Marking the
// emptied collection gray again (rescanned once, when the mark phase ends) stops that, as `replace` does.
#include "extensions/collection_clear.h"

#include <mruby/array.h>
#include <mruby/hash.h>

namespace {

mrb_value array_clear(mrb_state *mrb, mrb_value self) {
  mrb_ary_clear(mrb, self);
  mrb_write_barrier(mrb, mrb_basic_ptr(self));
  return self;
}

mrb_value hash_clear(mrb_state *mrb, mrb_value self) {
  mrb_hash_clear(mrb, self);
  mrb_write_barrier(mrb, mrb_basic_ptr(self));
  return self;
}

}  // namespace

void bind_collection_clear(mrb_state *mrb) {
  mrb_define_method(mrb, mrb->array_class, "clear", array_clear, MRB_ARGS_NONE());
  mrb_define_method(mrb, mrb->hash_class, "clear", hash_clear, MRB_ARGS_NONE());
}
