/*
 * Swaps the actions of the stop signals for a handler that just notes them, then puts the old ones
 * back and raises what was noted. A signal caught several times is raised once.
 */
#include "platform/posix/stop_signals.h"

namespace korvan::os::posix {

namespace {

// Set by the handler only; a handler can reach nothing else.
volatile std::sig_atomic_t stopSignalsCaught[NSIG] = {};

extern "C" void HoldStopSignal(int signal) {
    stopSignalsCaught[signal] = 1;
}

} // namespace

StopSignalsHeldOff::StopSignalsHeldOff() {
    struct sigaction holding {};
    holding.sa_handler = HoldStopSignal;
    sigfillset(&holding.sa_mask);
    holding.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        // Cleared before the handler goes in, or a signal caught in between would be forgotten.
        stopSignalsCaught[kStopSignals[i]] = 0;
        ::sigaction(kStopSignals[i], &holding, &previous_[i]);
    }
}

StopSignalsHeldOff::~StopSignalsHeldOff() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
    // Waits until the old actions are all back, so that a raise meets the old action and not the
    // holding handler.
    for (const int signal : kStopSignals) {
        if (stopSignalsCaught[signal] != 0) {
            ::raise(signal);
        }
    }
}

} // namespace korvan::os::posix
