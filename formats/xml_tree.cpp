// The tree builder: the XML reader's callbacks turned into script Hashes as
// they arrive, with no intermediate tree. Simulation thread.
#include "formats/xml_tree.h"

#include <SDL.h>
#include <mruby/array.h>
#include <mruby/error.h>
#include <mruby/hash.h>
#include <mruby/string.h>

#include "base/log.h"
#include "base/symbol_cache.h"
#include "formats/xml_reader.h"

namespace {

// Shared with every callback through context->userdata; result is the document Hash, current the
// Hash that takes children, stack the parents to return to.
struct xml_tree_builder {
  mrb_state *mrb;
  mrb_value result;
  mrb_value current;  // the Hash that receives children
  mrb_value stack;    // the enclosing Hashes
  bool strip;
};

xml_tree_builder *builder_of(xml_parse_context *context) { return (xml_tree_builder *)context->userdata; }

mrb_value sym(mrb_state *mrb, const char *name) { return mrb_symbol_value(host_intern(mrb, name)); }

// A NULL text gives an empty String.
mrb_value text_string(mrb_state *mrb, const char *text, uint32_t length) {
  return mrb_str_new(mrb, text ? text : "", text ? length : 0);
}

// Builds {type: :element, name:, children: []}; the document itself gets a nil name.
mrb_value new_element(mrb_state *mrb, mrb_value name) {
  mrb_value element = mrb_hash_new(mrb);
  mrb_hash_set(mrb, element, sym(mrb, "type"), sym(mrb, "element"));
  mrb_hash_set(mrb, element, sym(mrb, "name"), name);
  mrb_hash_set(mrb, element, sym(mrb, "children"), mrb_ary_new(mrb));
  return element;
}

// Silently skips a parent that is not a Hash or whose :children is not an Array, such as a nil
// current after the stack ran out.
void add_child(mrb_state *mrb, mrb_value parent, mrb_value child) {
  if (!mrb_hash_p(parent)) return;
  mrb_value children = mrb_hash_get(mrb, parent, sym(mrb, "children"));
  if (mrb_array_p(children)) mrb_ary_push(mrb, children, child);
}

struct protected_call {
  mrb_value receiver;
  const char *name;
};

// Runs under mrb_protect_error, so a raising String method is caught here instead of unwinding
// through expat's frames.
mrb_value call_body(mrb_state *mrb, void *data) {
  protected_call *call = (protected_call *)data;
  return mrb_funcall_argv(mrb, call->receiver, mrb_intern_cstr(mrb, call->name), 0, NULL);
}

mrb_value inspect_body(mrb_state *mrb, void *data) { return mrb_inspect(mrb, *(mrb_value *)data); }

// Calls a String method that a script may have redefined; what it raises is
// logged and counts as nil, and the parse goes on.
mrb_value call_logged(mrb_state *mrb, mrb_value receiver, const char *name) {
  protected_call call = {receiver, name};
  mrb_bool failed = FALSE;
  mrb_value answer = mrb_protect_error(mrb, call_body, &call, &failed);
  if (!failed) return answer;
  // On failure answer holds the exception; inspecting it is protected too, since inspect may raise
  // as well.
  mrb_value text = mrb_protect_error(mrb, inspect_body, &answer, &failed);
  if (!failed && mrb_string_p(text)) {
    host_log_exact("%.*s", (int)RSTRING_LEN(text), RSTRING_PTR(text));
  } else {
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_XML, "an exception whose inspect gave no String");
  }
  return mrb_nil_value();
}

// The root is pushed once, so on a well-formed document the stack never empties.
bool on_begin(xml_parse_context *context) {
  xml_tree_builder *builder = builder_of(context);
  mrb_state *mrb = builder->mrb;
  // These stay in the binding's arena until it returns.
  builder->result = new_element(mrb, mrb_nil_value());
  builder->current = builder->result;
  builder->stack = mrb_ary_new_from_values(mrb, 1, &builder->result);
  return true;
}

bool on_element_start(xml_parse_context *context) {
  xml_tree_builder *builder = builder_of(context);
  mrb_state *mrb = builder->mrb;
  // The arena is restored after each element so temporaries do not pile up over a long document.
  int arena = mrb_gc_arena_save(mrb);
  mrb_value element = new_element(mrb, text_string(mrb, context->text, context->text_length));
  add_child(mrb, builder->current, element);
  // The parent goes on the stack; for <a><b/></a> the stack runs [root], [root, root], [root,
  // root, a], and the two ends pop back to a and then root.
  mrb_ary_push(mrb, builder->stack, builder->current);
  builder->current = element;  // reachable from the result from here on
  mrb_gc_arena_restore(mrb, arena);
  return true;
}

bool on_element_end(xml_parse_context *context) {
  xml_tree_builder *builder = builder_of(context);
  // An empty stack leaves current nil, after which children and attributes are dropped by the Hash
  // checks.
  builder->current = RARRAY_LEN(builder->stack) > 0 ? mrb_ary_pop(builder->mrb, builder->stack) : mrb_nil_value();
  return true;
}

bool on_content(xml_parse_context *context) {
  xml_tree_builder *builder = builder_of(context);
  mrb_state *mrb = builder->mrb;
  int arena = mrb_gc_arena_save(mrb);
  mrb_value data = text_string(mrb, context->text, context->text_length);
  // strip!'s answer is ignored since it changes data in place; with strip a whitespace-only run
  // becomes empty and is dropped below.
  if (builder->strip) call_logged(mrb, data, "strip!");
  // If empty? raises, its nil counts as not empty and the text is kept.
  if (!mrb_test(call_logged(mrb, data, "empty?"))) {
    mrb_value content = mrb_hash_new(mrb);
    mrb_hash_set(mrb, content, sym(mrb, "type"), sym(mrb, "content"));
    mrb_hash_set(mrb, content, sym(mrb, "data"), data);
    add_child(mrb, builder->current, content);
  }
  mrb_gc_arena_restore(mrb, arena);
  return true;
}

bool on_attribute(xml_parse_context *context) {
  xml_tree_builder *builder = builder_of(context);
  mrb_state *mrb = builder->mrb;
  // Attributes arrive right after their element's start, so current is that element.
  if (!mrb_hash_p(builder->current)) return true;
  int arena = mrb_gc_arena_save(mrb);
  mrb_value attributes = mrb_hash_get(mrb, builder->current, sym(mrb, "attributes"));
  // The :attributes Hash is made on the first attribute; a non-Hash value already there is left
  // untouched.
  if (mrb_nil_p(attributes)) {
    attributes = mrb_hash_new(mrb);
    mrb_hash_set(mrb, builder->current, sym(mrb, "attributes"), attributes);
  }
  if (mrb_hash_p(attributes)) {
    mrb_hash_set(mrb, attributes, text_string(mrb, context->name, context->name_length),
                 text_string(mrb, context->text, context->text_length));
  }
  mrb_gc_arena_restore(mrb, arena);
  return true;
}

// Builds {type: :pi, name: target, data: content} under the current element or the document.
bool on_pi(xml_parse_context *context) {
  xml_tree_builder *builder = builder_of(context);
  mrb_state *mrb = builder->mrb;
  int arena = mrb_gc_arena_save(mrb);
  mrb_value instruction = mrb_hash_new(mrb);
  mrb_hash_set(mrb, instruction, sym(mrb, "type"), sym(mrb, "pi"));
  mrb_hash_set(mrb, instruction, sym(mrb, "name"), text_string(mrb, context->name, context->name_length));
  mrb_hash_set(mrb, instruction, sym(mrb, "data"), text_string(mrb, context->text, context->text_length));
  add_child(mrb, builder->current, instruction);
  mrb_gc_arena_restore(mrb, arena);
  return true;
}

// Runs on success and failure alike; on failure the half-built tree is dropped by clearing result.
void on_finish(xml_parse_context *context) {
  xml_tree_builder *builder = builder_of(context);
  builder->current = mrb_nil_value();
  builder->stack = mrb_nil_value();
  if (context->error) builder->result = mrb_nil_value();
}

// Every other field starts zeroed; xml_parse resets the position fields itself.
xml_parse_context tree_context(xml_tree_builder *builder) {
  xml_parse_context context = {};
  context.userdata = builder;
  context.on_begin = on_begin;
  context.on_finish = on_finish;
  context.on_element_start = on_element_start;
  context.on_content = on_content;
  context.on_attribute = on_attribute;
  context.on_element_end = on_element_end;
  context.on_pi = on_pi;
  return context;
}

// Logs the error with its line and in-line byte offset, naming the call or file, and answers nil;
// only result 1 answers the tree.
mrb_value finish(xml_tree_builder *builder, const xml_parse_context &context, const char *what) {
  if (context.result != 1) {
    host_log(SDL_LOG_PRIORITY_WARN, HOST_LOG_XML, "%s: %s (line %u, byte %u)", what,
             context.error ? context.error : "failed", context.line, context.byte_offset);
    return mrb_nil_value();
  }
  return builder->result;
}

}  // namespace

mrb_value xml_tree_parse(mrb_state *mrb, const char *bytes, uint32_t length, bool strip) {
  // All values stay nil until on_begin builds the root.
  xml_tree_builder builder = {mrb, mrb_nil_value(), mrb_nil_value(), mrb_nil_value(), strip};
  xml_parse_context context = tree_context(&builder);
  xml_parse(bytes, length, &context);
  return finish(&builder, context, "parse_xml");
}

// A file that cannot be read gets no on_finish, so finish's result check is what turns it into
// nil.
mrb_value xml_tree_parse_file(mrb_state *mrb, const char *path, bool strip) {
  xml_tree_builder builder = {mrb, mrb_nil_value(), mrb_nil_value(), mrb_nil_value(), strip};
  xml_parse_context context = tree_context(&builder);
  xml_parse_file(path, &context);
  return finish(&builder, context, path);
}
