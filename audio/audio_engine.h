// The audio engine on the OpenAL interface. Opened and closed on the main
// thread; the library mixes on its own thread.
#pragma once
#include <AL/alc.h>

// The most sources one context can hold (the library's default is 256).
constexpr int AUDIO_MAX_SOURCES = 1024;

// True when the default playback device and its context were opened.
bool audio_init(void);

// Opens the engine on a device the caller opened (a loopback device in
// tests). `format_attributes` (may be NULL) is a zero-ended attribute list
// added to the context's. On failure the device is closed and false returned.
bool audio_init_device(ALCdevice *device, const ALCint *format_attributes);

// Stops every source, empties the cache and closes the device.
void audio_quit(void);
