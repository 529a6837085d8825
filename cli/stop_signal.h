// SIGINT and SIGTERM (what a cluster scheduler sends at a job's time limit):
// the temporary files of unfinished outputs are removed. A long task (a
// sweep) asks to be told instead, so that it can stop between rows and say
// how far it came.
#pragma once

void install_stop_handlers();

// While set, a signal is only recorded for the task to see.
void set_stop_cooperative(bool cooperative);
// 0, or the signal that asked to stop.
int stop_signal_received();

// The temporary files to remove on a signal (at most 8 at a time).
void register_temporary_file(const char* path);
void unregister_temporary_file(const char* path);

// Holds SIGINT and SIGTERM back while it lives, so that a temporary file is
// never on disk without the handler knowing of it (between mkstemp and its
// registering, or its unregistering and rename); a signal that came is
// handled when it ends.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    unsigned char saved_[256];  // the signal mask before (a sigset_t)
};
