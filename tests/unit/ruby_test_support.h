// Runs a piece of Ruby in a bare interpreter for binding tests and answers
// what a reader of the test wants to compare: the result's inspect text, or
// "Class: message" of what it raised (the exception is cleared).
#pragma once
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>

#include <string>

inline std::string ruby_result(mrb_state *mrb, const std::string &source) {
  int arena = mrb_gc_arena_save(mrb);
  mrb_value result = mrb_load_nstring(mrb, source.data(), source.size());
  std::string out;
  if (mrb->exc) {
    mrb_value exception = mrb_obj_value(mrb->exc);
    mrb->exc = nullptr;
    mrb_value message = mrb_funcall(mrb, exception, "message", 0);
    out = std::string(mrb_obj_classname(mrb, exception)) + ": " +
          std::string(RSTRING_PTR(message), RSTRING_LEN(message));
  } else {
    mrb_value text = mrb_inspect(mrb, result);
    out.assign(RSTRING_PTR(text), RSTRING_LEN(text));
  }
  mrb_gc_arena_restore(mrb, arena);
  return out;
}
