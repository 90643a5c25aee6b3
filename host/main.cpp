// Process entry: start-up, then the main loop, which never returns.
#include "host/main_loop.h"
#include "host/startup.h"

int main(int argc, char **argv) {
  SDL_SetMainReady();
  lumen_boot(argc, argv);
  lumen_run();
}
