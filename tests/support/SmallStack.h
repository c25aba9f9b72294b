#pragma once
// Runs a piece of a test on a thread whose stack is of a fixed size, so that
// a test of deep recursion holds whatever stack the machine gives the main
// thread: code that recursed as deep as its input would overflow it here.
#include <cstddef>
#include <functional>

// Runs work on a thread of its own with a stack of the given bytes and
// waits for it; an exception of the work is raised again on the caller's
// thread.
void RunOnStackOf(size_t bytes, const std::function<void()>& work);
