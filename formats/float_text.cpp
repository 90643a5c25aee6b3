// Floats as text that reads back exactly (see float_text.h). Any thread.
#include "formats/float_text.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// At a power of two the float below is nearer than the one above (its gap
// is half as wide), so the nearest text of a precision can name another
// float while the one a unit above it reads back: 2**-24 is
// "5.960464477539063e-08", as the interpreter's Float#to_s writes it.
// Writes that text of `precision` digits into `digits` and answers whether
// it reads back as `value` (elsewhere the nearest text is the only one).
bool text_one_up_reads_back(double value, int precision, char *digits, size_t size) {
  int exponent = 0;
  if (std::frexp(std::fabs(value), &exponent) != 0.5) return false;
  char text[FLOAT_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
  char *e = std::strchr(text, 'e');
  char *first = text + (text[0] == '-');
  int power = std::atoi(e + 1);
  for (char *q = e - 1;; q--) {
    if (*q == '.') continue;
    if (*q < '9') {
      (*q)++;
      break;
    }
    *q = '0';
    if (q == first) {
      *q = '1';
      power++;
      break;
    }
  }
  // %g's form: the mantissa's trailing zeros dropped.
  char *end = e;
  while (end[-1] == '0') end--;
  if (end[-1] == '.') end--;
  *end = '\0';
  int written = std::snprintf(digits, size, "%se%+03d", text, power);
  return written > 0 && static_cast<size_t>(written) < size && std::strtod(digits, nullptr) == value;
}

}  // namespace

size_t float_to_text(double value, char out[FLOAT_TEXT_SIZE], float_kept_fn kept, void *context) {
  out[0] = '\0';
  if (!std::isfinite(value)) return 0;
  // 17 significant digits always identify a double. For a normal number
  // kept whole, when any text of 15 digits or fewer reads back, %.15g is
  // that text (its trailing zeros dropped). A subnormal number holds fewer
  // digits, and a reader that keeps fewer bits takes shorter texts as the
  // same float: there every precision is tried.
  const double next_to_one = 1.0 + DBL_EPSILON;
  bool whole = !kept || kept(context, next_to_one) == next_to_one;
  int precision = whole && std::fabs(value) >= DBL_MIN ? 15 : 1;
  char digits[FLOAT_TEXT_SIZE];
  for (; precision < 17; precision++) {
    std::snprintf(digits, sizeof digits, "%.*g", precision, value);
    double read = std::strtod(digits, nullptr);
    if ((kept ? kept(context, read) : read) == value) break;
    if (whole && text_one_up_reads_back(value, precision, digits, sizeof digits)) break;
  }
  if (precision == 17) std::snprintf(digits, sizeof digits, "%.17g", value);
  // %g keeps a whole number of 16 or 17 digits fixed; Ruby's Float#inspect
  // (and so the interpreter's) writes it with an exponent, as it does any
  // number of 17 digits or more before the point: "9.007199254740992e+15".
  if (!std::strchr(digits, 'e')) {
    const char *point = std::strchr(digits, '.');
    size_t whole = point ? static_cast<size_t>(point - digits) : std::strlen(digits);
    if (value < 0) whole--;
    if (whole >= 17 || (whole == 16 && !point)) {
      std::snprintf(digits, sizeof digits, "%.*e", precision - 1, value);
      // the mantissa's trailing zeros go, as %g drops them
      char *exponent = std::strchr(digits, 'e');
      char *end = exponent;
      while (end[-1] == '0') end--;
      if (end[-1] == '.') end--;
      std::memmove(end, exponent, std::strlen(exponent) + 1);
    }
  }
  // %g leaves out a fraction the literal form has: "1e+20" is "1.0e+20",
  // "100" is "100.0".
  const char *exponent = std::strchr(digits, 'e');
  size_t mantissa = exponent ? static_cast<size_t>(exponent - digits) : std::strlen(digits);
  bool has_point = std::memchr(digits, '.', mantissa) != nullptr;
  int written = std::snprintf(out, FLOAT_TEXT_SIZE, "%.*s%s%s", static_cast<int>(mantissa), digits,
                              has_point ? "" : ".0", exponent ? exponent : "");
  return written > 0 ? static_cast<size_t>(written) : 0;
}

bool float_from_text(const char *text, size_t length, double *value) {
  // Digits only, so strtod's other forms (blanks, hexadecimal, "inf",
  // "nan") never count.
  if (!text || length == 0) return false;
  size_t at = 0;
  if (text[at] == '-' || text[at] == '+') at++;
  size_t digits = 0;
  while (at < length && text[at] >= '0' && text[at] <= '9') at++, digits++;
  if (at < length && text[at] == '.') {
    at++;
    while (at < length && text[at] >= '0' && text[at] <= '9') at++, digits++;
  }
  if (digits == 0) return false;
  if (at < length && (text[at] == 'e' || text[at] == 'E')) {
    at++;
    if (at < length && (text[at] == '-' || text[at] == '+')) at++;
    size_t exponent_digits = 0;
    while (at < length && text[at] >= '0' && text[at] <= '9') at++, exponent_digits++;
    if (exponent_digits == 0) return false;
  }
  if (at != length) return false;
  // strtod needs the terminating NUL the caller's text may lack.
  char *copy = static_cast<char *>(std::malloc(length + 1));
  if (!copy) return false;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  *value = std::strtod(copy, nullptr);
  std::free(copy);
  return true;
}
