// Running, checking and dumping script text from the script, and Array#value.
// Simulation thread (bound on the main thread at start-up).
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/compile.h>
#include <mruby/proc.h>
#include <mruby/string.h>

#include <cstdio>
#include <cstring>

#include "base/ffi_class.h"
#include "base/host_state.h"

// Part of libmruby without a declaration in its headers.
extern "C" void mrb_codedump_all(mrb_state *mrb, struct RProc *proc);

namespace {

// The parser keeps at most this many errors.
constexpr size_t PARSE_ERRORS_KEPT = sizeof(((mrb_parser_state *)0)->error_buffer) /
                                     sizeof(((mrb_parser_state *)0)->error_buffer[0]);
constexpr size_t REPORT_LINE_MAX = 254;
constexpr size_t REPORT_MAX = 2999;

// Runs the source; its exception (or SyntaxError) is raised in the caller.
mrb_value ffi_mrb_eval(mrb_state *mrb, mrb_value self) {
  mrb_value source;
  mrb_get_args(mrb, "o", &source);
  source = mrb_ensure_string_type(mrb, source);
  int arena = mrb_gc_arena_save(mrb);
  mrb_load_nstring(mrb, RSTRING_PTR(source), RSTRING_LEN(source));
  mrb_gc_arena_restore(mrb, arena);
  if (mrb->exc) {
    // Left pending, it would come back from every later call instead.
    mrb_value exception = mrb_obj_value(mrb->exc);
    mrb->exc = NULL;
    mrb_exc_raise(mrb, exception);
  }
  return mrb_nil_value();
}

// "Syntax OK", or one "line L:C: message" line per error the parser kept.
mrb_value ffi_mrb_parse(mrb_state *mrb, mrb_value self) {
  mrb_value source;
  mrb_get_args(mrb, "o", &source);
  source = mrb_ensure_string_type(mrb, source);

  // Nothing below may raise until the parser and context are freed.
  char report[REPORT_MAX + 1] = "";
  size_t used = 0;
  int arena = mrb_gc_arena_save(mrb);
  mrbc_context *context = mrbc_context_new(mrb);
  context->capture_errors = TRUE;
  mrb_parser_state *parser = mrb_parse_nstring(mrb, RSTRING_PTR(source), RSTRING_LEN(source), context);
  if (!parser) {
    mrbc_context_free(mrb, context);
    mrb_gc_arena_restore(mrb, arena);
    return mrb_nil_value();
  }
  size_t errors = parser->nerr;
  if (errors > PARSE_ERRORS_KEPT) errors = PARSE_ERRORS_KEPT;
  for (size_t i = 0; i < errors; i++) {
    const mrb_parser_message *error = &parser->error_buffer[i];
    char line[REPORT_LINE_MAX + 1];
    snprintf(line, sizeof line, "line %d:%d: %s\n", error->lineno, error->column,
             error->message ? error->message : "");
    size_t length = strlen(line);
    if (length > REPORT_MAX - used) length = REPORT_MAX - used;
    memcpy(report + used, line, length);
    used += length;
  }
  size_t error_count = parser->nerr;
  mrb_parser_free(parser);
  mrbc_context_free(mrb, context);
  mrb_gc_arena_restore(mrb, arena);

  if (error_count == 0) return mrb_str_new_lit(mrb, "Syntax OK");
  return mrb_str_new(mrb, report, used);
}

// Prints the syntax tree and the bytecode to standard output; runs nothing.
mrb_value ffi_compiler_dump_codegen(mrb_state *mrb, mrb_value self) {
  const char *source = NULL;
  mrb_get_args(mrb, "z", &source);
  int arena = mrb_gc_arena_save(mrb);
  mrbc_context *context = mrbc_context_new(mrb);
  context->dump_result = TRUE;
  mrb_parser_state *parser = mrb_parse_string(mrb, source, context);
  // A source the parser or the code generator rejects has no code to dump;
  // their messages went to standard error.
  if (parser && parser->nerr == 0 && parser->tree) {
    RProc *proc = mrb_generate_code(mrb, parser);
    if (proc) mrb_codedump_all(mrb, proc);
  }
  if (parser) mrb_parser_free(parser);
  mrbc_context_free(mrb, context);
  fflush(stdout);
  mrb_gc_arena_restore(mrb, arena);
  return mrb_nil_value();
}

mrb_value ffi_array_value(mrb_state *mrb, mrb_value self) {
  mrb_int index = 0;
  mrb_get_args(mrb, "i", &index);
  return mrb_ary_ref(mrb, self, index);
}

const ffi_method eval_methods[] = {
    {"eval",  ffi_mrb_eval,  MRB_ARGS_REQ(1)},
    {"parse", ffi_mrb_parse, MRB_ARGS_REQ(1)},
};

const ffi_method compiler_methods[] = {
    {"dump_codegen", ffi_compiler_dump_codegen, MRB_ARGS_REQ(1)},
};

const ffi_method array_methods[] = {
    {"value", ffi_array_value, MRB_ARGS_REQ(1)},
};

}  // namespace

extern const ffi_class_binding ffi_mrb_binding = ffi_class("MRB", eval_methods, &host_state::mrb_class);
extern const ffi_class_binding ffi_compiler_binding =
    ffi_class("Compiler", compiler_methods, &host_state::compiler_class);
extern const ffi_class_binding ffi_array_binding = ffi_core_class("Array", array_methods);
