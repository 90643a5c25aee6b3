// One iteration of the main thread: hand over window events, execute queued
// frames, present, measure the render frame rate.
#pragma once

struct render_context;

void run_render_frame(render_context *rc);
