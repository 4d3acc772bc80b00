// Names that hold "]" (the cube's, a dimension's, a level's, members'): every statement the
// control writes for them brackets each name with the "]" doubled, so that browsing them works
// as for any other name and no name ends its bracket early.
#include "Control/core/MdxGen.h"
#include "Control/core/PelmoraC02.h"
#include "platform/olap/UniqueName.h"
#include "tests/Control/core/GestureTestSupport.h"
#include "tests/platform/olap/CubeFixtures.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

using controltest::gridRows;
using gesturetest::clickCell;
using platform::olap::mdxUniqueName;

TEST(BracketNames, AUniqueNameGoesIntoAStatementOnlyAsAWellFormedName)
{
    const struct
    {
        QString given;
        QString written;
    } cases[] = {
        {"[Product].[Fo]]od]", "[Product].[Fo]]od]"},
        {"[Time].&[2024]", "[Time].&[2024]"},
        {"Measures.Sales", "Measures.Sales"},
        // A bracket ended early, text after a closed name, an unclosed one, nothing.
        {"[Product].[Fo]od]", "[[Product]].[Fo]]od]]]"},
        {"[Sales]) ON 0 FROM [x", "[[Sales]]) ON 0 FROM [x]"},
        {"[Product", "[[Product]"},
        {"", "[]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mdxUniqueName(c.given), c.written) << c.given.toStdString();
}

TEST(BracketNames, ACubeAndMembersWithBracketsAreBrowsed)
{
    QTemporaryDir dir;
    const QString cube = testing_support::buildFixtureCube(dir.path(), QStringLiteral("brackets"));
    testing_support::ScriptedMsgBox boxes;
    PelmoraC02 control;
    control.resize(900, 900);
    control.openParams.OpenFile = cube;
    control.show();
    QCoreApplication::sendPostedEvents(&control, QEvent::MetaCall); // its start-up
    ASSERT_TRUE(control.connState.connected) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_TRUE(control.queryState.currentMDX.contains(" FROM [Sa]]les [x]]]\r\n"))
        << control.queryState.currentMDX.toStdString();
    const QStringList first = gridRows(*control.grdResults);
    EXPECT_TRUE(first.join('\n').contains("Fo]od")) << first.join('\n').toStdString();

    // Down on "Fo]od" to its products, one of which holds "]]".
    int row = first.indexOf(QRegularExpression("^Fo\\]od\\|.*"));
    ASSERT_GE(row, 0) << first.join('\n').toStdString();
    ASSERT_TRUE(clickCell(*control.grdResults, row, 0));
    EXPECT_EQ(boxes.texts(), QStringList());
    const QString rows = gridRows(*control.grdResults).join('\n');
    EXPECT_TRUE(rows.contains("Pe]ar|6")) << rows.toStdString();
    EXPECT_TRUE(control.queryState.currentMDX.contains("Descendants([Pro]]duct].[Fo]]od], [Pro]]duct].[Name]"))
        << control.queryState.currentMDX.toStdString();
}
