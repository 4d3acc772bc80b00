// The statement text built from the layout records, over the sales fixture cube (dimensions in
// cube order: Measures, Time without an All member, Product, Store).
#include "Control/core/MdxGen.h"
#include "Control/core/PelmoraC02.h"
#include "platform/olap/Catalog.h"
#include "platform/olap/Cellset.h"
#include "tests/platform/olap/CubeFixtures.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace pelmora;
using testing_support::ScriptedMsgBox;

namespace {

// One layout record; the fields a statement reads.
struct Rec
{
    // Defaults make a slicer record of element type 7 with a count of one level, tipo 3, vacio
    // true (no NON EMPTY in the expected texts), and no ranking or order.
    QString nombre{};
    int lugar = Slicer;
    int orden = 0;
    QStringList llave{};
    int jerarquia = 7;
    int salto = 1;
    int tipo = 3;
    bool vacio = true;
    int opcionTipo = 0;
    QString opcionCampo{};
    int opcionValor = 0;
    int opcionTipoReg = 0;
    int ordenTipo = 0;
    QStringList ordenCampos{};
};

// Captions are copied from the keys, so padreTexto equals padreLlave; the record order of the
// vector is the layout's record order.
LayoutState layoutOf(const std::vector<Rec> &records)
{
    LayoutState layout;
    layout.NumDims = int(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Rec &r = records[i];
        OrderDim &d = layout.orderDim[i];
        d.nombre = r.nombre;
        d.lugar = r.lugar;
        d.orden = r.orden;
        d.padreLlave = r.llave;
        d.padreTexto = r.llave;
        d.jerarquia = r.jerarquia;
        d.jerarquiaSalto = r.salto;
        d.tipo = r.tipo;
        d.vacio = r.vacio;
        d.opcionTipo = r.opcionTipo;
        d.opcionCampo = r.opcionCampo;
        d.opcionValor = r.opcionValor;
        d.opcionTipoReg = r.opcionTipoReg;
        d.ordenTipo = r.ordenTipo;
        d.ordenCampos = r.ordenCampos;
    }
    return layout;
}

// The four dimensions of the cube, each on the slicer at its start member.
Rec measures(int lugar = Slicer, int orden = 0)
{
    // The measures get tipo 2 and Time tipo 1; Product and Store keep the default 3.
    return {.nombre = "Measures",
            .lugar = lugar,
            .orden = orden,
            .llave = {"[Measures].[Sales]"},
            .tipo = 2};
}
Rec time(int lugar = Slicer, int orden = 0, const QString &start = "[Time].[1997]")
{
    // Time starts at a year member by default, as the expected sets start at [Time].[1997].
    return {.nombre = "Time", .lugar = lugar, .orden = orden, .llave = {start}, .tipo = 1};
}
Rec product(int lugar = Slicer, int orden = 0, const QString &start = "[Product].[All Products]")
{
    return {.nombre = "Product", .lugar = lugar, .orden = orden, .llave = {start}};
}
Rec store(int lugar = Slicer, int orden = 0, const QString &start = "[Store].[All Stores]")
{
    return {.nombre = "Store", .lugar = lugar, .orden = orden, .llave = {start}};
}

// Works on a copy, so a base record can be reused with other element types.
Rec withType(Rec r, int jerarquia, int salto = 1)
{
    r.jerarquia = jerarquia;
    r.salto = salto;
    return r;
}

// One connection and catalog serve every case; statements are built from layouts only, and the
// cube is read through cube() when a level name is needed.
class MdxText : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        const QString file = testing_support::buildFixtureCube(s_dir->path(), "sales");
        s_connection = std::make_unique<platform::olap::Connection>();
        // The connection is opened before the catalog is bound to it, and teardown releases them
        // in the reverse order, the directory last.
        s_connection->open(testing_support::connectionStringFor(file));
        s_catalog = std::make_unique<platform::olap::Catalog>();
        s_catalog->setActiveConnection(*s_connection);
    }

    static void TearDownTestSuite()
    {
        s_catalog.reset();
        s_connection.reset();
        s_dir.reset();
    }

    static CubeAccess cube()
    {
        // The lambda reads s_catalog when it is called, not when cube() returns, so it must only
        // run between suite set-up and teardown; each call takes the first cube definition.
        return [] { return s_catalog->cubeDefs().item(0); };
    }

    // The statement as the control builds it.
    static QString statement(const LayoutState &layout, const QString &cubeName = "Sales")
    {
        const auto axis = [&](int a) {
            // drillDown joins an axis's records and calls back for each record index k to get that
            // dimension's set.
            return drillDown(layout, a,
                             [&](int k) { return drillDownDimension(layout, cube(), a, k); });
        };
        // An axis with no records passes empty text, which lets selectStatement leave it out; rows
        // alone then become axis 0.
        const int c = countOrderDims(layout, Columns);
        const int r = countOrderDims(layout, Rows);
        return selectStatement(c, c > 0 ? axis(Columns) : QString(), r,
                               r > 0 ? axis(Rows) : QString(), cubeName, genWhere(layout));
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::unique_ptr<platform::olap::Connection> s_connection;
    static std::unique_ptr<platform::olap::Catalog> s_catalog;
};

std::unique_ptr<QTemporaryDir> MdxText::s_dir;
std::unique_ptr<platform::olap::Connection> MdxText::s_connection;
std::unique_ptr<platform::olap::Catalog> MdxText::s_catalog;

// The sets for each dimension's default start member at a count of one level below, ancestors
// kept.
const QString timeQuarters = "Descendants([Time].[1997], [Time].[Quarter], SELF_AND_BEFORE)";
const QString productFamilies =
    "Descendants([Product].[All Products], [Product].[Family], SELF_AND_BEFORE)";
const QString storeCountries =
    "Descendants([Store].[All Stores], [Store].[Country], SELF_AND_BEFORE)";

} // namespace

TEST_F(MdxText, StatementsOfLayouts)
{
    // Element type 2 from All Products gives Descendants down to Category without SELF_AND_BEFORE;
    // ranking kind 1 with value 5 on Cost gives TopCount, and order kind 4 on Cost wraps it in
    // Order(..., BDESC).
    Rec productTop = withType(product(Rows, 0), 2);
    productTop.opcionTipo = 1;
    productTop.opcionValor = 5;
    productTop.opcionCampo = "[Measures].[Cost]";
    productTop.ordenTipo = 4;
    productTop.ordenCampos = {"[Measures].[Cost]"};
    productTop.vacio = false;

    // Element type 1 lists its members as a set; ranking kind 2 with opcionTipoReg 1 gives
    // BottomSum of 1000; order kind 1 with no order fields adds no Order.
    Rec storeBottom = withType(store(Rows, 0), 1);
    storeBottom.llave = {"[Store].[USA]", "[Store].[Canada]"};
    storeBottom.opcionTipo = 2;
    storeBottom.opcionTipoReg = 1;
    storeBottom.opcionValor = 1000;
    storeBottom.opcionCampo = "[Measures].[Sales]";
    storeBottom.ordenTipo = 1;

    // Element type 4 gives the start member alone; kind 3 gives TopPercent 80, and order kind 2
    // over two fields gives Order(..., (Sales, 1997), DESC).
    Rec storePercent = withType(store(Rows, 0), 4, 0);
    storePercent.opcionTipo = 3;
    storePercent.opcionValor = 80;
    storePercent.opcionCampo = "[Measures].[Sales]";
    storePercent.ordenTipo = 2;
    storePercent.ordenCampos = {"[Measures].[Sales]", "[Time].[1997]"};

    // A ranking kind with no field, and kind 4 which no case turns into a function, both leave the
    // set unranked.
    Rec storeNoField = withType(store(Columns, 0), 4);
    storeNoField.opcionTipo = 1;
    Rec storeUnknownKind = storeNoField;
    storeUnknownKind.opcionTipo = 4;
    storeUnknownKind.opcionValor = 3;
    storeUnknownKind.opcionCampo = "[Measures].[Sales]";

    // Rankings that cannot run, as a view file may hold them.
    const auto storeRanked = [&storeNoField](int kind, int value, const QString &field) {
        // Copies storeNoField, so only kind, value and field differ between the cases built with
        // it.
        Rec r = storeNoField;
        r.opcionTipo = kind;
        r.opcionValor = value;
        r.opcionCampo = field;
        return r;
    };
    // The text expected whenever a ranking is dropped: Store's single start member on axis 0.
    const QString wholeStoreSet = "SELECT \r\n{[Store].[All Stores]} ON AXIS(0) FROM [Sales]\r\n "
                                  "WHERE ([Measures].[Sales])\r\n\r\n";

    // Order kind 3 without a ranking gives Order(..., BASC) straight over the set.
    Rec storeBasc = withType(store(Columns, 0), 4);
    storeBasc.ordenTipo = 3;
    storeBasc.ordenCampos = {"[Measures].[Cost]"};

    // Element type 6 on a level gives its nodes: for Time, which has no All member, Descendants
    // from [Time].[1997]; for the measures, the MEMBERS of the measures level.
    Rec timeMonths = withType(time(Columns, 0, "[Time].[Month]"), 6);
    Rec measuresAll = withType(measures(Columns, 0), 6);

    // vacio false on the axis's first record puts NON EMPTY before the axis set.
    Rec timeNonEmpty = withType(time(Rows, 0), 0);
    timeNonEmpty.vacio = false;
    Rec productNested = withType(product(Rows, 1), 4);
    productNested.vacio = false; // only the axis's first record decides
    // Element type 5 gives a member's children: Descendants([Store].[USA], [Store].[City], SELF).
    Rec storeNested = withType(store(Rows, 2, "[Store].[USA]"), 5);

    const struct
    {
        const char *name;
        std::vector<Rec> records;
        QString expected;
    } cases[] = {
        {"Time on columns, Product on rows, Store and the measure on the slicer",
         {measures(), withType(time(Columns), 0), withType(product(Rows), 0), store(Slicer, 1)},
         "SELECT \r\n" + timeQuarters + " ON AXIS(0), \r\n" + productFamilies
             + " ON AXIS(1)\r\n FROM [Sales]\r\n WHERE ([Measures].[Sales], [Store].[All "
               "Stores])\r\n\r\n"},
        {"a drilled dimension nested with another",
         {measures(), withType(time(Columns), 0), withType(product(Rows, 0, "[Product].[Food]"), 0),
          withType(store(Rows, 1), 0)},
         "SELECT \r\n" + timeQuarters
             + " ON AXIS(0), \r\n CROSSJOIN (Descendants([Product].[Food], [Product].[Category], "
               "SELF_AND_BEFORE), "
             + storeCountries + ") ON AXIS(1)\r\n FROM [Sales]\r\n WHERE ([Measures].[Sales])"
             + "\r\n\r\n"},
        {"levels, a ranked and ordered nest without empty cells, children",
         {measures(), timeMonths, productTop, withType(store(Rows, 1, "[Store].[USA]"), 5)},
         "SELECT \r\nDescendants([Time].[1997], [Time].[Month]) ON AXIS(0), \r\nNON EMPTY  "
         "CROSSJOIN (Order(TopCount(Descendants([Product].[All Products], [Product].[Category]), "
         "5, [Measures].[Cost]), ([Measures].[Cost]), BDESC), Descendants([Store].[USA], "
         "[Store].[City], SELF)) ON AXIS(1)\r\n FROM [Sales]\r\n WHERE ([Measures].[Sales])"
         "\r\n\r\n"},
        {"the measures, a field list ranked; an order without order fields keeps the set's",
         {measuresAll, time(Slicer, 0, "[Time].[1998]"), product(Slicer, 1), storeBottom},
         "SELECT \r\n[Measures].[MeasuresLevel].MEMBERS ON AXIS(0), \r\nBottomSum("
         "{[Store].[USA], [Store].[Canada]}, 1000, [Measures].[Sales]) ON AXIS(1)\r\n "
         "FROM [Sales]\r\n WHERE ([Time].[1998], [Product].[All Products])\r\n\r\n"},
        {"rows without columns become axis 0",
         {measures(), time(), withType(product(Rows), 0), store(Slicer, 1)},
         "SELECT \r\n" + productFamilies
             + " ON AXIS(0)\r\n FROM [Sales]\r\n WHERE ([Measures].[Sales], [Time].[1997], "
               "[Store].[All Stores])\r\n\r\n"},
        {"columns without rows: no line break before FROM",
         {measures(), withType(time(Columns), 0), product(), store(Slicer, 1)},
         "SELECT \r\n" + timeQuarters
             + " ON AXIS(0) FROM [Sales]\r\n WHERE ([Measures].[Sales], [Product].[All "
               "Products], [Store].[All Stores])\r\n\r\n"},
        {"no slicer: the statement ends in two line breaks",
         {withType(measures(Columns, 0), 4), withType(time(Rows), 0)},
         "SELECT \r\n{[Measures].[Sales]} ON AXIS(0), \r\n" + timeQuarters
             + " ON AXIS(1)\r\n FROM [Sales]\r\n\r\n"},
        {"no axes",
         {measures(), time(Slicer, 1)},
         "SELECT \r\n FROM [Sales]\r\n WHERE ([Measures].[Sales], [Time].[1997])\r\n\r\n"},
        {"the slicer in record order, not in its positions' order",
         {measures(Slicer, 2), time(Slicer, 0), withType(product(Columns), 4), store(Slicer, 1)},
         "SELECT \r\n{[Product].[All Products]} ON AXIS(0) FROM [Sales]\r\n WHERE ([Measures]."
         "[Sales], [Time].[1997], [Store].[All Stores])\r\n\r\n"},
        {"three nested dimensions; NON EMPTY from the first record only",
         {measures(), timeNonEmpty, productNested, storeNested},
         "SELECT \r\nNON EMPTY  CROSSJOIN (Descendants([Time].[1997], [Time].[Quarter], "
         "SELF_AND_BEFORE), CROSSJOIN ({[Product].[All Products]}, Descendants([Store].[USA], "
         "[Store].[City], SELF))) ON AXIS(0)\r\n FROM [Sales]\r\n WHERE ([Measures].[Sales])"
         "\r\n\r\n"},
        {"element type 7 on an axis gives an empty set",
         {measures(), time(Columns), withType(product(Rows), 0), store(Slicer, 1)},
         "SELECT \r\n ON AXIS(0), \r\n" + productFamilies
             + " ON AXIS(1)\r\n FROM [Sales]\r\n WHERE ([Measures].[Sales], [Store].[All "
               "Stores])\r\n\r\n"},
        {"more levels asked than there are: the deepest",
         {measures(), withType(time(Columns), 0, 7), withType(product(Rows), 3)},
         "SELECT \r\nDescendants([Time].[1997], [Time].[Month], SELF_AND_BEFORE) ON AXIS(0), "
         "\r\nDescendants([Product].[All Products], [Product].[Category], SELF_AND_BEFORE) ON "
         "AXIS(1)\r\n FROM [Sales]\r\n WHERE ([Measures].[Sales])\r\n\r\n"},
        {"two levels below a member of the second level",
         {measures(), withType(time(Columns, 0, "[Time].[1997].[Q1]"), 0, 2)},
         "SELECT \r\nDescendants([Time].[1997].[Q1], [Time].[Month], SELF_AND_BEFORE) ON "
         "AXIS(0) FROM [Sales]\r\n WHERE ([Measures].[Sales])\r\n\r\n"},
        {"a record naming no dimension of the cube: the name stands for the level",
         {measures(),
          withType(Rec{.nombre = "Shop", .lugar = Columns, .llave = {"[Store].[USA]"}}, 5)},
         "SELECT \r\nDescendants([Store].[USA], [Shop], SELF) ON AXIS(0) FROM [Sales]\r\n WHERE "
         "([Measures].[Sales])\r\n\r\n"},
        {"a member name whose bracket ends early is one name: it cannot change the statement",
         {measures(), withType(product(Columns, 0, "[Product].[Food]) ON 0 FROM [x"), 4)},
         "SELECT \r\n{[[Product]].[Food]]) ON 0 FROM [x]} ON AXIS(0) FROM [Sales]\r\n WHERE "
         "([Measures].[Sales])\r\n\r\n"},
        {"a start member in another letter case is held by no level: the top level counts",
         {measures(), withType(product(Columns, 0, "[product].[food]"), 5)},
         "SELECT \r\nDescendants([product].[food], [Product].[Family], SELF) ON AXIS(0) FROM "
         "[Sales]\r\n WHERE ([Measures].[Sales])\r\n\r\n"},
        {"a start member of no level: the top level counts",
         {measures(), withType(product(Columns, 0, "[Product].[Meat]"), 0)},
         "SELECT \r\nDescendants([Product].[Meat], [Product].[Family], SELF_AND_BEFORE) ON "
         "AXIS(0) FROM [Sales]\r\n WHERE ([Measures].[Sales])\r\n\r\n"},
        {"the nodes of a level of a dimension with an All member",
         {measures(), time(), product(), withType(store(Columns, 0, "[Store].[City]"), 6)},
         "SELECT \r\nDescendants([Store].[All Stores], [Store].[City]) ON AXIS(0) FROM "
         "[Sales]\r\n WHERE ([Measures].[Sales], [Time].[1997], [Product].[All Products])"
         "\r\n\r\n"},
        {"top percent, ordered descending by two fields",
         {measures(), storePercent},
         "SELECT \r\nOrder(TopPercent({[Store].[All Stores]}, 80, [Measures].[Sales]), "
         "([Measures].[Sales], [Time].[1997]), DESC) ON AXIS(0)\r\n FROM [Sales]\r\n WHERE "
         "([Measures].[Sales])\r\n\r\n"},
        {"ordered across the hierarchy without ranking",
         {measures(), storeBasc},
         "SELECT \r\nOrder({[Store].[All Stores]}, ([Measures].[Cost]), BASC) ON AXIS(0) FROM "
         "[Sales]\r\n WHERE ([Measures].[Sales])\r\n\r\n"},
        {"a ranking without its field keeps the whole set",
         {measures(), storeNoField},
         "SELECT \r\n{[Store].[All Stores]} ON AXIS(0) FROM [Sales]\r\n WHERE "
         "([Measures].[Sales])\r\n\r\n"},
        {"a ranking of no known kind keeps the whole set",
         {measures(), storeUnknownKind},
         "SELECT \r\n{[Store].[All Stores]} ON AXIS(0) FROM [Sales]\r\n WHERE "
         "([Measures].[Sales])\r\n\r\n"},
        {"a ranking of 0 elements keeps the whole set",
         {measures(), storeRanked(1, 0, "[Measures].[Sales]")},
         wholeStoreSet},
        {"a negative sum keeps the whole set",
         {measures(), storeRanked(2, -5, "[Measures].[Sales]")},
         wholeStoreSet},
        {"a percentage of 500 keeps the whole set",
         {measures(), storeRanked(3, 500, "[Measures].[Sales]")},
         wholeStoreSet},
        {"a percentage of 100 ranks",
         {measures(), storeRanked(3, 100, "[Measures].[Sales]")},
         "SELECT \r\nTopPercent({[Store].[All Stores]}, 100, [Measures].[Sales]) ON AXIS(0) "
         "FROM [Sales]\r\n WHERE ([Measures].[Sales])\r\n\r\n"},
        {"the ranking tree's root tag as the field keeps the whole set",
         {measures(), storeRanked(1, 3, "<Cubo>")},
         wholeStoreSet},
        {"a field that names no member of the cube keeps the whole set",
         {measures(), storeRanked(1, 3, "[Measures].[Profit]")},
         wholeStoreSet},
        {"a member of another dimension as the field ranks",
         {measures(), storeRanked(1, 3, "[Time].[1997]")},
         "SELECT \r\nTopCount({[Store].[All Stores]}, 3, [Time].[1997]) ON AXIS(0) FROM "
         "[Sales]\r\n WHERE ([Measures].[Sales])\r\n\r\n"},
    };
    // Each case is compared as std::string so a mismatch prints both texts in full.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statement(layoutOf(c.records)).toStdString(), c.expected.toStdString());
    }
}

TEST_F(MdxText, TheCubeNameIsBracketedWithItsClosingBracketsDoubled)
{
    const LayoutState layout = layoutOf({measures()});
    // "]" in the cube name is doubled inside the brackets: "Sales [2024]" becomes "[Sales
    // [2024]]]".
    EXPECT_EQ(statement(layout, "Sales [2024]"),
              "SELECT \r\n FROM [Sales [2024]]]\r\n WHERE ([Measures].[Sales])\r\n\r\n");
}

// A header record that holds a level, a set or nothing (a view file's) stands on one member
// before the statement is built: its start member, else its dimension's top member. One
// holding a member already is left as it is, whatever its element type.
TEST_F(MdxText, AHeaderRecordStandsOnOneMember)
{
    // Two members on the header: the first is expected to be kept.
    Rec storeSet = withType(store(Slicer, 2), 1);
    storeSet.llave = {"[Store].[USA]", "[Store].[Canada]"};
    // With no member at all, Store's top member is expected.
    Rec storeNothing = store(Slicer, 2);
    storeNothing.llave.clear();
    const struct
    {
        const char *name;
        Rec header; // Time's record (1) or Store's (3)
        QString member;
        int jerarquia;
    } cases[] = {
        {"a level", withType(store(Slicer, 2, "[Store].[City]"), 6), "[Store].[All Stores]", 7},
        // As the layout dialog wrote a "Level's nodes" dimension moved to the header.
        {"a level in a heading field", store(Slicer, 2, "[Store].[City]"), "[Store].[All Stores]",
         7},
        {"a level in other letters", store(Slicer, 2, "[store].[CITY]"), "[Store].[All Stores]", 7},
        {"a level with another element type", withType(time(Slicer, 1, "[Time].[Quarter]"), 0),
         "[Time].[1997]", 7},
        {"a level of a dimension without an All member",
         withType(time(Slicer, 1, "[Time].[Month]"), 6), "[Time].[1997]", 7},
        {"a set of members: its first", storeSet, "[Store].[USA]", 7},
        {"no member", storeNothing, "[Store].[All Stores]", 7},
        {"one member with another element type", withType(store(Slicer, 2, "[Store].[USA]"), 0),
         "[Store].[USA]", 0},
        {"one member", time(Slicer, 1, "[Time].[1998]"), "[Time].[1998]", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Product alone on columns with element type 4 gives a fixed axis 0, so only the WHERE
        // part changes between cases.
        std::vector<Rec> records{measures(), time(Slicer, 1), withType(product(Columns), 4),
                                 store(Slicer, 2)};
        // A Time record replaces record 1, any other replaces Store's record 3.
        const int i = c.header.nombre == "Time" ? 1 : 3;
        records[std::size_t(i)] = c.header;
        LayoutState layout = layoutOf(records);
        // The header records are rewritten in place before the statement is built.
        headerOnOneMember(layout, dimensionLookupOf(cube()));
        const OrderDim &record = layout.orderDim[std::size_t(i)];
        EXPECT_EQ(record.padreLlave, QStringList{c.member});
        // The caption list is cut to one entry too, alongside the key.
        EXPECT_EQ(record.padreTexto.size(), 1);
        EXPECT_EQ(record.jerarquia, c.jerarquia);
        // value(0) gives an empty string for an empty list, so a record left without a member
        // shows up as a mismatch rather than a crash.
        const QString time = layout.orderDim[1].padreLlave.value(0);
        const QString store = layout.orderDim[3].padreLlave.value(0);
        EXPECT_EQ(i == 1 ? time : store, c.member);
        // The slicer tuple lists Measures, Time and Store in record order with the rewritten
        // members.
        EXPECT_EQ(statement(layout).toStdString(),
                  ("SELECT \r\n{[Product].[All Products]} ON AXIS(0) FROM [Sales]\r\n WHERE "
                   "([Measures].[Sales], "
                   + time + ", " + store + ")\r\n\r\n")
                      .toStdString());
    }
}

// A level where a member is meant (an axis record of another element type than "Level's
// nodes") stands for its members: under the start member, or under the top member when the
// start is the level; the statement runs on the cube.
TEST_F(MdxText, ALevelWhereAMemberIsMeantStandsForItsMembers)
{
    // A field's list whose second entry is a level: the level is expected to expand under the
    // member before it.
    Rec storeList = withType(store(Columns, 0), 1);
    storeList.llave = {"[Store].[USA]", "[Store].[City]"};
    // A list that starts with the level: it is expected to expand under the dimension's top
    // member.
    Rec levelList = withType(store(Columns, 0), 1);
    levelList.llave = {"[Store].[City]", "[Store].[Canada]"};
    const struct
    {
        const char *name;
        Rec record;
        QString set;
    } cases[] = {
        {"n levels", withType(store(Columns, 0, "[Store].[City]"), 0),
         "Descendants([Store].[All Stores], [Store].[City])"},
        {"only me, in other letters", withType(store(Columns, 0, "[store].[city]"), 4),
         "Descendants([Store].[All Stores], [store].[city])"},
        {"children, without an All member", withType(time(Columns, 0, "[Time].[Month]"), 5),
         "Descendants([Time].[1997], [Time].[Month])"},
        {"a field's list: under its start member", storeList,
         "{[Store].[USA], Descendants([Store].[USA], [Store].[City])}"},
        {"a field's list starting with the level", levelList,
         "{Descendants([Store].[All Stores], [Store].[City]), [Store].[Canada]}"},
        {"a member stays a member", withType(store(Columns, 0, "[Store].[USA]"), 4),
         "{[Store].[USA]}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool isTime = c.record.nombre == "Time";
        // All other records sit on the slicer, so axis 0 holds only the record under test.
        std::vector<Rec> records{measures(), time(Slicer, 1), product(Slicer, 2), store(Slicer, 3)};
        records[isTime ? 1 : 3] = c.record;
        const LayoutState layout = layoutOf(records);
        const QString s = statement(layout);
        // Drops the first 9 characters, "SELECT \r\n", and everything from " ON AXIS(0)" on,
        // leaving the axis set alone.
        EXPECT_EQ(s.section(" ON AXIS(0)", 0, 0).mid(9).toStdString(), c.set.toStdString());
        // The statement is also opened on the shared connection, so each expected set must be
        // accepted by the cube; a throw prints the statement.
        platform::olap::Cellset cells;
        cells.setActiveConnection(*s_connection);
        EXPECT_NO_THROW(cells.open(s, *s_connection)) << s.toStdString();
    }
}

// The level name is n levels below the start member's level, clamped at the deepest: from
// [Time].[1997] with n 9999 it is Month; a key in other letters is matched to no member, so the
// count starts at the top level and [Store].[USA].[boston] with n 1 gives Country.
TEST_F(MdxText, LevelNamesFollowTheStartMember)
{
    const struct
    {
        Rec record;
        int n;
        QString expected;
    } cases[] = {
        {time(Slicer, 0, "[Time].[1997]"), 0, "[Time].[Year]"},
        {time(Slicer, 0, "[Time].[1997]"), 1, "[Time].[Quarter]"},
        {time(Slicer, 0, "[Time].[1997].[Q2].[April]"), 1, "[Time].[Month]"},
        {time(Slicer, 0, "[Time].[1997]"), 9999, "[Time].[Month]"},
        {product(Slicer, 0, "[Product].[Food].[Bread]"), 0, "[Product].[Category]"},
        {store(Slicer, 0, "[Store].[USA].[Boston]"), 1, "[Store].[City]"},
        {store(Slicer, 0, "[Store].[USA].[boston]"), 1, "[Store].[Country]"},
        // Without a dimension of that name, the record's name (bracketed).
        {Rec{.nombre = "store", .llave = {"[Store].[USA]"}}, 1, "[store]"},
        {Rec{.nombre = "St]ore", .llave = {"[Store].[USA]"}}, 1, "[St]]ore]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record.llave.value(0).toStdString());
        // Each layout holds the one record, so record index 0 is the one asked about.
        EXPECT_EQ(bringLevelName(layoutOf({c.record}), cube(), 0, c.n), c.expected);
    }
}

// The control's procedures of the same names trap the errors of one piece and go on.
TEST(MdxTextTraps, APieceThatFailsIsReportedAndLeftEmpty)
{
    // Captures the message boxes the control would show, with their texts and buttons.
    ScriptedMsgBox boxes;
    // The control is never shown, so no cube is open.
    PelmoraC02 control;
    control.layoutState = layoutOf(
        {measures(), withType(time(Columns), 0), withType(product(Columns, 1), 4), store()});
    // No cube is open: the level name of Time cannot be read; Product's set needs none.
    EXPECT_EQ(control.drillDown(Columns), " CROSSJOIN (, {[Product].[All Products]})");
    // The failing piece is reported with its procedure name and left as empty text inside the
    // CROSSJOIN, and the other piece is still built.
    EXPECT_EQ(boxes.texts(),
              QStringList({"drillDownDimension: The catalog has no active connection"}));

    // Clearing between steps keeps each step's reports apart.
    boxes.clear();
    control.layoutState.orderDim[3].padreLlave.clear(); // a slicer record without members
    // The failing WHERE clause comes back as empty text after its report.
    EXPECT_EQ(control.genWhere(), "");
    EXPECT_EQ(boxes.texts(), QStringList({"genWhere: Subscript out of range"}));

    boxes.clear();
    control.layoutState.NumDims = orderDimCapacity + 1; // more dimensions than records
    // With NumDims past the record capacity the whole axis text is empty.
    EXPECT_EQ(control.drillDown(Columns), "");
    EXPECT_EQ(boxes.texts(), QStringList({"drillDown: Subscript out of range"}));
    // Trapped errors are shown with a single OK button.
    EXPECT_EQ(boxes.shown()[0].buttons, platform::forms::OkOnly);
}
