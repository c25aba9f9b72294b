/*
 * Gives the engine's interrupt watcher the data-access layer's cancel of long calls.
 */
#include "db/CancelOnInterrupt.h"

#include "dac/DacConnection.h"
#include "engine/Interrupt.h"

void RegisterCancelOnInterrupt() { SetInterruptCanceller(&CancelLongDacCalls); }
