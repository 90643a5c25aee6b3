// The XML reader over expat. Character data is gathered and handed on only at
// an element start or end or a processing instruction, so a comment splits
// nothing ("one<!--c-->two" is one text). Runs on the calling thread.
#include "formats/xml_reader.h"

#include <SDL.h>
#include <expat.h>

#include "base/file_utils.h"

// Every failure reaches the caller as one of these texts in context->error; handlers stop with
// them directly and error_text folds expat's codes into them.
static const char *const TEXT_INCOMPLETE = "XML document is incomplete or malformed";
static const char *const TEXT_SYNTAX = "Syntax error (unexpected byte)";
static const char *const TEXT_STACK =
    "Stack overflow (too deeply nested tags or too long element/attribute name)";
static const char *const TEXT_CLOSE_TAG = "Close tag does not match open tag (<Tag> .. </OtherTag>)";
static const char *const TEXT_REFERENCE = "Invalid character or entity reference (&whatever;)";
static const char *const TEXT_CANCELLED = "Cancelled";
static const char *const TEXT_OUT_OF_MEMORY = "Out of memory";

// Open element names and the current attribute name share this many bytes,
// each name with its terminator, as in the tokenizer this reader stands in for.
static const uint32_t NAME_STACK_SIZE = 8192;
static const uint32_t VALUE_BUFFER_STEP = 256;

namespace {

// Per-parse state on xml_parse's stack; value is SDL-allocated, grows across calls and is freed
// once parsing ends.
struct xml_reader {
  XML_Parser parser;
  xml_parse_context *context;
  const char *error;  // set when a handler stops the parse
  char *value;        // gathered character data
  uint32_t value_length;
  uint32_t value_capacity;
  // Bytes held by open element names, each counted as its length plus one; starts add, ends
  // subtract.
  uint32_t name_stack_used;
};

// Copies expat's line, column and byte index into the context; a negative index is stored as 0.
void note_position(xml_reader *reader) {
  xml_parse_context *context = reader->context;
  context->line = (uint32_t)XML_GetCurrentLineNumber(reader->parser);
  context->byte_offset = (uint32_t)XML_GetCurrentColumnNumber(reader->parser);
  XML_Index index = XML_GetCurrentByteIndex(reader->parser);
  context->total = index < 0 ? 0 : (uint32_t)index;
}

// Only the first reason is kept, so a later failure cannot replace it; XML_FALSE makes the stop
// final rather than resumable.
void stop(xml_reader *reader, const char *error) {
  if (reader->error) return;
  reader->error = error;
  XML_StopParser(reader->parser, XML_FALSE);
}

// Runs one callback with `name` and `text` set; false when the parse stops.
bool deliver(xml_reader *reader, xml_callback callback, const char *name, const char *text, uint32_t text_length) {
  if (reader->error) return false;
  xml_parse_context *context = reader->context;
  note_position(reader);
  context->name = name;
  context->name_length = name ? (uint32_t)SDL_strlen(name) : 0;
  context->text = text;
  context->text_length = text_length;
  // A callback left NULL counts as going on. The name is cleared afterwards, so it is valid only
  // during the callback.
  bool go_on = !callback || callback(context);
  context->name = NULL;
  context->name_length = 0;
  if (!go_on) stop(reader, TEXT_CANCELLED);
  return go_on;
}

// Hands the gathered character data on; nothing when none arrived.
bool flush_content(xml_reader *reader) {
  // With nothing gathered the answer is whether the parse is still running, so callers still bail
  // out after a stop.
  if (reader->value_length == 0) return !reader->error;
  // The terminator always fits: on_characters keeps 8 spare bytes past the gathered data.
  reader->value[reader->value_length] = '\0';
  bool go_on = deliver(reader, reader->context->on_content, NULL, reader->value, reader->value_length);
  reader->value_length = 0;
  return go_on;
}

// Checks room for the name plus its terminator without reserving it, e.g. 8180 bytes used and
// "item" need 8185, which fits in 8192.
bool name_fits(xml_reader *reader, const char *name) {
  uint64_t needed = (uint64_t)reader->name_stack_used + SDL_strlen(name) + 1;
  if (needed <= NAME_STACK_SIZE) return true;
  stop(reader, TEXT_STACK);
  return false;
}

void XMLCALL on_start(void *data, const XML_Char *name, const XML_Char **attributes) {
  xml_reader *reader = (xml_reader *)data;
  // Text before the tag is flushed first so it is delivered ahead of the element start.
  if (!flush_content(reader) || !name_fits(reader, name)) return;
  reader->name_stack_used += (uint32_t)SDL_strlen(name) + 1;
  if (!deliver(reader, reader->context->on_element_start, NULL, name, (uint32_t)SDL_strlen(name))) return;
  // expat passes name/value pairs ending with a NULL name; each attribute name must fit beside the
  // open names but keeps no room afterwards.
  for (int i = 0; attributes[i]; i += 2) {
    const char *value = attributes[i + 1];
    if (!name_fits(reader, attributes[i])) return;
    // An empty value never reaches a callback.
    if (!value[0]) continue;
    if (!deliver(reader, reader->context->on_attribute, attributes[i], value, (uint32_t)SDL_strlen(value))) return;
  }
}

void XMLCALL on_end(void *data, const XML_Char *name) {
  xml_reader *reader = (xml_reader *)data;
  if (!flush_content(reader)) return;
  uint32_t used = (uint32_t)SDL_strlen(name) + 1;
  reader->name_stack_used = reader->name_stack_used > used ? reader->name_stack_used - used : 0;
  deliver(reader, reader->context->on_element_end, NULL, NULL, 0);
}

void XMLCALL on_characters(void *data, const XML_Char *text, int length) {
  xml_reader *reader = (xml_reader *)data;
  if (reader->error || length <= 0) return;
  // The 8 extra bytes cover the terminator flush_content writes; a total past 32 bits stops the
  // parse as out of memory.
  uint64_t needed = (uint64_t)reader->value_length + (uint64_t)length + 8;
  if (needed > UINT32_MAX) {
    stop(reader, TEXT_OUT_OF_MEMORY);
    return;
  }
  if (needed > reader->value_capacity) {
    uint32_t capacity = reader->value_capacity;
    while (needed > capacity) capacity += VALUE_BUFFER_STEP;
    char *grown = (char *)SDL_realloc(reader->value, capacity);
    if (!grown) {
      stop(reader, TEXT_OUT_OF_MEMORY);
      return;
    }
    reader->value = grown;
    reader->value_capacity = capacity;
  }
  SDL_memcpy(reader->value + reader->value_length, text, (size_t)length);
  reader->value_length += (uint32_t)length;
}

void XMLCALL on_instruction(void *data, const XML_Char *target, const XML_Char *content) {
  xml_reader *reader = (xml_reader *)data;
  // The target must fit the name space like an attribute name; flushing first keeps any preceding
  // text ahead of the instruction.
  if (!flush_content(reader) || !name_fits(reader, target)) return;
  // An instruction without content never reaches a callback.
  if (!content || !content[0]) return;
  deliver(reader, reader->context->on_pi, target, content, (uint32_t)SDL_strlen(content));
}

// Entities other than the predefined five are never expanded: a document
// that declares one is refused before any expansion can happen.
void XMLCALL on_entity_declaration(void *data, const XML_Char *, int, const XML_Char *, int, const XML_Char *,
                                   const XML_Char *, const XML_Char *, const XML_Char *) {
  // Any entity declaration stops the parse with the reference error at the declaration itself.
  stop((xml_reader *)data, TEXT_REFERENCE);
}

void XMLCALL on_skipped_entity(void *data, const XML_Char *, int) {
  stop((xml_reader *)data, TEXT_REFERENCE);
}

const char *error_text(XML_Error code) {
  switch (code) {
    case XML_ERROR_NO_MEMORY:
      return TEXT_OUT_OF_MEMORY;
    case XML_ERROR_NO_ELEMENTS:
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_PARTIAL_CHAR:
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
      return TEXT_INCOMPLETE;
    case XML_ERROR_TAG_MISMATCH:
      return TEXT_CLOSE_TAG;
    case XML_ERROR_UNDEFINED_ENTITY:
    case XML_ERROR_BAD_CHAR_REF:
    case XML_ERROR_RECURSIVE_ENTITY_REF:
    case XML_ERROR_ASYNC_ENTITY:
    case XML_ERROR_BINARY_ENTITY_REF:
    case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF:
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING:
    case XML_ERROR_ENTITY_DECLARED_IN_PE:
      return TEXT_REFERENCE;
    default:
      return TEXT_SYNTAX;
  }
}

// Every failure path past the NULL check comes here, so on_finish still runs once and can release
// what on_begin built.
bool fail(xml_parse_context *context, const char *error) {
  context->result = -1;
  context->error = error;
  if (context->on_finish) context->on_finish(context);
  return false;
}

// Feeds the bytes in chunks of 2^30 so each length fits expat's int; only the last carries the
// final flag, e.g. 2^31 + 5 bytes go as 2^30, 2^30 and 5.
const char *run_parser(xml_reader *reader, const char *bytes, uint32_t length) {
  XML_Parser parser = reader->parser;
  XML_SetUserData(parser, reader);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_characters);
  XML_SetProcessingInstructionHandler(parser, on_instruction);
  XML_SetEntityDeclHandler(parser, on_entity_declaration);
  XML_SetSkippedEntityHandler(parser, on_skipped_entity);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  const uint32_t chunk = 1u << 30;
  uint32_t done = 0;
  do {
    uint32_t n = length - done < chunk ? length - done : chunk;
    int last = done + n == length;
    if (XML_Parse(parser, bytes + done, (int)n, last) != XML_STATUS_OK) {
      // A handler's own reason comes first, since a stopped parse also returns an error status
      // from expat.
      return reader->error ? reader->error : error_text(XML_GetErrorCode(parser));
    }
    done += n;
  } while (done < length);
  return NULL;
}

}  // namespace

// Resets the context, lets on_begin cancel, then parses; on_finish runs exactly once however it
// ends, with result 1 or -1.
bool xml_parse(const char *bytes, uint32_t length, xml_parse_context *context) {
  if (!context) return false;
  context->result = 0;
  context->error = NULL;
  context->line = context->byte_offset = context->total = 0;
  context->text = context->name = NULL;
  context->text_length = context->name_length = 0;
  if (context->on_begin && !context->on_begin(context)) return fail(context, TEXT_CANCELLED);

  xml_reader reader = {};
  reader.context = context;
  reader.parser = XML_ParserCreate(NULL);
  if (!reader.parser) return fail(context, TEXT_OUT_OF_MEMORY);
  // Empty or missing input fails as incomplete without running expat, though on_begin has already
  // run.
  const char *error = length == 0 || !bytes ? TEXT_INCOMPLETE : run_parser(&reader, bytes, length);
  // The position is taken before the parser is freed, so a failure keeps its line and offset for
  // the caller.
  note_position(&reader);
  XML_ParserFree(reader.parser);
  SDL_free(reader.value);
  context->text = context->name = NULL;
  context->text_length = context->name_length = 0;
  if (error) return fail(context, error);
  context->result = 1;
  context->error = NULL;
  if (context->on_finish) context->on_finish(context);
  return true;
}

// A file that cannot be read or exceeds 32 bits fails with result -1 and calls neither on_begin
// nor on_finish.
bool xml_parse_file(const char *path, xml_parse_context *context) {
  if (!context) return false;
  uint64_t length = 0;
  char *bytes = path ? lumen_read_file(path, &length) : NULL;
  if (!bytes || length > UINT32_MAX) {
    SDL_free(bytes);
    context->result = -1;
    context->error = "Couldn't load file";
    return false;
  }
  bool ok = xml_parse(bytes, (uint32_t)length, context);
  SDL_free(bytes);
  return ok;
}
