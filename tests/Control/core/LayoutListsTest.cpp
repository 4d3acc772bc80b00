#include "Control/core/LayoutLists.h"

#include <gtest/gtest.h>

using namespace pelmora;

namespace {

// Measures and Product on the columns (Product first), Time on the rows with element type 3,
// Store on the slicer.
LayoutState fourDimensions()
{
    LayoutState layout;
    layout.NumDims = 4;
    const struct
    {
        const char *name;
        int lugar, orden, jerarquia;
    } records[] = {
        {"Measures", Columns, 1, 0},
        {"Time", Rows, 0, 3},
        {"Product", Columns, 0, 0},
        {"Store", Slicer, 0, 7},
    };
    for (int i = 0; i < 4; ++i) {
        OrderDim &d = orderDimAt(layout, i);
        d.nombre = QString::fromLatin1(records[i].name);
        d.lugar = records[i].lugar;
        d.orden = records[i].orden;
        d.jerarquia = records[i].jerarquia;
        d.padreLlave = QStringList{QStringLiteral("[%1].[m]").arg(d.nombre)};
    }
    return layout;
}

// Each record as "lugar/orden/jerarquia".
QStringList places(const LayoutState &layout)
{
    QStringList out;
    for (int i = 0; i < layout.NumDims; ++i) {
        const OrderDim &d = orderDimAt(layout, i);
        out << QStringLiteral("%1/%2/%3").arg(d.lugar).arg(d.orden).arg(d.jerarquia);
    }
    return out;
}

const QStringList names{"Measures", "Time", "Product", "Store"};

// The top member of a record's dimension, as the cube gives it, and its levels: Year and
// Quarter for Time.
DimensionLookup lookupOf(const LayoutState &layout)
{
    return {[&layout](int i) -> std::pair<QString, QString> {
                const QString name = orderDimAt(layout, i).nombre;
                return {QStringLiteral("[%1].[All]").arg(name), QStringLiteral("All ") + name};
            },
            [](int, const QString &key) {
                return key == "[Time].[Year]" || key == "[Time].[Quarter]";
            }};
}

} // namespace

TEST(LayoutLists, ListEachPlaceInPositionOrder)
{
    const AxisLists lists = axisListsOf(fourDimensions(), names);
    EXPECT_EQ(lists[Slicer], QStringList({"Store"}));
    EXPECT_EQ(lists[Columns], QStringList({"Product", "Measures"}));
    EXPECT_EQ(lists[Rows], QStringList({"Time"}));

    // The names are the cube's, by record index.
    const AxisLists cube = axisListsOf(fourDimensions(), {"M", "T", "P", "S"});
    EXPECT_EQ(cube[Columns], QStringList({"P", "M"}));
}

TEST(LayoutLists, WritingTheListsBack)
{
    const struct
    {
        const char *name;
        AxisLists lists;
        QStringList expected;
    } cases[] = {
        // Confirmed unchanged: nothing changes, element types and positions included.
        {"unchanged",
         {{{"Store"}, {"Product", "Measures"}, {"Time"}}},
         {"1/1/0", "2/0/3", "1/0/0", "0/0/7"}},
        // To the header: type 7; the axis it left closes up.
        {"columns to header",
         {{{"Store", "Product"}, {"Measures"}, {"Time"}}},
         {"1/0/0", "2/0/3", "0/1/7", "0/0/7"}},
        // Off the header: type 0.
        {"header to rows",
         {{{}, {"Product", "Measures"}, {"Time", "Store"}}},
         {"1/1/0", "2/0/3", "1/0/0", "2/1/0"}},
        // From one axis to the other: the element type stays.
        {"rows to columns",
         {{{"Store"}, {"Product", "Measures", "Time"}, {}}},
         {"1/1/0", "1/2/3", "1/0/0", "0/0/7"}},
        // A name of no record is skipped; the others take their list positions.
        {"unknown name",
         {{{"Store"}, {"Nothing", "Measures", "Product"}, {"Time"}}},
         {"1/1/0", "2/0/3", "1/2/0", "0/0/7"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutState layout = fourDimensions();
        applyAxisLists(layout, c.lists, lookupOf(layout));
        EXPECT_EQ(places(layout), c.expected);
        // Member lists stay.
        EXPECT_EQ(orderDimAt(layout, 2).padreLlave, QStringList({"[Product].[m]"}));
    }
}

// A dimension moved to the header holds one member there, whatever its element type listed:
// its start member, or its dimension's top member when it listed levels or nothing.
TEST(LayoutLists, ADimensionMovedToTheHeaderHoldsOneMember)
{
    const struct
    {
        const char *name;
        int jerarquia;
        QStringList llave, texto;
        QStringList expectedLlave, expectedTexto;
    } cases[] = {
        {"level's nodes",
         6,
         {"[Time].[Year]", "[Time].[Quarter]"},
         {"Year", "Quarter"},
         {"[Time].[All]"},
         {"All Time"}},
        {"field's list", 1, {"[Time].[1997]", "[Time].[1998]"}, {"1997", "1998"},
         {"[Time].[1997]"}, {"1997"}},
        {"n levels", 0, {"[Time].[1997]"}, {"1997"}, {"[Time].[1997]"}, {"1997"}},
        // A level left by an older layout dialog or a view file, whatever the element type.
        {"a level with n levels", 0, {"[Time].[Quarter]"}, {"Quarter"}, {"[Time].[All]"},
         {"All Time"}},
        {"a level first in a field's list", 1, {"[Time].[Year]", "[Time].[1997]"},
         {"Year", "1997"}, {"[Time].[All]"}, {"All Time"}},
        {"no member", 0, {}, {}, {"[Time].[All]"}, {"All Time"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutState layout = fourDimensions();
        OrderDim &time = orderDimAt(layout, 1);
        time.jerarquia = c.jerarquia;
        time.padreLlave = c.llave;
        time.padreTexto = c.texto;
        applyAxisLists(layout, {{{"Store", "Time"}, {"Product", "Measures"}, {}}},
                       lookupOf(layout));
        EXPECT_EQ(places(layout), QStringList({"1/1/0", "0/1/7", "1/0/0", "0/0/7"}));
        EXPECT_EQ(time.padreLlave, c.expectedLlave);
        EXPECT_EQ(time.padreTexto, c.expectedTexto);
        // The dimension already on the header keeps its member.
        EXPECT_EQ(orderDimAt(layout, 3).padreLlave, QStringList({"[Store].[m]"}));
    }
}
