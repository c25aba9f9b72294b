#pragma once
// Lets the window process its pending events (the Stop button) during a
// load. The window layer hands the engine such a callback; the command line
// passes none.
#include <functional>

using TProcessMessagesProc = std::function<void()>;
