#pragma once

#include <ctime>

namespace testing_support {

// Time bounds of speed tests are written for optimised builds; instrumented (sanitizer) debug
// builds run many times slower, so their bounds are scaled by this factor.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr long long timingScale = 20;
#else
inline constexpr long long timingScale = 1;
#endif

// The bound of a wait in a shown test for what a window does next (shows, takes the keyboard,
// closes): such a wait ends as soon as the state holds, and a loaded machine may take many
// seconds to get there.
inline constexpr int shownWaitMs = 60000;

// The bound of a step that must not wait (on a pipe, a device, a read past a file's bound): such
// a wait lasts for ever or for many seconds, while a loaded machine may take a second or two to
// do the step itself.
inline constexpr long long noWaitMs = 10000;

// Milliseconds of processor time the calling thread has used. A speed test of work done on one
// thread measures with it rather than the wall clock: other processes on a loaded machine take
// the processor from the test without adding to its thread's time.
inline long long threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace testing_support
