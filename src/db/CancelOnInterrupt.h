#pragma once
// A run asked to end by a signal cancels the database statements that keep
// it waiting (another session's lock): the engine's interrupt watcher is
// given the data-access layer's cancel.
void RegisterCancelOnInterrupt();
