/*
 * Handles SIGINT and SIGTERM for the command line. By default the handler unlinks every registered
 * temporary path and exits with 128 plus the signal number. In cooperative mode it only records
 * the signal; leaving that mode with a signal recorded does the removal and the exit at that
 * point. Paths sit in a fixed table of slots that the register and unregister calls fill and clear
 * and the handler reads; StopSignalsHeld blocks both signals so callers can keep the handler out
 * while a slot changes.
 */
#include "cli/stop_signal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int SLOTS = 8;
constexpr int PATH_CAPACITY = 4096;

char temporary_paths[SLOTS][PATH_CAPACITY];
volatile sig_atomic_t slot_used[SLOTS];
volatile sig_atomic_t cooperative = 0;
volatile sig_atomic_t received = 0;

void remove_temporaries()
{
    for (int n = 0; n < SLOTS; ++n) {
        if (slot_used[n]) {
            unlink(temporary_paths[n]);
        }
    }
}

extern "C" void on_stop_signal(int signal_number)
{
    received = signal_number;
    if (!cooperative) {
        remove_temporaries();
        _exit(128 + signal_number);
    }
}

}  // namespace

void install_stop_handlers()
{
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void set_stop_cooperative(bool on)
{
    cooperative = on ? 1 : 0;
    if (!on && received != 0) {
        remove_temporaries();
        _exit(128 + received);
    }
}

int stop_signal_received()
{
    return received;
}

void register_temporary_file(const char* path)
{
    for (int n = 0; n < SLOTS; ++n) {
        // A path of PATH_CAPACITY characters or more, or a call when all eight slots are taken,
        // leaves the path unregistered and reports nothing.
        if (!slot_used[n] && std::strlen(path) < PATH_CAPACITY) {
            std::strcpy(temporary_paths[n], path);
            slot_used[n] = 1;
            return;
        }
    }
}

void unregister_temporary_file(const char* path)
{
    for (int n = 0; n < SLOTS; ++n) {
        if (slot_used[n] && std::strcmp(temporary_paths[n], path) == 0) {
            slot_used[n] = 0;
            return;
        }
    }
}

StopSignalsHeld::StopSignalsHeld()
{
    static_assert(sizeof(sigset_t) <= sizeof saved_, "a signal mask fits");
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_));
}

StopSignalsHeld::~StopSignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr);
}
