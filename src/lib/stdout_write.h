#pragma once
// The platform's side of writing standard output without ever waiting on
// it. Qt-free, one source file per platform.

#include <cstddef>

// A reader of standard output or standard error that goes away must not
// end the program (SIGPIPE); called first thing at start-up.
void ignore_broken_pipes();

// Writes all of `bytes` to standard output, or hands them to a writer that
// will, if that can be done without waiting; else nothing. False when
// nothing was written.
bool write_at_once(const char* bytes, std::size_t size);
