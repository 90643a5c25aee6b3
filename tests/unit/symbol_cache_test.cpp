// The host's kept symbols answer what interning answers, in every
// interpreter and for whatever text a name's memory holds now.
#include <gtest/gtest.h>
#include <mruby.h>

#include <cstring>
#include <string>

#include "base/symbol_cache.h"

namespace {

const char *symbol_text(mrb_state *mrb, mrb_sym sym) { return mrb_sym_name(mrb, sym); }

TEST(SymbolCache, AnswersTheInterpretersOwnSymbol) {
  mrb_state *mrb = mrb_open();
  const char *names[] = {"tick", "quit_requested?", "left_analog_x_player_1", "@production", "x", "a_name_new_here"};
  for (const char *name : names) {
    mrb_sym first = host_intern(mrb, name);
    EXPECT_EQ(first, mrb_intern_cstr(mrb, name)) << name;
    EXPECT_EQ(host_intern(mrb, name), first) << name;
    EXPECT_STREQ(symbol_text(mrb, first), name);
  }
  mrb_close(mrb);
}

// A new interpreter numbers its symbols anew: what the old one answered is
// never reused for it.
TEST(SymbolCache, ANewInterpreterGetsItsOwnSymbols) {
  static const char name[] = "only_the_first_interpreter_knows_this";
  mrb_state *first = mrb_open();
  mrb_sym old_sym = host_intern(first, name);
  mrb_close(first);

  mrb_state *second = mrb_open();
  for (int i = 0; i < 50; i++) mrb_intern_cstr(second, ("filler_" + std::to_string(i)).c_str());
  mrb_sym sym = host_intern(second, name);
  EXPECT_EQ(sym, mrb_intern_cstr(second, name));
  EXPECT_STREQ(symbol_text(second, sym), name);
  EXPECT_NE(sym, old_sym) << "the fillers moved the numbering on";
  mrb_close(second);
}

// A name built in a buffer: the same address with another text is another
// symbol.
TEST(SymbolCache, TheSameAddressWithAnotherTextIsInternedAgain) {
  mrb_state *mrb = mrb_open();
  char buffer[32];
  std::strcpy(buffer, "first_text");
  mrb_sym first = host_intern(mrb, buffer);
  std::strcpy(buffer, "first_tex");
  mrb_sym shorter = host_intern(mrb, buffer);
  std::strcpy(buffer, "other_text");
  mrb_sym other = host_intern(mrb, buffer);
  EXPECT_STREQ(symbol_text(mrb, first), "first_text");
  EXPECT_STREQ(symbol_text(mrb, shorter), "first_tex");
  EXPECT_STREQ(symbol_text(mrb, other), "other_text");
  mrb_close(mrb);
}

}  // namespace
