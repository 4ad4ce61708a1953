#pragma once
// The program's stop request: SIGTERM, SIGINT or the exit menu asked the program to end. Waits
// that could outlast the stop (a provider call, a sound, a dialog) look at it and end early, so
// that the exit runs within seconds in every state.

// Marks the stop as requested. Safe to call from a signal handler.
void RequestStop() noexcept;
bool StopRequested() noexcept;
// Withdraws the request (tests only: the program never takes a stop back).
void WithdrawStopRequest() noexcept;
