#pragma once

// Marks on the way from exec to the first page, for timing the start-up: with
// VELTRANA_START_TRACE=1 each mark is written to stderr as "start-mark <monotonic ms> <name>",
// on the clock CLOCK_MONOTONIC, so that a program which started the browser can set them
// against its own clock. Without the variable a mark costs one test of a flag.

namespace platform {

void StartMark(const char* name);

} // namespace platform
