// lifetime.h -- the edges of the process's life: closed standard streams and the ending signals.
#pragma once

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that no library's
// message can land in a connection that took its number. Call first thing in main.
void OpenClosedStandardStreams();

// SIGTERM, SIGINT, SIGHUP and SIGQUIT become close requests (read with TakeEndSignal);
// a signal the process was started with ignored (nohup) stays ignored.
void CatchEndSignals();

// A write to a connection whose other end is gone (a server that died a moment ago) fails with
// an error its library reports, Xlib as a lost display, instead of ending the process by SIGPIPE.
void ReportBrokenPipesAsErrors();

// True once for each time one of the ending signals came.
bool TakeEndSignal();

// While on, an ending signal ends the process at once with 0, as Cancel would (nothing is shown
// then that needs putting back). Returns whether one came before and was not taken yet.
bool EndAtOnceOnSignal(bool on);
