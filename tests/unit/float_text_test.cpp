// Floats as save text: every finite double comes back from its text
// exactly, with the fewest digits that do so, in the interpreter's literal
// form; the reader takes decimal numbers only.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "formats/float_text.h"

namespace {

// A reader that keeps floats with their lowest two bits cut, as the
// interpreter's word boxing does.
double cut_two_bits(void *, double read) {
  uint64_t bits;
  std::memcpy(&bits, &read, sizeof bits);
  bits &= ~uint64_t{3};
  std::memcpy(&read, &bits, sizeof read);
  return read;
}

std::string text_of(double value, float_kept_fn kept = nullptr) {
  char text[FLOAT_TEXT_SIZE];
  size_t length = float_to_text(value, text, kept);
  EXPECT_EQ(length, std::strlen(text));
  return text;
}

// Digits of the mantissa without the zeros at either end: "100.0" has 1.
int significant_digits(const std::string &text) {
  std::string digits;
  for (char c : text) {
    if (c == 'e') break;
    if (c >= '0' && c <= '9') digits += c;
  }
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

double kept_of(float_kept_fn kept, double read) { return kept ? kept(nullptr, read) : read; }

// Reads back exactly (as kept); no text of fewer digits would.
void expect_shortest_exact(double value, float_kept_fn kept = nullptr) {
  value = kept_of(kept, value);
  std::string text = text_of(value, kept);
  double back = kept_of(kept, std::strtod(text.c_str(), nullptr));
  ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
  int digits = significant_digits(text);
  ASSERT_LE(digits, 17) << text;
  if (digits > 1) {
    char shorter[FLOAT_TEXT_SIZE];
    std::snprintf(shorter, sizeof shorter, "%.*g", digits - 1, value);
    ASSERT_NE(kept_of(kept, std::strtod(shorter, nullptr)), value) << text << " could be " << shorter;
  }
}

TEST(FloatText, EveryFiniteDoubleReadsBackWithTheFewestDigits) {
  const double edges[] = {0.1 + 0.2, DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 1.0 / 3,
                          1e23, 9007199254740993.0, 123456789012345.6, 5e-324, 2.2250738585072009e-308,
                          0.0, -0.0, 1.0, 100.0};
  // Any bit pattern: normal numbers of every size, subnormals; read back
  // whole, and by a reader that keeps fewer bits.
  for (float_kept_fn kept : {float_kept_fn{nullptr}, float_kept_fn{cut_two_bits}}) {
    for (double value : edges) expect_shortest_exact(value, kept);
    std::mt19937_64 random(36);
    for (int i = 0; i < 100000; i++) {
      uint64_t bits = random();
      double value;
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) continue;
      expect_shortest_exact(value, kept);
    }
  }
}

TEST(FloatText, TextHasTheLiteralForm) {
  const struct {
    double value;
    const char *text;
  } cases[] = {
      {0.1, "0.1"},           {0.1 + 0.2, "0.30000000000000004"}, {100.0, "100.0"},
      {-0.0, "-0.0"},         {1e20, "1.0e+20"},                  {1.5e-7, "1.5e-07"},
      {DBL_MAX, "1.7976931348623157e+308"}, {5e-324, "5.0e-324"},
      {1e16, "1.0e+16"},      {123456789012345.6, "123456789012345.6"},
      {9007199254740992.0, "9.007199254740992e+15"}, {-9007199254740992.0, "-9.007199254740992e+15"},
      {12345678901234568.0, "1.2345678901234568e+16"}, {1234567890123456.8, "1234567890123456.8"},
      {999999999999999.0, "999999999999999.0"},
      // At a power of two the shortest text can be the one above the
      // nearest of its length (the float below is nearer).
      {std::ldexp(1.0, -24), "5.960464477539063e-08"}, {std::ldexp(1.0, -140), "7.174648137343064e-43"},
      {-std::ldexp(1.0, -1017), "-7.120236347223045e-307"}, {std::ldexp(1.0, 89), "6.189700196426902e+26"},
  };
  for (const auto &c : cases) EXPECT_EQ(text_of(c.value), c.text);
  // Every power of two as the interpreter (and Ruby) writes it: 44,973
  // characters from 2**-1074 to 2**1023, 46 more when a text of 17 digits
  // stood where one of 16 reads back.
  size_t characters = 0;
  for (int k = -1074; k <= 1023; k++) {
    std::string text = text_of(std::ldexp(1.0, k));
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), std::ldexp(1.0, k)) << text;
    characters += text.size();
  }
  EXPECT_EQ(characters, 44973u);
  // Where the reader keeps fewer bits, the short text that it keeps as the
  // same float.
  EXPECT_EQ(text_of(cut_two_bits(nullptr, 1.5e-7), cut_two_bits), "1.5e-07");
  EXPECT_EQ(text_of(cut_two_bits(nullptr, DBL_MAX)), "1.7976931348623151e+308");
  char text[FLOAT_TEXT_SIZE];
  for (double value : {INFINITY, -INFINITY, NAN}) {
    EXPECT_EQ(float_to_text(value, text), 0u);
    EXPECT_STREQ(text, "");
  }
}

TEST(FloatText, ReadsDecimalNumbersOnly) {
  const struct {
    const char *text;
    bool read;
    double value;
  } cases[] = {
      {"0.30000000000000004", true, 0.1 + 0.2}, {"1.7976931348623157e+308", true, DBL_MAX},
      {"-1.5E-07", true, -1.5e-7},              {"12", true, 12.0},
      {"1e400", true, INFINITY},                {"1.", true, 1.0},
      {"", false, 0},                           {"-", false, 0},
      {"1e", false, 0},                         {"1e+", false, 0},
      {" 1", false, 0},                         {"1 ", false, 0},
      {"0x10", false, 0},                       {"inf", false, 0},
      {"nan", false, 0},                        {".", false, 0},
  };
  for (const auto &c : cases) {
    double value = -1;
    EXPECT_EQ(float_from_text(c.text, std::strlen(c.text), &value), c.read) << c.text;
    if (c.read) EXPECT_EQ(value, c.value) << c.text;
  }
  // The length counts, not a terminating NUL.
  double value = 0;
  EXPECT_TRUE(float_from_text("2.5junk", 3, &value));
  EXPECT_EQ(value, 2.5);
  EXPECT_FALSE(float_from_text("2\0" "5", 3, &value));
}

}  // namespace
