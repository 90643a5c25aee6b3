// The audio engine on the OpenAL interface. Opened and closed on the main
// thread; the library mixes on its own thread.
#pragma once

// 1 when a playback device and context were opened, else 0.
int audio_init(void);
void audio_quit(void);
