#pragma once

#include <csignal>
#include <iterator>

namespace korvan::os::posix {

// The signals that ask a program to stop (SIGTERM, SIGINT, SIGHUP, SIGQUIT),
// held off while an object lives and acted on as they would have been when it
// goes: an old file written over in place is a mix of new lines and old ones
// until the write ends.
class StopSignalsHeldOff final {
public:
    StopSignalsHeldOff();
    ~StopSignalsHeldOff();
    StopSignalsHeldOff(const StopSignalsHeldOff&) = delete;
    StopSignalsHeldOff& operator=(const StopSignalsHeldOff&) = delete;

private:
    static constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    struct sigaction previous_[std::size(kStopSignals)]{};
};

} // namespace korvan::os::posix
