// FFI::Misc#exit_code=: the code the process ends with after a normal
// shutdown (a failed test run ends non-zero). Simulation thread writes it,
// the main thread reads it after the simulation thread has ended.
#pragma once
int requested_exit_code(void);
