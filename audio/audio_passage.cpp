// The script side of the tick's audio passage: reads args.audio entries into
// engine requests, hands each started source to its entry as an FFI::CPtr,
// and feeds streams from the entries' callables. Simulation thread, outside
// any script call (a raise in a call made here is caught, logged and cleared).
#include "audio/audio_passage.h"

#include <SDL.h>
#include <mruby/array.h>
#include <mruby/hash.h>
#include <mruby/string.h>

#include <climits>
#include <cstring>

#include "base/bench_timing.h"
#include "base/cptr.h"
#include "base/host_calls.h"
#include "base/script_values.h"
#include "base/symbol_cache.h"

namespace {

struct entry_symbols {
  mrb_state *mrb;
  mrb_sym input, cptr, x, y, z, gain, pitch, looping, paused, call;
};

// Interned at the start of every passage (and for any other interpreter):
// a test's fresh interpreter may reuse an old one's address.
entry_symbols symbols;

void intern_symbols(mrb_state *mrb) {
  symbols = {mrb,
             host_intern(mrb, "input"),
             host_intern(mrb, "cptr"),
             host_intern(mrb, "x"),
             host_intern(mrb, "y"),
             host_intern(mrb, "z"),
             host_intern(mrb, "gain"),
             host_intern(mrb, "pitch"),
             host_intern(mrb, "looping"),
             host_intern(mrb, "paused"),
             host_intern(mrb, "call")};
}

const entry_symbols &syms(mrb_state *mrb) {
  if (symbols.mrb != mrb) intern_symbols(mrb);
  return symbols;
}

// What the passage keeps for each source it started: the one FFI::CPtr it
// handed out (kept alive so it can be cleared when the record is freed) and
// a stream's current callable. The engine holds it as the record's owner.
struct entry_link {
  mrb_state *mrb;
  mrb_value cptr;
  mrb_value callable;
};

// Whoever stops a record, its handle stops pointing at it: a script can keep
// or copy the CPtr, but never reach freed memory through it.
void release_link(audio_source *source) {
  entry_link *link = (entry_link *)source->owner;
  if (!link) return;
  source->owner = NULL;
  cptr_clear(link->mrb, link->cptr);
  if (!mrb_nil_p(link->cptr)) mrb_gc_unregister(link->mrb, link->cptr);
  SDL_free(link);
}

// Entry keys are read without a Hash's default value or default proc.
mrb_value entry_value(mrb_state *mrb, mrb_value entry, mrb_sym key) {
  return mrb_hash_fetch(mrb, entry, mrb_symbol_value(key), mrb_nil_value());
}

bool frozen(mrb_value value) { return MRB_FROZEN_P(mrb_basic_ptr(value)); }

void delete_key(mrb_state *mrb, mrb_value audio, mrb_value key) {
  if (!frozen(audio)) mrb_hash_delete_key(mrb, audio, key);
}

// Numbers as floats; anything else counts as 0.
float *convert_samples(mrb_value array, mrb_int length) {
  float *samples = (float *)SDL_malloc((size_t)(length > 0 ? length : 1) * sizeof(float));
  if (!samples) return NULL;
  const mrb_value *values = RARRAY_PTR(array);
  for (mrb_int i = 0; i < length; i++) samples[i] = script_value_to_f32(values[i], 0.0f);
  return samples;
}

// A request for `input`; false when the input is invalid. Allocations the
// request points at are the caller's to free.
bool fill_request(mrb_state *mrb, mrb_value input, audio_source *request) {
  if (mrb_string_p(input)) {
    mrb_int length = RSTRING_LEN(input);
    // A path with a NUL in it names no file.
    if (memchr(RSTRING_PTR(input), 0, (size_t)length)) return false;
    char *path = (char *)SDL_malloc((size_t)length + 1);
    if (!path) return false;
    SDL_memcpy(path, RSTRING_PTR(input), (size_t)length);
    path[length] = '\0';
    request->kind = AUDIO_SOURCE_FILE;
    request->path = path;
    return true;
  }
  if (!mrb_array_p(input) || RARRAY_LEN(input) < 3) return false;
  mrb_value source = mrb_ary_ref(mrb, input, 2);
  request->channels = script_value_to_i32(mrb_ary_ref(mrb, input, 0), 0);
  request->rate = script_value_to_i32(mrb_ary_ref(mrb, input, 1), 0);
  if (mrb_array_p(source)) {
    mrb_int length = RARRAY_LEN(source);
    if (length > INT_MAX) return false;
    float *samples = convert_samples(source, length);
    if (!samples) return false;
    request->kind = AUDIO_SOURCE_STATIC_PROCEDURAL;
    request->samples = samples;
    request->sample_count = (int)length;
    return true;
  }
  if (mrb_respond_to(mrb, source, syms(mrb).call)) {
    request->kind = AUDIO_SOURCE_DYNAMIC_PROCEDURAL;
    request->callback = script_procedural_audio_callback;
    return true;
  }
  return false;
}

// Starts a source for an entry without `:cptr` and stores its handle there;
// NULL when the entry is invalid or the engine refused it.
audio_source *start_entry(mrb_state *mrb, mrb_value entry) {
  // A frozen entry could not carry its handle, so its source could never be
  // found again.
  if (frozen(entry)) return NULL;
  audio_source request;
  SDL_zero(request);
  if (!fill_request(mrb, entry_value(mrb, entry, syms(mrb).input), &request)) {
    SDL_free((void *)request.path);
    SDL_free((void *)request.samples);
    return NULL;
  }
  entry_link *link = (entry_link *)SDL_malloc(sizeof(entry_link));
  audio_source *record = NULL;
  if (link) {
    *link = {mrb, mrb_nil_value(), mrb_nil_value()};
    request.owner = link;
    request.userdata = link;
    read_audio_source_hash(mrb, entry, &request);
    record = audio_play_source(&request);
  }
  // The engine copied what it keeps.
  SDL_free((void *)request.path);
  SDL_free((void *)request.samples);
  if (!record) {
    SDL_free(link);
    return NULL;
  }
  mrb_value cptr = cptr_new(mrb, record);
  host_log_pending_exception(mrb);  // a script's FFI::CPtr#initialize may raise
  // A stream's first blocks came from script code, which may have frozen
  // the entry meanwhile.
  if (mrb_nil_p(cptr) || frozen(entry)) {
    audio_stop_source(record);
    return NULL;
  }
  link->cptr = cptr;
  mrb_gc_register(mrb, cptr);
  mrb_hash_set(mrb, entry, mrb_symbol_value(syms(mrb).cptr), cptr);
  return record;
}

// The record behind an entry's `:cptr`: only the handle this passage made,
// for a source still playing and not yet claimed by an earlier entry of this
// passage. Anything else (a stopped source's handle, a copy in a second
// entry, another kind of CPtr, a script's own CPtr.new) is NULL.
audio_source *owned_record(mrb_state *mrb, mrb_value cptr) {
  void *pointer = cptr_get(mrb, cptr);
  if (!audio_source_is_playing(pointer)) return NULL;
  audio_source *record = (audio_source *)pointer;
  entry_link *link = (entry_link *)record->owner;
  if (!link || !mrb_obj_eq(mrb, link->cptr, cptr)) return NULL;
  return record;
}

// One entry of the passage; a record that goes on playing moves to `kept`.
void pass_entry(mrb_state *mrb, mrb_value audio, mrb_value key, audio_source **kept) {
  mrb_value entry = mrb_hash_fetch(mrb, audio, key, mrb_nil_value());
  // A stream's callable may drop the entry from the Hash and collect
  // garbage before the passage is done with it.
  mrb_gc_protect(mrb, entry);
  if (!mrb_hash_p(entry)) {
    delete_key(mrb, audio, key);
    return;
  }
  mrb_value cptr = entry_value(mrb, entry, syms(mrb).cptr);
  audio_source *record = NULL;
  if (!mrb_nil_p(cptr)) {
    record = owned_record(mrb, cptr);
    if (record) {
      read_audio_source_hash(mrb, entry, record);
      audio_update_source(record);
    }
  } else {
    record = start_entry(mrb, entry);
  }
  if (!record || record->finished) {
    delete_key(mrb, audio, key);
    return;
  }
  audio_keep_source(record, kept);
}

}  // namespace

void read_audio_source_hash(mrb_state *mrb, mrb_value entry, audio_source *record) {
  const entry_symbols &s = syms(mrb);
  record->x = script_value_to_f32(entry_value(mrb, entry, s.x), 0.0f);
  record->y = script_value_to_f32(entry_value(mrb, entry, s.y), 0.0f);
  record->z = script_value_to_f32(entry_value(mrb, entry, s.z), 0.0f);
  record->gain = script_value_to_f32(entry_value(mrb, entry, s.gain), 1.0f);
  record->pitch = script_value_to_f32(entry_value(mrb, entry, s.pitch), 1.0f);
  record->looping = mrb_test(entry_value(mrb, entry, s.looping)) ? 1 : 0;
  record->paused = mrb_test(entry_value(mrb, entry, s.paused)) ? 1 : 0;
  if (record->kind != AUDIO_SOURCE_DYNAMIC_PROCEDURAL || !record->owner) return;
  entry_link *link = (entry_link *)record->owner;
  mrb_value input = entry_value(mrb, entry, s.input);
  link->callable = mrb_array_p(input) && RARRAY_LEN(input) >= 3 ? mrb_ary_ref(mrb, input, 2) : mrb_nil_value();
  // The entry may drop it while it runs; it must live through this passage.
  mrb_gc_protect(mrb, link->callable);
}

float *script_procedural_audio_callback(void *userdata, int *count) {
  entry_link *link = (entry_link *)userdata;
  if (!link) return NULL;
  mrb_state *mrb = link->mrb;
  if (!mrb_respond_to(mrb, link->callable, syms(mrb).call)) return NULL;
  int arena = mrb_gc_arena_save(mrb);
  mrb_value block = host_call(mrb, link->callable, "call", NULL, 0);
  float *samples = NULL;
  if (mrb_array_p(block)) {
    mrb_int length = RARRAY_LEN(block);
    if (length > INT_MAX / (mrb_int)sizeof(float)) length = INT_MAX / (mrb_int)sizeof(float);
    *count = (int)length;
    samples = convert_samples(block, length);
  }
  mrb_gc_arena_restore(mrb, arena);
  return samples;
}

static void pass_entries(mrb_state *mrb, mrb_value runtime) {
  intern_symbols(mrb);
  int arena = mrb_gc_arena_save(mrb);
  mrb_value audio = host_call(mrb, runtime, "audio", NULL, 0);
  // Anything but a Hash (the framework replaces it on the next completed
  // step) leaves every source as it is: nothing is lost to a passing error.
  if (!mrb_hash_p(audio)) {
    mrb_gc_arena_restore(mrb, arena);
    return;
  }
  mrb_gc_protect(mrb, audio);  // a callable may replace args.audio meanwhile
  mrb_value keys = mrb_hash_keys(mrb, audio);
  audio_source *kept = NULL;
  for (mrb_int i = 0; i < RARRAY_LEN(keys); i++) {
    int entry_arena = mrb_gc_arena_save(mrb);
    pass_entry(mrb, audio, RARRAY_PTR(keys)[i], &kept);
    mrb_gc_arena_restore(mrb, entry_arena);
  }
  audio_replace_playing_sources(kept);
  mrb_gc_arena_restore(mrb, arena);
}

void audio_passage(mrb_state *mrb, mrb_value runtime) {
  uint64_t start = bench_enabled ? bench_clock() : 0;
  audio_set_source_release_hook(release_link);
  pass_entries(mrb, runtime);
  if (bench_enabled) bench_note_audio(bench_ms_since(start));
}
