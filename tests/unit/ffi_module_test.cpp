// Module FFI against a bare interpreter: the binding table, script
// evaluation and syntax checks, foreign pointers and Array#value.
#include <SDL.h>
#include <gtest/gtest.h>

#include "ruby_test_support.h"
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/data.h>
#include <mruby/string.h>
#include <mruby/variable.h>
#include <physfs.h>

#include <string>

#include "base/cptr.h"
#include "host/ffi_module.h"

namespace {

// Each test gets a fresh interpreter with the FFI module bound, and PhysFS started before it.
class FfiModuleTest : public ::testing::Test {
 protected:
  // The file bindings need a file system, even an empty one.
  void SetUp() override {
    // Passing nullptr as argv0 is enough to start PhysFS without any mounted directory.
    ASSERT_NE(PHYSFS_init(nullptr), 0);
    mrb = mrb_open();
    ASSERT_NE(mrb, nullptr);
    state = host_state{};
    state.mrb = mrb;
    bind_ffi_module(&state);
  }
  void TearDown() override {
    mrb_close(mrb);
    // PhysFS is shut down only after the interpreter is closed.
    PHYSFS_deinit();
  }

  // Runs source through the shared helper and returns the result's text; an exception comes back
  // as "Class: message", as the TypeError case below shows.
  std::string ruby(const std::string &source) { return ruby_result(mrb, source); }

  mrb_state *mrb = nullptr;
  host_state state{};
};

// One row per bound method with arguments of the right kinds.
struct bound_method {
  const char *klass;
  const char *name;
  const char *arguments;
};

// Each row's arguments must let the call return without raising; any exception other than
// ArgumentError escapes __counts and turns that row's result into error text. The bad URLs, the
// missing program and the negative joystick ids serve that purpose.
const bound_method binding_table[] = {
    {"FFI::File", "mtime", "'a.txt'"},
    {"FFI::File", "change_stamp", "'a.txt'"},
    {"FFI::File", "path_exists", "'a.txt'"},
    {"FFI::File", "read", "'a.txt'"},
    {"FFI::File", "write", "'a.txt', 'x'"},
    {"FFI::File", "append", "'a.txt', 'x'"},
    {"FFI::File", "write_root", "'a.txt', 'x'"},
    {"FFI::File", "append_root", "'a.txt', 'x'"},
    {"FFI::File", "get_base_dir", ""},
    {"FFI::File", "get_game_dir", ""},
    {"FFI::File", "load_image", "'a.png'"},
    {"FFI::Misc", "calcstringbox", "'text', 0, 'font.ttf'"},
    {"FFI::Misc", "parse_xml_file", "'a.xml', true"},
    {"FFI::Misc", "parse_xml", "'<a/>', true"},
    {"FFI::Misc", "parse_json_file", "'a.json'"},
    {"FFI::Misc", "parse_json", "'1'"},
    {"FFI::Misc", "float_to_text", "0.1"},
    {"FFI::Misc", "float_from_text", "'0.1'"},
    {"FFI::Misc", "replay_event_line", "'[:mouse_move, 1, 2, 2, 1, 0]'"},
    {"FFI::Misc", "set_window_title", "'title'"},
    {"FFI::Misc", "http_get", "Object.new, 'ftp://x', nil"},
    {"FFI::Misc", "http_head", "Object.new, 'ftp://x', ['A: b']"},
    {"FFI::Misc", "http_post", "Object.new, 'ftp://x', nil, ['a', 'b']"},
    {"FFI::Misc", "http_put", "Object.new, 'ftp://x', nil, 'a.bin'"},
    {"FFI::Misc", "velk_dlopen", "'missing'"},
    {"FFI::Misc", "device_size", ""},
    {"FFI::Misc", "http_respond", "FFI::CPtr.new, 200, 'ok', ['Content-Type: text/plain']"},
    {"FFI::Misc", "http_request_peer", "FFI::CPtr.new"},
    {"FFI::Misc", "get_local_ip_address", ""},
    {"FFI::Misc", "exit_code=", "0"},
    {"FFI::Misc", "run_command", "['/nonexistent/program'], nil"},
    {"FFI::Misc", "close_raw_joystick", "-1"},
    {"FFI::Misc", "add_controller_config", "'not a mapping'"},
    {"FFI::Misc", "convert_rawjoystick_to_controller", "-1"},
    {"FFI::Misc", "getclipboard", ""},
    {"FFI::MRB", "eval", "'1'"},
    {"FFI::MRB", "parse", "'1'"},
    {"FFI::CPtr", "initialize", ""},
    {"FFI::Compiler", "dump_codegen", "'1'"},
    {"Array", "value", "0"},
    {"FFI::Draw", "draw_solid", "0, 0, 1, 1, 0, 0, 0, 255"},
    {"FFI::Draw", "draw_sprite", "0, 0, 1, 1, 'a.png'"},
    {"FFI::Draw", "draw_sprite_2", "0, 0, 1, 1, 'a.png', 0, 255"},
    {"FFI::Draw", "draw_sprite_3", "0, 0, 1, 1, 'a.png', 0, 255, 255, 255, 255, 0, 0, -1, -1, false, false, "
                                   "0.5, 0.5, 0, 0, -1, -1"},
    {"FFI::Draw", "draw_label", "0, 0, 'text', 0, 0, 0, 0, 0, 255, nil"},
    {"FFI::Draw", "draw_line", "0, 0, 1, 1, 0, 0, 0, 255"},
    {"FFI::Draw", "draw_border", "0, 0, 1, 1, 0, 0, 0, 255"},
    {"FFI::Draw", "draw_screenshot", "'s.png', 0, 0, 1, 1, 0, 255, 0, 0, 0, 0, 0, -1, -1, false, false, "
                                     "0.5, 0.5, 0, 0, -1, -1"},
    {"FFI::Draw", "set_grid", "0.0, 720.0, -1"},
    {"FFI::Draw", "unload_sprite", "'a.png'"},
    {"FFI::Draw", "toggle_cursor", "true"},
    {"FFI::Draw", "toggle_fullscreen", "false"},
    {"FFI::Draw", "upload_pixel_array", "'p', 1, 1, [0]"},
    {"FFI::Draw", "openurl", "'https://example.com'"},
};

// C methods report arity -1, so the count is checked by calling: the right
// arguments are accepted, one too few or one too many raise ArgumentError.
TEST_F(FfiModuleTest, EveryClassAndMethodIsBoundWithItsArity) {
  // FFI itself is a module, and the bound classes are nested under it.
  EXPECT_EQ(ruby("FFI.class"), "Module");
  // Each bound class is a plain class directly under Object.
  for (const char *klass : {"FFI::File", "FFI::Misc", "FFI::MRB", "FFI::CPtr", "FFI::Compiler", "FFI::Draw"}) {
    EXPECT_EQ(ruby(std::string("[") + klass + ".class, " + klass + ".superclass]"), "[Class, Object]") << klass;
  }
  // Each call gets a fresh receiver. CPtr uses allocate, so that the only initialize that runs is
  // the one under test. Three calls are made: the row's arguments, one fewer (counted as an
  // ArgumentError when there are none) and one extra nil. The def returns its name, hence
  // ":__counts".
  ASSERT_EQ(ruby("def __counts(klass, name, args)\n"
                 "  make = lambda { klass == Array ? [] : (klass == FFI::CPtr ? klass.allocate : klass.new) }\n"
                 "  call = lambda { |list| begin; make.call.send(name, *list); :ok;"
                 "    rescue ArgumentError; :argument_error; end }\n"
                 "  [call.call(args), args.empty? ? :argument_error : call.call(args[0..-2]), call.call(args + [nil])]\n"
                 "end\n"),
            ":__counts");
  testing::internal::CaptureStdout();  // dump_codegen prints
  for (const bound_method &m : binding_table) {
    // For example, the draw_solid row becomes __counts(FFI::Draw, :draw_solid, [0, 0, 1, 1, 0, 0,
    // 0, 255]).
    std::string check = std::string("__counts(") + m.klass + ", :" + m.name + ", [" + m.arguments + "])";
    EXPECT_EQ(ruby(check), "[:ok, :argument_error, :argument_error]") << m.klass << "#" << m.name;
  }
  // The captured output is discarded.
  testing::internal::GetCapturedStdout();
}

TEST_F(FfiModuleTest, ClassesHoldExactlyTheirTableMethods) {
  // instance_methods(false) lists only methods defined on the class itself, not inherited ones.
  EXPECT_EQ(ruby("FFI::File.instance_methods(false).sort"),
            "[:append, :append_root, :change_stamp, :get_base_dir, :get_game_dir, :load_image, :mtime, "
            ":path_exists, :read, :write, :write_root]");
  EXPECT_EQ(ruby("FFI::Misc.instance_methods(false).sort"),
            "[:add_controller_config, :calcstringbox, :close_raw_joystick, :convert_rawjoystick_to_controller, "
            ":device_size, :exit_code=, :float_from_text, :float_to_text, :get_local_ip_address, :getclipboard, "
            ":http_get, :http_head, :http_post, :http_put, :http_request_peer, :http_respond, :httpserver_init, :parse_json, :parse_json_file, "
            ":parse_xml, :parse_xml_file, :replay_event_line, :run_command, :set_window_title, :velk_dlopen]");
  EXPECT_EQ(ruby("FFI::MRB.instance_methods(false).sort"), "[:eval, :parse]");
  EXPECT_EQ(ruby("FFI::CPtr.instance_methods(false)"), "[:initialize]");
  EXPECT_EQ(ruby("FFI::Compiler.instance_methods(false)"), "[:dump_codegen]");
  // FFI::Draw is checked only by count; 14 matches its rows in binding_table.
  EXPECT_EQ(ruby("FFI::Draw.instance_methods(false).size"), "14");
  // The host state keeps each class pointer, and each must be the same class reachable by name
  // under FFI.
  EXPECT_EQ(state.draw_class, mrb_class_get_under(mrb, state.ffi_module, "Draw"));
  EXPECT_EQ(state.file_class, mrb_class_get_under(mrb, state.ffi_module, "File"));
  EXPECT_EQ(state.misc_class, mrb_class_get_under(mrb, state.ffi_module, "Misc"));
  EXPECT_EQ(state.mrb_class, mrb_class_get_under(mrb, state.ffi_module, "MRB"));
  EXPECT_EQ(state.compiler_class, mrb_class_get_under(mrb, state.ffi_module, "Compiler"));
}

// The framework image opens FFI::Draw before the host binds it.
TEST(FfiModuleSetup, ReusesClassesTheFrameworkOpenedAndKeepsTheirMethods) {
  // This test uses its own interpreter, without the fixture.
  mrb_state *mrb = mrb_open();
  mrb_load_string(mrb,
                  "module FFI; class Draw; def serialize; {}; end; def to_s; 'draw'; end; end; end\n"
                  "$draw_before = FFI::Draw");
  // The pre-opened class must load cleanly, or the checks below mean nothing.
  ASSERT_EQ(mrb->exc, nullptr);
  host_state state{};
  state.mrb = mrb;
  bind_ffi_module(&state);
  // Binding keeps the same class object and its Ruby methods, and adds the bound ones such as
  // openurl.
  mrb_value same = mrb_load_string(mrb, "$draw_before.equal?(FFI::Draw) && FFI::Draw.new.to_s == 'draw' && "
                                        "FFI::Draw.new.serialize == {} && FFI::Draw.new.respond_to?(:openurl)");
  EXPECT_TRUE(mrb_true_p(same));
  mrb_close(mrb);
}

TEST_F(FfiModuleTest, DeviceSizeWithoutARenderContextIsZeroFloats) {
  // With no render context the size is two zero floats, not an error.
  EXPECT_EQ(ruby("FFI::Misc.new.device_size"), "[0.0, 0.0]");
}

TEST_F(FfiModuleTest, ArrayValueCountsNegativeIndicesFromTheEnd) {
  struct {
    const char *index;
    const char *expected;
  } cases[] = {{"0", "1"}, {"2", "3"}, {"-1", "3"}, {"-3", "1"}, {"3", "nil"}, {"-4", "nil"}, {"2**40", "nil"}};
  for (const auto &c : cases) {
    EXPECT_EQ(ruby(std::string("[1, 2, 3].value(") + c.index + ")"), c.expected) << c.index;
  }
  EXPECT_EQ(ruby("[].value(0)"), "nil");
  // The index must be an Integer; a String raises TypeError.
  EXPECT_EQ(ruby("[1].value('0')"), "TypeError: String cannot be converted to Integer");
}

TEST_F(FfiModuleTest, ParseAnswersSyntaxOkOrTheErrorLines) {
  EXPECT_EQ(ruby("FFI::MRB.new.parse('def x; end')"), "\"Syntax OK\"");
  EXPECT_EQ(ruby("FFI::MRB.new.parse('')"), "\"Syntax OK\"");
  std::string report = ruby("FFI::MRB.new.parse('def x')");
  // Errors are reported as "line L:C: message" followed by a newline.
  EXPECT_EQ(report, "\"line 1:5: syntax error, unexpected end of file\\n\"");
  // Nothing ran.
  EXPECT_EQ(ruby("FFI::MRB.new.parse('$parsed_ran = 1'); $parsed_ran"), "nil");
}

TEST_F(FfiModuleTest, ParseListsAtMostTheTenErrorsTheParserKeeps) {
  std::string lines = ruby("r = FFI::MRB.new.parse(\"x = 08\\n\" * 12); [r.split(\"\\n\").size, r[-1], r.lines[9]]");
  EXPECT_EQ(lines, "[10, \"\\n\", \"line 10:6: Invalid octal digit\\n\"]");
}

// The source is read with its length: a NUL inside a literal is part of it.
TEST_F(FfiModuleTest, ParseAndEvalReadTheWholeSourcePastNulBytes) {
  // "\\0" reaches Ruby as \0 inside a double-quoted string, so the source itself contains a NUL
  // byte. Eval counts it: 'a\0b' has size 3.
  EXPECT_EQ(ruby("FFI::MRB.new.parse(\"x = 'a\\0b'\")"), "\"Syntax OK\"");
  EXPECT_EQ(ruby("FFI::MRB.new.eval(\"$with_nul = 'a\\0b'.size\"); $with_nul"), "3");
}

TEST_F(FfiModuleTest, ParseAndEvalRefuseAnythingButAString) {
  // rfind with position 0 succeeds only at the start, so this is a prefix check.
  EXPECT_EQ(ruby("FFI::MRB.new.parse(42)").rfind("TypeError: ", 0), 0u);
  EXPECT_EQ(ruby("FFI::MRB.new.eval(nil)").rfind("TypeError: ", 0), 0u);
}

// Each parse frees its parser and context: many in a row neither grow the
// arena nor leave anything pending.
TEST_F(FfiModuleTest, ParseLeavesNothingBehind) {
  // An unchanged arena index after 4001 parses shows that no object stayed pinned.
  int arena = mrb_gc_arena_save(mrb);
  EXPECT_EQ(ruby("m = FFI::MRB.new; 2000.times { m.parse('def x'); m.parse('1 +') }; m.parse('1')"),
            "\"Syntax OK\"");
  EXPECT_EQ(mrb_gc_arena_save(mrb), arena);
  EXPECT_EQ(mrb->exc, nullptr);
}

TEST_F(FfiModuleTest, EvalRunsTheScriptAndAnswersNil) {
  // The script's own value is dropped; eval always answers nil here.
  EXPECT_EQ(ruby("FFI::MRB.new.eval('1 + 1')"), "nil");
  EXPECT_EQ(ruby("FFI::MRB.new.eval('$evaluated = 6 * 7; def evaluated_method; :yes; end'); "
                 "[$evaluated, evaluated_method]"),
            "[42, :yes]");
}

TEST_F(FfiModuleTest, EvalRaisesTheScriptsExceptionInTheCaller) {
  // The script's exception reaches the caller's rescue with its class and message.
  EXPECT_EQ(ruby("begin; FFI::MRB.new.eval(\"raise 'x'\"); :not_raised; rescue => e; [e.class, e.message]; end"),
            "[RuntimeError, \"x\"]");
  EXPECT_EQ(ruby("begin; FFI::MRB.new.eval('[].fetch(5)'); rescue IndexError => e; e.class; end"), "IndexError");
  // Nothing stale is left: the next calls work.
  EXPECT_EQ(mrb->exc, nullptr);
  EXPECT_EQ(ruby("FFI::MRB.new.eval('$after = 1'); $after"), "1");
}

TEST_F(FfiModuleTest, EvalRaisesSyntaxErrorForBrokenSource) {
  // Broken source makes the parser write to stderr; that output is captured and discarded.
  testing::internal::CaptureStderr();
  std::string result = ruby("begin; FFI::MRB.new.eval('def'); :not_raised; rescue SyntaxError => e; e.class; end");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, "SyntaxError");
  // A syntax error leaves the interpreter usable for the next eval.
  EXPECT_EQ(ruby("FFI::MRB.new.eval('$fine = true'); $fine"), "true");
}

TEST_F(FfiModuleTest, DumpCodegenPrintsTreeAndBytecodeWithoutRunning) {
  testing::internal::CaptureStdout();
  std::string result = ruby("FFI::Compiler.new.dump_codegen('$dumped = 1 + 2')");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, "nil");
  EXPECT_NE(out.find("NODE_SCOPE"), std::string::npos) << out;
  EXPECT_NE(out.find("SETGV\t\t$dumped"), std::string::npos) << out;
  // $dumped stays nil, which shows the dumped code never ran.
  EXPECT_EQ(ruby("$dumped"), "nil");
}

TEST_F(FfiModuleTest, DumpCodegenOfBrokenSourceDumpsNoCode) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::string result = ruby("FFI::Compiler.new.dump_codegen('def')");
  std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, "nil");
  // Broken source prints no irep section and leaves no pending exception.
  EXPECT_EQ(out.find("irep "), std::string::npos) << out;
  EXPECT_EQ(mrb->exc, nullptr);
}

// A static record: a CPtr that freed it would crash, and one that wrote to it would change the 7.
int native_record = 7;

// Reads a global by name, returning nil when it is unset.
mrb_value cptr_value(mrb_state *mrb, const char *global) {
  return mrb_gv_get(mrb, mrb_intern_cstr(mrb, global));
}

TEST_F(FfiModuleTest, CPtrMadeByScriptHoldsNoPointer) {
  ASSERT_EQ(ruby("$p = FFI::CPtr.new; $p.class"), "FFI::CPtr");
  mrb_value p = cptr_value(mrb, "$p");
  // Script-made handles carry the CPtr data type but point at nothing.
  EXPECT_EQ(DATA_TYPE(p), &cptr_data_type);
  EXPECT_STREQ(DATA_TYPE(p)->struct_name, "CPtr");
  EXPECT_EQ(cptr_get(mrb, p), nullptr);
}

TEST_F(FfiModuleTest, CPtrWrapsAndClearsANativePointer) {
  // cptr_new wraps the pointer without copying the record, as the address comparison shows.
  mrb_value p = cptr_new(mrb, &native_record);
  mrb_gv_set(mrb, mrb_intern_lit(mrb, "$wrapped"), p);
  EXPECT_EQ(ruby("$wrapped.class"), "FFI::CPtr");
  EXPECT_EQ(cptr_get(mrb, p), &native_record);
  // The owner releases the record and clears the handle it gave out.
  cptr_clear(mrb, p);
  EXPECT_EQ(cptr_get(mrb, p), nullptr);
  // Clearing an already cleared handle is harmless and keeps it null.
  cptr_clear(mrb, p);
  EXPECT_EQ(cptr_get(mrb, p), nullptr);
}

TEST_F(FfiModuleTest, CPtrLookupRejectsEverythingElseWithoutRaising) {
  // nil, a fixnum and a string all give null, and none of them raises.
  EXPECT_EQ(cptr_get(mrb, mrb_nil_value()), nullptr);
  EXPECT_EQ(cptr_get(mrb, mrb_fixnum_value(5)), nullptr);
  EXPECT_EQ(cptr_get(mrb, mrb_str_new_lit(mrb, "pointer")), nullptr);
  // An allocated but never initialized CPtr also gives null.
  ruby("$allocated = FFI::CPtr.allocate");
  EXPECT_EQ(cptr_get(mrb, cptr_value(mrb, "$allocated")), nullptr);
  // A copy is a new handle without the pointer: clearing the original
  // cannot leave a live copy behind.
  mrb_gv_set(mrb, mrb_intern_lit(mrb, "$original"), cptr_new(mrb, &native_record));
  ruby("$copy = $original.dup");
  EXPECT_EQ(cptr_get(mrb, cptr_value(mrb, "$copy")), nullptr);
  // Clearing something that is not a CPtr is ignored and raises nothing.
  cptr_clear(mrb, mrb_str_new_lit(mrb, "not a pointer"));
  EXPECT_EQ(mrb->exc, nullptr);
}

// Collecting a CPtr must not free what it points to (a static record here:
// freeing it would crash).
TEST_F(FfiModuleTest, CollectingCPtrsFreesNothing) {
  for (int i = 0; i < 1000; i++) {
    // Saving and restoring the arena around each creation leaves every handle unreferenced, so the
    // full collection below can collect them all.
    int arena = mrb_gc_arena_save(mrb);
    cptr_new(mrb, &native_record);
    mrb_gc_arena_restore(mrb, arena);
  }
  ruby("1000.times { FFI::CPtr.new }");
  // A full collection runs every handle's free, and native_record must still be 7 afterwards.
  mrb_full_gc(mrb);
  EXPECT_EQ(native_record, 7);
}

}  // namespace

namespace {

// A log sink that appends each message and a newline to the string passed as userdata, ignoring
// category and priority.
void keep_log_line(void *userdata, int category, SDL_LogPriority priority, const char *message) {
  static_cast<std::string *>(userdata)->append(message).append("\n");
}

}  // namespace

// Without the framework's drawing classes the native draw path stays off,
// and says so once, with its reason.
TEST(FfiModuleSetup, NativeDrawPathOffIsLoggedWithItsReason) {
  SDL_LogOutputFunction saved_function = nullptr;
  void *saved_data = nullptr;
  // The previous log output is saved and restored after the bind, so other tests keep their
  // logging.
  SDL_LogGetOutputFunction(&saved_function, &saved_data);
  std::string log;
  SDL_LogSetOutputFunction(keep_log_line, &log);
  // A bare interpreter without the framework image, so the drawing classes are absent.
  mrb_state *mrb = mrb_open();
  host_state state{};
  state.mrb = mrb;
  bind_ffi_module(&state);
  mrb_close(mrb);
  SDL_LogSetOutputFunction(saved_function, saved_data);
  // Exactly one line is logged, naming the reason.
  EXPECT_EQ(log, "DRAW: native draw path off: the framework's drawing classes are missing\n");
}
