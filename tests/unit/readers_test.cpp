// XML and JSON conversion against a bare interpreter: the readers' trees and
// values, their refusals (malformed text, entity declarations, deep nesting)
// and the XML reader's own error texts.
#include <gtest/gtest.h>

#include "ruby_test_support.h"

#include "fs_test_support.h"
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/array.h>
#include <mruby/string.h>
#include <mruby/variable.h>
#include <cjson/cJSON.h>

#include <string>

#include "host/ffi_module.h"
#include "formats/xml_reader.h"

namespace {

// Each test gets a temp directory from TempFileSystemTest and its own mruby interpreter, so Ruby
// globals and class changes, such as a redefined String#strip!, last only for that test.
class ReadersTest : public TempFileSystemTest {
 protected:
  // The order matters: the base fixture makes the temp root first, then the interpreter and the
  // FFI module exist before $r is built from the bound module.
  void SetUp() override {
    TempFileSystemTest::SetUp();
    mrb = mrb_open();
    ASSERT_NE(mrb, nullptr);
    state.mrb = mrb;
    // bind_ffi_module receives the host state, which carries the interpreter in the mrb field set
    // just above.
    bind_ffi_module(&state);
    // Makes the global $r that every test calls parse_xml, parse_json and their file forms on; the
    // trailing 1 gives a fixed result, so a failed bind or constructor shows as a mismatch here.
    ASSERT_EQ(ruby("$r = FFI::Misc.new; 1"), "1");
  }
  void TearDown() override {
    // The interpreter is closed before the base fixture removes the temp directory, the reverse of
    // SetUp.
    mrb_close(mrb);
    TempFileSystemTest::TearDown();
  }

  // Runs `source` in this test's interpreter and gives the result as the string the support helper
  // makes of it; the tests compare these strings as text.
  std::string ruby(const std::string &source) { return ruby_result(mrb, source); }

  // parse_xml of `xml` given as a Ruby string literal.
  std::string xml(const std::string &literal, bool strip = true) {
    // The literal is pasted into the Ruby source as it stands, so it must carry its own quotes and
    // Ruby escapes; the strip flag becomes Ruby true or false.
    return ruby("$r.parse_xml(" + literal + ", " + (strip ? "true" : "false") + ")");
  }

  mrb_state *mrb = nullptr;
  host_state state{};
};

// A successful parse is a root element with a nil name whose children are the document's top-level
// nodes, so each case lists only those children.
std::string document(const std::string &children) {
  return "{:type=>:element, :name=>nil, :children=>[" + children + "]}";
}

struct xml_case {
  const char *literal;
  bool strip;
  const char *children;  // NULL: the parse gives nil
};

TEST_F(ReadersTest, XmlBecomesTheTreeOfHashes) {
  // With strip true, whitespace-only text disappears and other text is trimmed ("padded"). An
  // attribute with an empty value is dropped, and a processing instruction with no data leaves no
  // node. Comments vanish and the text around them joins. The declaration and DOCTYPE leave
  // nothing, while references and CDATA are decoded into one content node. Each of the last seven
  // inputs is refused as a whole.
  const xml_case cases[] = {
      {"\"<a x='1'>hi<b/></a>\"", true,
       "{:type=>:element, :name=>\"a\", :children=>[{:type=>:content, :data=>\"hi\"}, "
       "{:type=>:element, :name=>\"b\", :children=>[]}], :attributes=>{\"x\"=>\"1\"}}"},
      {"\"<a>\\n  <b/>\\n</a>\"", true,
       "{:type=>:element, :name=>\"a\", :children=>[{:type=>:element, :name=>\"b\", :children=>[]}]}"},
      {"\"<a>\\n  <b/>\\n</a>\"", false,
       "{:type=>:element, :name=>\"a\", :children=>[{:type=>:content, :data=>\"\\n  \"}, "
       "{:type=>:element, :name=>\"b\", :children=>[]}, {:type=>:content, :data=>\"\\n\"}]}"},
      {"\"<a> padded </a>\"", true, "{:type=>:element, :name=>\"a\", :children=>[{:type=>:content, :data=>\"padded\"}]}"},
      {"\"<a x='' y='2'/>\"", true, "{:type=>:element, :name=>\"a\", :children=>[], :attributes=>{\"y\"=>\"2\"}}"},
      {"\"<?t?><a/>\"", true, "{:type=>:element, :name=>\"a\", :children=>[]}"},
      {"\"<?t some data?><a/><?u x?>\"", true,
       "{:type=>:pi, :name=>\"t\", :data=>\"some data\"}, {:type=>:element, :name=>\"a\", :children=>[]}, "
       "{:type=>:pi, :name=>\"u\", :data=>\"x\"}"},
      {"\"<a>one<!--c-->two</a>\"", true,
       "{:type=>:element, :name=>\"a\", :children=>[{:type=>:content, :data=>\"onetwo\"}]}"},
      {"\"<?xml version='1.0'?><!DOCTYPE a><a>&lt;&#65;&amp;<![CDATA[<x>]]></a>\"", true,
       "{:type=>:element, :name=>\"a\", :children=>[{:type=>:content, :data=>\"<A&<x>\"}]}"},
      {"\"<a>\"", true, NULL},
      {"\"\"", true, NULL},
      {"\"<a></b>\"", true, NULL},
      {"\"<a x='1' x='2'/>\"", true, NULL},
      {"\"<a>&nbsp;</a>\"", true, NULL},
      {"\"<a/>junk\"", true, NULL},
      {"\"<a>\\0</a>\"", true, NULL},
  };
  // The literal is streamed into each failure message, so a broken case names itself.
  for (const xml_case &c : cases) {
    std::string expected = c.children ? document(c.children) : "nil";
    EXPECT_EQ(xml(c.literal, c.strip), expected) << c.literal;
  }
  // Content inside the tree keeps its own text, not a shared buffer.
  EXPECT_EQ(ruby("t = $r.parse_xml('<a><b>1</b><c>2</c></a>', true)[:children][0][:children]; "
                 "t.map { |e| e[:children][0][:data] }"),
            "[\"1\", \"2\"]");
}

TEST_F(ReadersTest, EntityDeclarationsAreRefusedAtOnce) {
  // Nine levels of entities, each referring ten times to the level below, so lol9 would expand to
  // 10^9 copies of the first entity if declarations were honoured.
  std::string bomb = "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'>";
  for (int i = 1; i <= 9; i++) {
    bomb += "<!ENTITY lol" + std::to_string(i) + " '";
    // Level 1 refers to the base entity lol, which has no number suffix; level i refers to level i
    // - 1.
    for (int j = 0; j < 10; j++) bomb += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    bomb += "'>";
  }
  bomb += "]><lolz>&lol9;</lolz>";
  // A zeroed context has no callbacks, so the parse only checks the text and records result, error
  // and total.
  xml_parse_context context = {};
  // xml_parse answers 0 on refusal; the error text is the one an unknown reference gets, though
  // the refusal comes at a declaration.
  EXPECT_EQ(xml_parse(bomb.data(), (uint32_t)bomb.size(), &context), 0);
  EXPECT_STREQ(context.error, "Invalid character or entity reference (&whatever;)");
  // Stopped at the first declaration, long before any reference is met.
  EXPECT_LE(context.total, bomb.find("<!ENTITY lol1"));

  // An external entity is refused the same way, before anything is fetched.
  std::string external = "<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>&e;</a>";
  // The same context is reused without clearing, and its result field reads -1 for this second
  // refusal.
  EXPECT_EQ(xml_parse(external.data(), (uint32_t)external.size(), &context), 0);
  EXPECT_EQ(context.result, -1);
  // The Ruby file form reads from the fixture's temp root and must refuse the same text, giving
  // nil.
  spit(root / "bomb.xml", bomb);
  EXPECT_EQ(ruby("$r.parse_xml_file('bomb.xml', true)"), "nil");
}

// Filled by record through the context's userdata; each parse gets its own log, so the counts and
// events of one case never carry into the next.
struct callback_log {
  std::string events;
  int cancel_at = -1;  // the callback number that answers false
  int calls = 0;
  bool finished = false;
};

// Appends kind(name=text), leaving out whichever of name and text is null. The post-increment
// compares the count before this call, so cancel_at 1 lets call 0 pass and makes call 1 answer
// false.
bool record(xml_parse_context *context, const char *kind) {
  callback_log *log = (callback_log *)context->userdata;
  log->events += std::string(kind) + "(";
  if (context->name) log->events += std::string(context->name, context->name_length) + "=";
  if (context->text) log->events += std::string(context->text, context->text_length);
  log->events += ")";
  return log->calls++ != log->cancel_at;
}

xml_parse_context logging_context(callback_log *log) {
  xml_parse_context context = {};
  context.userdata = log;
  // Captureless lambdas convert to plain function pointers, so the log can only be reached through
  // userdata.
  context.on_element_start = [](xml_parse_context *c) { return record(c, "start"); };
  context.on_content = [](xml_parse_context *c) { return record(c, "content"); };
  context.on_attribute = [](xml_parse_context *c) { return record(c, "attr"); };
  context.on_element_end = [](xml_parse_context *c) { return record(c, "end"); };
  context.on_pi = [](xml_parse_context *c) { return record(c, "pi"); };
  // on_finish returns nothing; it only marks that the reader ran its finishing step.
  context.on_finish = [](xml_parse_context *c) { ((callback_log *)c->userdata)->finished = true; };
  return context;
}

TEST_F(ReadersTest, XmlReaderReportsTokensAndItsErrorTexts) {
  callback_log log;
  xml_parse_context context = logging_context(&log);
  // The empty attribute e='' gives no attr event, and the processing instruction reports its name
  // p and data d, as the expected log shows.
  std::string text = "<r a='1' e=''>x<?p d?>y</r>";
  // 1 means the whole text was read and every callback answered true.
  ASSERT_EQ(xml_parse(text.data(), (uint32_t)text.size(), &context), 1);
  EXPECT_EQ(log.events, "start(r)attr(a=1)content(x)pi(p=d)content(y)end()");
  EXPECT_EQ(context.result, 1);
  EXPECT_EQ(context.error, nullptr);
  EXPECT_TRUE(log.finished);

  std::string deep;
  // 3000 nested open tags trip the reader's nesting limit before the text runs out, so this
  // reports a stack overflow rather than an incomplete document.
  for (int i = 0; i < 3000; i++) deep += "<abc>";
  struct error_case {
    std::string text;
    const char *error;
  };
  // Empty input and unclosed input share one text; a nameless attribute "=1" is a byte error, as
  // trailing text is.
  const error_case cases[] = {
      {"", "XML document is incomplete or malformed"},
      {"<a>", "XML document is incomplete or malformed"},
      {"<a></b>", "Close tag does not match open tag (<Tag> .. </OtherTag>)"},
      {"<a>&x;</a>", "Invalid character or entity reference (&whatever;)"},
      {"<a/>junk", "Syntax error (unexpected byte)"},
      {"<a =1/>", "Syntax error (unexpected byte)"},
      {deep, "Stack overflow (too deeply nested tags or too long element/attribute name)"},
  };
  for (const error_case &c : cases) {
    callback_log failing;
    xml_parse_context failed = logging_context(&failing);
    // Only the first 20 characters are printed, which keeps the 15000-byte deep case readable.
    EXPECT_EQ(xml_parse(c.text.data(), (uint32_t)c.text.size(), &failed), 0) << c.text.substr(0, 20);
    EXPECT_EQ(failed.result, -1);
    EXPECT_STREQ(failed.error, c.error) << c.text.substr(0, 20);
    // on_finish runs even when the parse fails.
    EXPECT_TRUE(failing.finished);
  }

  callback_log cancelling;
  // Callback 0 is start(r) and callback 1 is attr(a=1); that one answers false and stops the
  // parse.
  cancelling.cancel_at = 1;
  xml_parse_context cancelled = logging_context(&cancelling);
  EXPECT_EQ(xml_parse(text.data(), (uint32_t)text.size(), &cancelled), 0);
  EXPECT_STREQ(cancelled.error, "Cancelled");
  // Nothing after the cancelling callback is reported.
  EXPECT_EQ(cancelling.events, "start(r)attr(a=1)");

  callback_log missing;
  xml_parse_context unread = logging_context(&missing);
  // A file that cannot be read fails before parsing starts, so on_finish is not called, unlike
  // after the parse errors above.
  EXPECT_EQ(xml_parse_file("missing.xml", &unread), 0);
  EXPECT_STREQ(unread.error, "Couldn't load file");
  EXPECT_FALSE(missing.finished);
  // A null context is answered with 0.
  EXPECT_EQ(xml_parse(text.data(), (uint32_t)text.size(), nullptr), 0);
}

TEST_F(ReadersTest, XmlFilesAndStripRedefinitions) {
  // b is the first child of a either way; with strip false the two whitespace texts around it are
  // kept, giving 3 children.
  spit(root / "doc.xml", "<a>\n  <b>text</b>\n</a>");
  EXPECT_EQ(ruby("$r.parse_xml_file('doc.xml', true)[:children][0][:children].size"), "1");
  EXPECT_EQ(ruby("$r.parse_xml_file('doc.xml', false)[:children][0][:children].size"), "3");
  EXPECT_EQ(ruby("$r.parse_xml_file('missing.xml', true)"), "nil");
  // A raising strip! is logged and the parse goes on with the text as it was.
  EXPECT_EQ(ruby("class String; def strip!; raise 'no'; end; end; "
                 "$r.parse_xml('<a> x </a>', true)[:children][0][:children][0][:data]"),
            "\" x \"");
}

struct json_case {
  const char *text;
  const char *expected;
};

TEST_F(ReadersTest, JsonBecomesPlainValues) {
  // 999 nested arrays are accepted and 1001 are refused, so the nesting limit lies between them.
  std::string deep_ok(999, '[');
  deep_ok += std::string(999, ']');
  std::string too_deep(1001, '[');
  too_deep += std::string(1001, ']');
  spit(root / "ok.json", deep_ok);
  spit(root / "deep.json", too_deep);
  const json_case cases[] = {
      {"[1, 2.5, \"x\", null, true, {\"k\": 3.0}]", "[1, 2.5, \"x\", nil, true, {\"k\"=>3}]"},
      {"{\"a\": 1} and then other text", "{\"a\"=>1}"},
      {"{", "nil"},
      {"", "nil"},
      {"{\"a\": 1, \"b\": 2, \"a\": 3}", "{\"a\"=>3, \"b\"=>2}"},
      {"[-9223372036854775808, 9223372036854775807, 1e400, -1e400, 1e18]",
       "[-9223372036854775808, 9223372036854775807, Infinity, -Infinity, 1000000000000000000]"},
      // Whole numbers as written, past 2**53 and past 64 bits: cJSON's
      // double is no longer the number.
      {"{\"id\": 9007199254740993, \"big\": -123456789012345678901234567890, \"f\": 1.5e19, \"z\": -0}",
       "{\"id\"=>9007199254740993, \"big\"=>-123456789012345678901234567890, \"f\"=>1.5e+19, "
       "\"z\"=>0}"},
      {"[\"-1\", 12345678901234567890, \"2\", [true, 3, null, -4.0], {\"5\": 6}, 18446744073709551616]",
       "[\"-1\", 12345678901234567890, \"2\", [true, 3, nil, -4], {\"5\"=>6}, 18446744073709551616]"},
      {"99999999999999999999999", "99999999999999999999999"},
      {"\"a\\u0000b\"", "\"a\\x00b\""},
      {"\"\\u00e9\"", "\"\xC3\xA9\""},
      {"\"\\u00e9\\u20ac\"", "\"\xC3\xA9\xE2\x82\xAC\""},
      {"false", "false"},
  };
  for (const json_case &c : cases) {
    // The JSON reaches Ruby through a global set from C, so it needs no Ruby escaping;
    // mrb_str_new_cstr stops at a NUL, and none of these texts holds a raw one.
    mrb_value text = mrb_str_new_cstr(mrb, c.text);
    mrb_gv_set(mrb, mrb_intern_lit(mrb, "$text"), text);
    EXPECT_EQ(ruby("$r.parse_json($text)"), c.expected) << c.text;
  }
  // The outer array is depth 1, and each step into v[0] goes down one level until the innermost
  // empty array: 998 steps for 999 levels.
  EXPECT_EQ(ruby("v = $r.parse_json_file('ok.json'); d = 0; while v.is_a?(Array) && !v.empty?; v = v[0]; d += 1; end; d"),
            "998");
  EXPECT_EQ(ruby("$r.parse_json_file('deep.json')"), "nil");
  // A missing file gives nil, as the too-deep one does.
  EXPECT_EQ(ruby("$r.parse_json_file('missing.json')"), "nil");
}

// An escaped NUL is a character like any other: strings and keys keep it
// and what follows it (cJSON alone ended them there, and two keys that
// differed after it became one).
TEST_F(ReadersTest, JsonStringsKeepEscapedNuls) {
  // Two keys that differ only after an escaped NUL stay two keys.
  const json_case cases[] = {
      {"[\"a\\u0000b\"]", "[\"a\\x00b\"]"},
      {"{\"id\\u0000x\":1,\"id\\u0000y\":2}", "{\"id\\x00x\"=>1, \"id\\x00y\"=>2}"},
      {"\"\\u0000\"", "\"\\x00\""},
      {"{\"k\": [\"\\u0000\\u0000\", {\"\\u0000\": \"\\\\u0000\"}], \"x\": \"\\\"\\u0000\\\"\"}",
       "{\"k\"=>[\"\\x00\\x00\", {\"\\x00\"=>\"\\\\u0000\"}], \"x\"=>\"\\\"\\x00\\\"\"}"},
  };
  for (const json_case &c : cases) {
    mrb_value text = mrb_str_new_cstr(mrb, c.text);
    mrb_gv_set(mrb, mrb_intern_lit(mrb, "$text"), text);
    EXPECT_EQ(ruby("$r.parse_json($text)"), c.expected) << c.text;
  }
}

// Strings decoded from the text are cJSON's own, byte for byte, wherever
// cJSON keeps them whole: escapes, surrogate pairs, raw UTF-8, keys.
TEST_F(ReadersTest, JsonStringsReadAsCJsonReadsThem) {
  // Escapes, a surrogate pair, raw UTF-8 bytes and plain characters, none of them an escaped NUL,
  // so cJSON's C strings hold the whole text.
  const char *const pieces[] = {"a", "\\u00e9", "\\uD83D\\uDE00", "\\u20AC", "\xC3\xA9", "\\n", "\\t", "\\\\",
                                "\\/", "\\\"", "\\b\\f\\r", "\\u001f", "\\u0041", "\\ud7ff", "\\uE000", " ", "\x7f"};
  const size_t count = sizeof(pieces) / sizeof(pieces[0]);
  // A fixed seed makes every run build the same 300 texts.
  uint32_t seed = 36;
  for (int round = 0; round < 300; round++) {
    std::string inner;
    // round % 12 gives 0 to 11 pieces, so the empty key and the empty string are covered.
    for (int i = 0; i < round % 12; i++) {
      // A linear congruential step; uint32_t arithmetic wraps modulo 2^32.
      seed = seed * 1103515245u + 12345u;
      // The upper bits are used because the low bits of such a generator repeat with short
      // periods.
      inner += pieces[(seed >> 16) % count];
    }
    // The key, a value equal to it and a value of it twice over, so one parse checks a key and two
    // strings.
    std::string text = "{\"" + inner + "\": [\"" + inner + "\", \"" + inner + inner + "\"]}";
    cJSON *tree = cJSON_Parse(text.c_str());
    ASSERT_NE(tree, nullptr) << text;
    mrb_value expected = mrb_ary_new(mrb);
    // The expected strings are copied into Ruby before cJSON_Delete frees the tree they point
    // into.
    mrb_ary_push(mrb, expected, mrb_str_new_cstr(mrb, tree->child->string));
    mrb_ary_push(mrb, expected, mrb_str_new_cstr(mrb, tree->child->child->valuestring));
    mrb_ary_push(mrb, expected, mrb_str_new_cstr(mrb, tree->child->child->next->valuestring));
    cJSON_Delete(tree);
    mrb_gv_set(mrb, mrb_intern_lit(mrb, "$expected"), expected);
    // mrb_str_new with the size keeps the whole text.
    mrb_gv_set(mrb, mrb_intern_lit(mrb, "$text"), mrb_str_new(mrb, text.data(), text.size()));
    // On a mismatch the parsed value is returned instead of 1, so the failure shows what was read.
    ASSERT_EQ(ruby("v = $r.parse_json($text); [v.keys[0], *v.values[0]] == $expected ? 1 : v.inspect"), "1")
        << text;
  }
}

// Network data may hold NUL bytes: they make bad text like any other (nil
// and a log line), never an exception, wherever they stand.
TEST_F(ReadersTest, NulBytesGiveNilNotAnException) {
  // In these C++ literals "\\0" reaches Ruby as \0, which is a NUL byte inside the Ruby string.
  const char *const calls[] = {
      "$r.parse_json(\"[1]\\0\")",
      "$r.parse_json(\"[1,\\0 2]\")",
      "$r.parse_json(\"\\0\\0{}\")",
      "$r.parse_json(\"[\\\"a\\0b\\\"]\")",
      "$r.parse_json(\"\\0\")",
      "$r.parse_json_file('nul.json')",
      "$r.parse_xml(\"<a>\\0</a>\", true)",
      "$r.parse_xml(\"<a/>\\0\", true)",
  };
  // The explicit length 9 keeps the NUL after the 8-byte object; the char-pointer constructor
  // would stop before it.
  spit(root / "nul.json", std::string("{\"a\": 1}\0", 9));
  // Every call must give nil, whether the NUL stands before, inside or after the value, and none
  // may raise.
  for (const char *call : calls) EXPECT_EQ(ruby(call), "nil") << call;
}

}  // namespace
