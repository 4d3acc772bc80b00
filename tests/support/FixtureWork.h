#pragma once
// Marks what a test does itself to make or check its fixtures (writing a file in place, reading
// it back), for the trace that guards the files layer (tests/layers/TraceCheck.cpp): that is not
// the program's own file access. The marks are two access() calls of names that do not exist.
#include <unistd.h>

namespace testing_support {

class FixtureWork
{
public:
    FixtureWork() { ::access("/.pelmora-fixture-begin", F_OK); }
    ~FixtureWork() { ::access("/.pelmora-fixture-end", F_OK); }
    FixtureWork(const FixtureWork &) = delete;
    FixtureWork &operator=(const FixtureWork &) = delete;
};

} // namespace testing_support
