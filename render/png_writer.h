// A PNG file written row by row: each RGBA row is filtered against the one
// before and deflated as it arrives, so a large image never exists whole in
// memory (only two rows and the compressed file do). Any thread; one writer
// belongs to one caller.
#pragma once
#include <cstddef>
#include <cstdint>

struct png_writer;

// A writer for a width x height RGBA image (8 bits a channel); NULL for an
// empty image, one whose rows cannot be allocated, or zlib failing.
png_writer *png_writer_open(int width, int height);

// Adds the next row from the top: width * 4 bytes. False once anything
// failed or every row is in; the writer must still be finished or discarded.
bool png_writer_add_row(png_writer *writer, const uint8_t *rgba_row);

// The complete file, malloc'd (free with free), after every row was added;
// NULL otherwise. The writer is released either way.
uint8_t *png_writer_finish(png_writer *writer, size_t *length_out);

// Releases a writer without making a file.
void png_writer_discard(png_writer *writer);
