// The system clipboard's text through SDL. Simulation thread.
#include "system/clipboard.h"

#include <SDL.h>

char *clipboard_text(void) {
  char *text = SDL_GetClipboardText();
  return text ? text : SDL_strdup("");
}
