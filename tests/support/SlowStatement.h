#pragma once

// A statement on a cube file that runs for minutes, for the tests that meet its wait window.
#include <QString>

namespace testing_support {

// The facts and seed of the sample cube the statement is slow on (writeSampleCube).
constexpr int slowCubeFacts = 20000;
constexpr int slowCubeSeed = 3;

// Every customer by every category filtered on a value, for each month: minutes of cells on a
// sample cube of slowCubeFacts facts.
inline QString slowStatement()
{
    return QStringLiteral("WITH MEMBER [Measures].[Pairs] AS 'Count(Filter(CrossJoin("
                          "[Customer].[Customer].Members, [Product].[Category].Members), "
                          "[Measures].[Unit Sales] > 0))' SELECT {[Measures].[Pairs]} ON 0, "
                          "[Time].[Month].Members ON 1 FROM [Sales]");
}

} // namespace testing_support
