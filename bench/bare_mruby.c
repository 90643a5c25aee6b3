/* A bare interpreter for bench/logic.sh and bench/sorting.sh: this build's
   interpreter running one Ruby file, the rest of the command line as ARGV,
   as the interpreter's own `mruby` tool does (which our interpreter build
   leaves out). */
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/compile.h>
#include <mruby/string.h>
#include <stdio.h>
#include <stdlib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char **argv)
{
  if (argc < 2) {
    fprintf(stderr, "usage: %s FILE [ARG...]\n", argv[0]);
    return 2;
  }
  /* The allocator settings the game executable starts with
     (host/memory_settings.cpp), so large blocks cost here what they cost
     in a game. */
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
  FILE *file = fopen(argv[1], "r");
  if (!file) {
    perror(argv[1]);
    return 1;
  }
  mrb_state *mrb = mrb_open();
  if (!mrb) {
    fclose(file);
    fputs("cannot start the interpreter\n", stderr);
    return 1;
  }
  mrb_value args = mrb_ary_new(mrb);
  for (int i = 2; i < argc; i++) mrb_ary_push(mrb, args, mrb_str_new_cstr(mrb, argv[i]));
  mrb_define_global_const(mrb, "ARGV", args);
  mrbc_context *context = mrbc_context_new(mrb);
  mrbc_filename(mrb, context, argv[1]);
  mrb_load_file_cxt(mrb, file, context);
  fclose(file);
  int status = 0;
  if (mrb->exc) {
    mrb_print_error(mrb);
    status = 1;
  }
  mrbc_context_free(mrb, context);
  mrb_close(mrb);
  return status;
}
