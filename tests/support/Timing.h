#pragma once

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

} // namespace testing_support
