// Floats as decimal text that reads back as the very same double: the
// fewest significant digits that do (17 at most), chosen and checked with
// the C library. Saved state writes and reads its floats through these.
// Any thread.
#pragma once
#include <cstddef>

// Enough for "-1.2345678901234567e-308" and its terminating NUL.
constexpr size_t FLOAT_TEXT_SIZE = 32;

// What a reader keeps of a double it read: an interpreter may keep fewer
// bits. NULL: the double itself.
typedef double (*float_kept_fn)(void *context, double read);

// Writes a finite value in the interpreter's literal form, as Float#inspect
// writes it ("0.1", "100.0", "-0.0", "1.0e+20", "1.5e-07",
// "9.007199254740992e+15") into out: the fewest digits whose double,
// as kept, is value. Returns the length, or 0 for infinities and NaN (out
// then holds "").
size_t float_to_text(double value, char out[FLOAT_TEXT_SIZE], float_kept_fn kept = nullptr,
                     void *context = nullptr);

// Reads a whole decimal number (digits, optional fraction and exponent, as
// strtod reads them in the C locale); false when text holds anything else.
// Out-of-range values read as strtod gives them (infinity, or zero).
bool float_from_text(const char *text, size_t length, double *value);
