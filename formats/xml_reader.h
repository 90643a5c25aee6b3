// The host's XML reader: expat underneath, a small callback interface on top
// that reports element starts and ends, attributes, character data and
// processing instructions. No entities beyond the predefined ones: a document
// that declares any is refused. Runs on whichever thread calls it.
#pragma once
#include <cstdint>

struct xml_parse_context;

// Every callback but on_finish answers true to go on, false to cancel.
typedef bool (*xml_callback)(xml_parse_context *context);

struct xml_parse_context {
  int32_t result;           // 0 before parsing, 1 after success, -1 after failure
  const char *error;        // the failure's text; NULL on success
  uint32_t line;            // from 1
  uint32_t byte_offset;     // within the line
  uint32_t total;           // bytes consumed so far
  const char *text;         // element name, content, attribute value or instruction content
  uint32_t text_length;
  const char *name;         // attribute name or instruction target
  uint32_t name_length;
  void *userdata;
  xml_callback on_begin;
  void (*on_finish)(xml_parse_context *context);
  xml_callback on_element_start;
  xml_callback on_content;
  xml_callback on_attribute;
  xml_callback on_element_end;
  xml_callback on_pi;
};


// True on success, false on failure (also when `context` is NULL).
bool xml_parse(const char *bytes, uint32_t length, xml_parse_context *context);

// Reads the file whole through the virtual file system and parses it; a file
// that cannot be read fails with "Couldn't load file" and calls no callback.
bool xml_parse_file(const char *path, xml_parse_context *context);
