#pragma once
// How much of the calling thread's stack is left below the caller, for code
// whose recursion depth the input decides: it stops with an error of its own
// while the room is there, whatever the thread's stack size and however
// large the build makes its frames.
#include <cstddef>

// The bytes between the caller's frame and the end of its thread's stack;
// SIZE_MAX where the thread's stack cannot be told.
size_t StackRoomLeft();
