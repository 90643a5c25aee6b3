// The tick's audio passage: brings the playing sources in line with the
// script's args.audio Hash. Simulation thread, called by the tick outside
// any script call.
#pragma once
#include <mruby.h>

#include "audio/audio_source.h"

// Asks `runtime` for its `audio` Hash, starts, updates and stops sources to
// match it, writes `:cptr` into new entries and deletes the entries that are
// invalid or whose source has ended.
void audio_passage(mrb_state *mrb, mrb_value runtime);

// Fills the record's parameters (and a stream's callable) from an entry.
void read_audio_source_hash(mrb_state *mrb, mrb_value entry, audio_source *record);

// The stream callback: calls the entry's callable and converts its Array.
float *script_procedural_audio_callback(void *userdata, int *count);
