// The system clipboard's text. Simulation thread (SDL allows it from any
// thread once video is initialised).
#pragma once

// The clipboard's text, "" when there is none; never NULL. The caller frees
// it with SDL_free.
char *clipboard_text(void);
