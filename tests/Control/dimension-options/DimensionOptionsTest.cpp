// The dimension options dialog over the sales fixture cube (record 0 Measures on the columns,
// 1 Time on the rows, 2 Product and 3 Store on the slicer), driven through the scripted modal
// runner as a user would: the choices, the statement that follows, validation, list moves and
// the lazily filled trees.
#include "Control/dimension-options/frmPareto.h"
#include "platform/runtime/Error.h"
#include "platform/widgets/TabStrip.h"
#include "platform/widgets/TreeView.h"
#include "tests/Control/core/GestureTestSupport.h"
#include "tests/support/ScriptedModalRunner.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using platform::widgets::TreeNode;
using platform::widgets::TreeView;
using testing_support::ScriptedModalRunner;

namespace {

// The ranking field most cases pick. The same text is the node key in the trees, the value stored
// in a record's opcionCampo and the measure written into the expected statements.
const QString sales = QStringLiteral("[Measures].[Sales]");
// Used as an order field, and as a ranking field in the sum case. Passing it twice (as
// EachOrderKindWithAndWithoutFields does) leaves two equal rows in the order list.
const QString cost = QStringLiteral("[Measures].[Cost]");

// Expands each node of the path in turn (which fills it) and selects the last one.
void pick(TreeView *tree, const QStringList &path)
{
    // Each key is looked up before its parent could be filled by anything else, so a path has to
    // name every ancestor from a node already in the tree. For example, {"[Measures]", sales}
    // finds [Measures] and expands it, and only then can the Sales node be found. A failed ASSERT
    // returns from pick alone, and the caller goes on.
    for (const QString &key : path) {
        TreeNode *node = tree->node(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        // This compares addresses, not text, so only the final element is left unexpanded, even
        // when an earlier key has the same text.
        if (&key != &path.back())
            node->setExpanded(true);
    }
    // The last node is looked up again after its parents have been filled. It is selected, not
    // expanded, so its own children stay unread.
    tree->setSelectedNode(tree->node(path.back()));
}

// Texts of a list from top to bottom, so a whole list can be compared with one QStringList.
QStringList rows(const QListWidget *list)
{
    QStringList texts;
    for (int r = 0; r < list->count(); ++r)
        texts << list->item(r)->text();
    return texts;
}

// Placeholder children are shown as "(placeholder)", so a test can tell a node not yet filled from
// a node that has real children.
QStringList childKeys(const TreeNode *node)
{
    QStringList keys;
    for (int k = 0; k < node->childCount(); ++k)
        keys << (node->childNode(k)->isPlaceholder() ? QStringLiteral("(placeholder)")
                                                     : node->childNode(k)->key());
    return keys;
}

// Presses a button found by its object name. A failed ASSERT here stops only press, so the calling
// script carries on and the failure is still reported.
void press(frmPareto &f, const char *button)
{
    ASSERT_TRUE(ScriptedModalRunner::click(f, QLatin1String(button))) << button;
}

// Each field of a record, to compare records as a whole.
QString recordText(const pelmora::OrderDim &r)
{
    // The nine placeholders are filled in order. The two-string arg fills %3 with both parent
    // lists, joined by '|', and fills %4 with nombre. %9 takes the seven ranking and order fields,
    // joined by '/'. Two records compare equal only when every field matches.
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9")
        .arg(r.lugar)
        .arg(r.orden)
        .arg(r.padreTexto.join(u',') + u'|' + r.padreLlave.join(u','), r.nombre)
        .arg(r.vacio)
        .arg(r.jerarquia)
        .arg(r.jerarquiaSalto)
        .arg(r.tipo)
        .arg(QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                 .arg(r.opcionTipo)
                 .arg(r.opcionCampo)
                 .arg(r.opcionValor)
                 .arg(r.opcionTipoReg)
                 .arg(r.ordenTipo)
                 .arg(r.ordenCampos.join(u','))
                 .arg(r.profundidad));
}

// Fixture over the sales control. It adds a runner that takes the script each test hands it and
// applies it to the dialog that doAnalysis2 shows.
class DimensionOptions : public gesturetest::SalesControl
{
protected:
    using Script = std::function<void(frmPareto &)>;

    // Opens the options of the dimension named `dimension` (the query runs after it); the
    // script works the dialog and presses OK or Cancel itself, or OK is pressed after it.
    void options(const QString &dimension, const Script &script, bool pressOk = true)
    {
        // The lambda holds the script by reference, so the dialog has to be shown and closed while
        // options is still running.
        runner.then([&script, pressOk](QDialog &dialog) {
            // Every dialog these tests open through doAnalysis2 is the options dialog, so the cast
            // assumes frmPareto.
            auto &f = static_cast<frmPareto &>(dialog);
            script(f);
            // Scripts that close the dialog themselves (the Cancel and validation scripts) pass
            // pressOk false, so that no second OK click is sent.
            if (pressOk)
                ScriptedModalRunner::click(f, QStringLiteral("cmdPareto"));
            return -1;
        });
        // A name that matches no dimension opens dimension 0, as
        // OkRewritesAllRecordsAndKeepsTheUnvisitedOnes checks with "Nowhere".
        control.doAnalysis2(dimension);
        // The script has to have been used, and the runner must report no unexpected dialog.
        EXPECT_TRUE(runner.done());
        EXPECT_EQ(runner.unexpected(), 0);
    }

    // Reads a record from the control's layout state at call time. After options returns, it shows
    // what OK or Cancel left there.
    const pelmora::OrderDim &rec(int i) const
    {
        return pelmora::orderDimAt(control.layoutState, i);
    }

    // One runner for the whole test. Each options call hands it the next script.
    ScriptedModalRunner runner;
};

} // namespace

TEST_F(DimensionOptions, EachElementTypeShapesTheRowSet)
{
    // level is typed into the level box, set is the row axis expected in the statement, and depth
    // is the record's profundidad once OK has passed.
    const struct
    {
        const char *name;
        int type;
        QList<QStringList> picks; // tree paths passed in turn
        QString level;
        QString set;
        QString depth;
    } cases[] = {
        // clang-format off
        {"N levels from a year", 0, {{"[Time].[1997]"}}, "2",
         "Descendants([Time].[1997], [Time].[Month], SELF_AND_BEFORE)", "0"},
        {"a list of members after the start member", 1,
         {{"[Time].[1998]"}, {"[Time].[1997]", "[Time].[1997].[Q2]"}}, "1",
         "{[Time].[1997], [Time].[1998], [Time].[1997].[Q2]}", "0"},
        {"final nodes", 2, {{"[Time].[1997]"}}, "1",
         "Descendants([Time].[1997], [Time].[Month])", "0"},
        {"the complete hierarchy", 3, {{"[Time].[1998]"}}, "1",
         "Descendants([Time].[1998], [Time].[Month], SELF_AND_BEFORE)", "0"},
        {"only me: the last member passed", 4,
         {{"[Time].[1998]"}, {"[Time].[1997]", "[Time].[1997].[Q1]"}}, "1",
         "{[Time].[1997].[Q1]}", "1"},
        {"only my sons", 5, {{"[Time].[1997]"}}, "1",
         "Descendants([Time].[1997], [Time].[Quarter], SELF)", "0"},
        {"a level's nodes", 6, {{"[Time].[Quarter]"}}, "1",
         "Descendants([Time].[1997], [Time].[Quarter])", "0"},
        // clang-format on
    };
    // Every case reopens Time with the record left by the previous case, so members passed earlier
    // are still in the list.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        options("Time", [&c](frmPareto &f) {
            f.cmbElementosTipo->setCurrentIndex(c.type);
            // The type-1 case expects {[Time].[1997], [Time].[1998], [Time].[1997].[Q2]}: 1997 is
            // still there from the record, and the two picks are appended after it.
            if (c.type != 0)
                press(f, "cmdElementosRegresa"); // nothing selected: nothing removed
            for (const QStringList &path : c.picks) {
                pick(f.trvElementosCampos, path);
                press(f, "cmdElementosPasa");
            }
            // The level is typed last, after the picks, and is checked by OK.
            f.txtElementosNivel->setText(c.level);
        });
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
        EXPECT_EQ(rec(1).jerarquia, c.type);
        // The whole statement is compared: the measures on columns, this case's set on rows, and
        // the All members of Product and Store in the slicer.
        EXPECT_EQ(control.queryState.currentMDX.toStdString(),
                  gesturetest::statement(gesturetest::measuresSet, c.set,
                                         {"[Product].[All Products]", "[Store].[All Stores]"})
                      .toStdString());
        // In the "only me" case the last member passed is Q1, one level below a year, so the depth
        // becomes 1. Every other case stores 0.
        EXPECT_EQ(QString::number(rec(1).profundidad), c.depth);
        // Cleared so that the next case's count of message boxes starts from zero.
        boxes.clear();
    }
}

// Kinds 1 to 3 are count, sum and percent. Direction 0 gives the Top function and 1 the Bottom
// function.
TEST_F(DimensionOptions, RankingByCountSumAndPercentTopAndBottom)
{
    const struct
    {
        int kind;
        const char *value;
        int direction;
        QString set;
    } cases[] = {
        {1, "2", 0, "TopCount(" + gesturetest::yearSet + ", 2, [Measures].[Sales])"},
        {1, "1", 1, "BottomCount(" + gesturetest::yearSet + ", 1, [Measures].[Sales])"},
        {2, "20", 0, "TopSum(" + gesturetest::yearSet + ", 20, [Measures].[Sales])"},
        {2, "150", 1, "BottomSum(" + gesturetest::yearSet + ", 150, [Measures].[Sales])"},
        {3, "80", 0, "TopPercent(" + gesturetest::yearSet + ", 80, [Measures].[Sales])"},
        {3, "2.5", 1, "BottomPercent(" + gesturetest::yearSet + ", 2, [Measures].[Sales])"},
    };
    // Cases run in sequence on the same Time record, and the block after the loop reads back what
    // the last case stored.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set.toStdString());
        options("Time", [&c](frmPareto &f) {
            f.cmbOpcionTipo->setCurrentIndex(c.kind);
            EXPECT_TRUE(f.txtOpcionValor->isEnabled());
            f.txtOpcionValor->setText(c.value);
            f.cmbOpcionTipoReg->setCurrentIndex(c.direction);
            // Expands [Measures] so that its members are read, then selects Sales as the ranking
            // field.
            pick(f.trvOpcionCampo, {"[Measures]", sales});
        });
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
        EXPECT_EQ(control.drillDown(2), c.set);
        EXPECT_EQ(rec(1).opcionCampo, sales);
    }
    // Back to all elements: the statement loses the ranking, the record keeps its details.
    options("Time", [](frmPareto &f) {
        // The last case was kind 3, value "2.5", direction 1. Reopened, the value box shows "2",
        // the same number that appears in the BottomPercent statement.
        EXPECT_EQ(f.cmbOpcionTipo->currentIndex(), 3);
        EXPECT_EQ(f.txtOpcionValor->text(), "2");
        EXPECT_EQ(f.cmbOpcionTipoReg->currentIndex(), 1);
        // Going back to "All elements" disables the value box and the field tree.
        f.cmbOpcionTipo->setCurrentIndex(0);
        EXPECT_FALSE(f.txtOpcionValor->isEnabled());
        EXPECT_FALSE(f.trvOpcionCampo->isEnabled());
    });
    // With kind 0 the rows are the plain year set, even though the details are still stored.
    EXPECT_EQ(control.drillDown(2), gesturetest::yearSet);
    EXPECT_EQ(rec(1).opcionTipo, 0);
    // The record still holds the last ranking's value, direction and field, so choosing a ranking
    // kind again would bring them back.
    EXPECT_EQ(rec(1).opcionValor, 2);
    EXPECT_EQ(rec(1).opcionTipoReg, 1);
    EXPECT_EQ(rec(1).opcionCampo, sales);
}

TEST_F(DimensionOptions, EachOrderKindWithAndWithoutFields)
{
    // kinds[k] is the keyword that order kind k writes into Order(). Entry 0 is never used,
    // because the loop starts at 1.
    const char *kinds[] = {"", "ASC", "DESC", "BASC", "BDESC"};
    for (int kind = 1; kind <= 4; ++kind) {
        for (const bool withFields : {true, false}) {
            SCOPED_TRACE(kinds[kind] + std::string(withFields ? " with fields" : " without"));
            options("Time", [kind, withFields](frmPareto &f) {
                f.cmbOrdenTipo->setCurrentIndex(kind);
                // Clears fields left in the list by the previous iteration, so each case starts
                // with an empty order list.
                f.lstOrdenCampos->clear();
                if (withFields) {
                    // Two fields give the tuple ([Measures].[Cost], [Time].[1998]) in the order
                    // they were passed.
                    pick(f.trvOrdenCampos, {"[Measures]", cost});
                    press(f, "cmdOrdenPasa");
                    pick(f.trvOrdenCampos, {"[Time]", "[Time].[1998]"});
                    press(f, "cmdOrdenPasa");
                }
            });
            EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
            // Without fields there is no Order() at all, yet the kind is still stored (next
            // check).
            const QString expected = withFields ? "Order(" + gesturetest::yearSet
                                                      + ", ([Measures].[Cost], "
                                                        "[Time].[1998]), "
                                                      + kinds[kind] + ")"
                                                : gesturetest::yearSet;
            EXPECT_EQ(control.drillDown(2), expected);
            EXPECT_EQ(rec(1).ordenTipo, kind);
        }
    }
    // Ranked and ordered, reopened: the kind and both fields come back in order.
    options("Time", [](frmPareto &f) {
        // The second press passes Cost again from the same selection. The duplicate is kept and
        // shows up twice in the tuple.
        f.cmbOrdenTipo->setCurrentIndex(4);
        pick(f.trvOrdenCampos, {"[Measures]", cost});
        press(f, "cmdOrdenPasa");
        press(f, "cmdOrdenPasa");
        f.cmbOpcionTipo->setCurrentIndex(1);
        f.txtOpcionValor->setText("1");
        pick(f.trvOpcionCampo, {"[Measures]", sales});
    });
    // The ranking is applied inside the order: Order(TopCount(...)), so rows are ranked first and
    // then ordered.
    EXPECT_EQ(control.drillDown(2), "Order(TopCount(" + gesturetest::yearSet
                                        + ", 1, [Measures].[Sales]), ([Measures].[Cost], "
                                          "[Measures].[Cost]), BDESC)");
    options(
        "Time",
        [](frmPareto &f) {
            // Reopened, the dialog shows the stored kind and both Cost rows, and the order tree is
            // enabled for kind 4.
            EXPECT_EQ(f.cmbOrdenTipo->currentIndex(), 4);
            EXPECT_EQ(rows(f.lstOrdenCampos), QStringList({cost, cost}));
            EXPECT_TRUE(f.trvOrdenCampos->isEnabled());
            // Kind 0 removes Order() from the statement, but the fields stay in the record (last
            // check).
            f.cmbOrdenTipo->setCurrentIndex(0);
        },
        true);
    EXPECT_EQ(rec(1).ordenTipo, 0);
    EXPECT_EQ(rec(1).ordenCampos, QStringList({cost, cost})) << "kept for a later order";
}

TEST_F(DimensionOptions, EmptyCellsOffPutsNonEmptyBeforeTheAxis)
{
    // Index 0 is the "yes" button (Spanish "Si" in SpanishTextsAndLists) and is checked at first.
    // Clicking index 1 turns it off.
    options("Time", [](frmPareto &f) {
        EXPECT_TRUE(f.opcVacio[0]->isChecked());
        f.opcVacio[1]->click();
        EXPECT_FALSE(f.opcVacio[0]->isChecked());
    });
    // vacio false puts NON EMPTY before the row set. Turning it back on in the second run removes
    // it.
    EXPECT_FALSE(rec(1).vacio);
    EXPECT_EQ(control.drillDown(2), "NON EMPTY " + gesturetest::yearSet);
    options("Time", [](frmPareto &f) {
        EXPECT_TRUE(f.opcVacio[1]->isChecked());
        f.opcVacio[0]->click();
        EXPECT_FALSE(f.opcVacio[1]->isChecked());
    });
    EXPECT_TRUE(rec(1).vacio);
    EXPECT_EQ(control.drillDown(2), gesturetest::yearSet);
}

TEST_F(DimensionOptions, EveryValidationMessageKeepsTheDialogOpenOnItsTab)
{
    // Builds a script that only sets the ranking kind and value, with no field picked.
    const auto ranking = [](int kind, const char *value) {
        return [kind, value](frmPareto &f) {
            f.cmbOpcionTipo->setCurrentIndex(kind);
            f.txtOpcionValor->setText(value);
        };
    };
    // Builds a script with a valid kind and value, so the only thing wrong is the field at the
    // given tree path.
    const auto rankingOn = [](const QStringList &path) {
        return [path](frmPareto &f) {
            f.cmbOpcionTipo->setCurrentIndex(1);
            f.txtOpcionValor->setText("2");
            pick(f.trvOpcionCampo, path);
        };
    };
    const struct
    {
        const char *name;
        // 0 is English and 1 Spanish, as the message texts show. The case with 2 expects exactly
        // the text given.
        int language;
        Script setup;
        QString message;
        int tab;
    } cases[] = {
        {"an empty element list", 0,
         [](frmPareto &f) {
             // Row 0 of the shown list is removed, which empties the element list that Time starts
             // with.
             f.lstElementosCampos[0]->setCurrentRow(0);
             press(f, "cmdElementosRegresa");
         },
         "Can't be empty the list of fields to show", 0},
        {"no element list, another language", 2,
         [](frmPareto &f) {
             f.lstElementosCampos[0]->setCurrentRow(0);
             press(f, "cmdElementosRegresa");
         },
         "M: 5", 0},
        {"level 0", 0, [](frmPareto &f) { f.txtElementosNivel->setText("0"); },
         "The hierarchy level must be a value grater than one", 0},
        {"no level, in Spanish", 1, [](frmPareto &f) { f.txtElementosNivel->setText(""); },
         "El nivel de jerarquias debe ser un valor mayor a 1", 0},
        {"a level that is no number", 0, [](frmPareto &f) { f.txtElementosNivel->setText("x"); },
         "The hierarchy level must be a value grater than one", 0},
        {"a level past a Long", 0, [](frmPareto &f) { f.txtElementosNivel->setText("2147483648"); },
         "The hierarchy level must be between 1 and 2147483647", 0},
        {"a ranking value past a Long, in Spanish", 1, ranking(1, "2147483648"),
         "El valor de la opción debe estar entre 1 y 2147483647", 1},
        {"ranking value 0", 0, ranking(1, "0"), "The option's value must be greater than zero", 1},
        {"ranking value that is no number", 0, ranking(2, "abc"),
         "The option's value must be greater than zero", 1},
        {"ranking value that rounds to 0", 0, ranking(1, "0.5"),
         "The option's value must be greater than zero", 1},
        {"a percentage above 100", 0, ranking(3, "150"),
         "The percentage's value must be between 1 and 100", 1},
        {"no ranking field", 0, ranking(1, "2"), "An order field must be chosen", 1},
        {"the cube as ranking field, in Spanish", 1, rankingOn({"<Cubo>"}),
         "Debe escoger un campo de alguna dimension", 1},
        {"a dimension as ranking field", 0, rankingOn({"[Measures]"}),
         "A dimension's filed must be chosen", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The language is set before the dialog opens, so its messages come out in that language.
        control.language.LanguageID = c.language;
        // Snapshot of Time's record, used to prove that a refused OK followed by Cancel writes
        // nothing.
        const QString before = recordText(rec(1));
        options(
            "Time",
            [&c](frmPareto &f) {
                c.setup(f);
                // Tab 2 is never a failing tab, so ending on c.tab proves the dialog turned to it.
                f.TabOne1->setCurrentTab(2);
                press(f, "cmdPareto");
                EXPECT_EQ(f.TabOne1->currentTab(), c.tab);
                // The refused OK did not accept the dialog, so it is still open and can be
                // cancelled.
                EXPECT_NE(f.result(), int(QDialog::Accepted));
                press(f, "cmdCancelar");
            },
            false);
        EXPECT_EQ(boxes.texts(), QStringList({c.message}));
        EXPECT_EQ(recordText(rec(1)), before);
        boxes.clear();
    }
    // Back to English for the order-field block that follows.
    control.language.LanguageID = 0;

    // The order field button refuses the cube and a dimension; "150" as a sum passes.
    options("Time", [](frmPareto &f) {
        // Order kind 1 enables the order tree. Passing the cube root and then a dimension node are
        // each refused with their own message.
        f.cmbOrdenTipo->setCurrentIndex(1);
        pick(f.trvOrdenCampos, {"<Cubo>"});
        press(f, "cmdOrdenPasa");
        pick(f.trvOrdenCampos, {"[Time]"});
        press(f, "cmdOrdenPasa");
        // Neither refused press added a row.
        EXPECT_EQ(f.lstOrdenCampos->count(), 0);
        // Sum kind 2 with 150 is accepted. The 1-to-100 bound applies only to percent kind 3.
        f.cmbOpcionTipo->setCurrentIndex(2);
        f.txtOpcionValor->setText("150");
        pick(f.trvOpcionCampo, {"[Measures]", cost});
    });
    EXPECT_EQ(boxes.texts(),
              QStringList({"A cube element must be chosen", "A cube element must be chosen"}));
    // The sum value 150 reached the record once OK was accepted.
    EXPECT_EQ(rec(1).opcionValor, 150);
}

TEST_F(DimensionOptions, ElementListMovesKeepTheDepthRowAndStopAtTheEnds)
{
    const QStringList keys = {"[Time].[1997]", "[Time].[1998]", "[Time].[1997].[Q1]"};
    const struct
    {
        const char *button;
        int row;
        QList<int> order; // of the keys above
        // The selected row after the press. -1 means none, and -2 marks the removal case, where
        // the depth list is checked instead.
        int selected;
    } cases[] = {
        // clang-format off
        {"cmdElementosPrimero", 2, {2, 0, 1}, 0}, {"cmdElementosPrimero", 0, {0, 1, 2}, 0},
        {"cmdElementosArriba", 1, {1, 0, 2}, 0},  {"cmdElementosArriba", 0, {0, 1, 2}, 0},
        {"cmdElementosAbajo", 1, {0, 2, 1}, 2},   {"cmdElementosAbajo", 2, {0, 1, 2}, 2},
        {"cmdElementosUltimo", 0, {1, 2, 0}, 2},  {"cmdElementosUltimo", 2, {0, 1, 2}, 2},
        // clang-format on
        {"cmdElementosUltimo", -1, {0, 1, 2}, -1},
        {"cmdElementosRegresa", 1, {0, 2}, -2},
    };
    // For example, cmdElementosArriba on row 1 swaps it with row 0, giving the key order 1998,
    // 1997, Q1 with row 0 selected. The same button on row 0 changes nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + " on row " + std::to_string(c.row));
        options("Time", [&](frmPareto &f) {
            f.cmbElementosTipo->setCurrentIndex(1);
            // Empties the list through the remove button rather than clear(), so all three lists
            // empty together.
            while (f.lstElementosCampos[0]->count() > 0) {
                f.lstElementosCampos[0]->setCurrentRow(0);
                press(f, "cmdElementosRegresa");
            }
            pick(f.trvElementosCampos, {"[Time].[1997]"});
            press(f, "cmdElementosPasa");
            pick(f.trvElementosCampos, {"[Time].[1998]"});
            press(f, "cmdElementosPasa");
            pick(f.trvElementosCampos, {"[Time].[1997]", "[Time].[1997].[Q1]"});
            press(f, "cmdElementosPasa");
            // Depths before the press. After a move, the depth list is expected to be unchanged
            // row for row while the keys reorder.
            const QStringList depths = rows(f.lstElementosCampos[2]);
            f.lstElementosCampos[0]->setCurrentRow(c.row);
            // No current row leaves the button nothing to move, so the order stays 0, 1, 2 and no
            // row is selected.
            if (c.row < 0)
                f.lstElementosCampos[0]->setCurrentRow(-1);
            press(f, c.button);
            QStringList expected;
            for (int k : c.order)
                expected << keys[k];
            EXPECT_EQ(rows(f.lstElementosCampos[1]), expected);
            if (c.selected >= -1) {
                EXPECT_EQ(f.lstElementosCampos[0]->currentRow(), c.selected);
                // The text list and the key list keep the same current row after each move.
                EXPECT_EQ(f.lstElementosCampos[1]->currentRow(), c.selected);
                EXPECT_EQ(rows(f.lstElementosCampos[2]), depths);
            } else {
                // Removing 1998 leaves 1997 at depth 0 and Q1 at depth 1.
                EXPECT_EQ(rows(f.lstElementosCampos[2]), QStringList({"0", "1"}));
            }
        });
        QStringList expected;
        for (int k : c.order)
            expected << keys[k];
        // OK stores the keys in their final list order, with one text per key.
        EXPECT_EQ(rec(1).padreLlave, expected);
        EXPECT_EQ(rec(1).padreTexto.size(), expected.size());
    }
}

TEST_F(DimensionOptions, OrderListMovesStopAtTheEnds)
{
    // The three fields passed in every case: the two measures, then a year.
    const QStringList keys = {sales, cost, "[Time].[1998]"};
    const struct
    {
        const char *button;
        int row;
        QList<int> order;
        int selected;
    } cases[] = {
        {"cmdOrdenPrimero", 1, {1, 0, 2}, 0}, {"cmdOrdenPrimero", 0, {0, 1, 2}, 0},
        {"cmdOrdenArriba", 2, {0, 2, 1}, 1},  {"cmdOrdenArriba", 0, {0, 1, 2}, 0},
        {"cmdOrdenAbajo", 0, {1, 0, 2}, 1},   {"cmdOrdenAbajo", 2, {0, 1, 2}, 2},
        {"cmdOrdenUltimo", 0, {1, 2, 0}, 2},  {"cmdOrdenUltimo", 2, {0, 1, 2}, 2},
        {"cmdOrdenAbajo", -1, {0, 1, 2}, -1}, {"cmdOrdenRegresa", 0, {1, 2}, -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + " on row " + std::to_string(c.row));
        QStringList expected;
        for (int k : c.order)
            expected << keys[k];
        options("Time", [&](frmPareto &f) {
            // Order kind 2 enables the order list. The list is cleared so that every case starts
            // from the same three rows.
            f.cmbOrdenTipo->setCurrentIndex(2);
            f.lstOrdenCampos->clear();
            // The bare {cost} path works because the Sales pick just before it has already
            // expanded [Measures] and read its members.
            for (const QStringList &path :
                 {QStringList{"[Measures]", sales}, {cost}, {"[Time]", "[Time].[1998]"}}) {
                pick(f.trvOrdenCampos, path);
                press(f, "cmdOrdenPasa");
            }
            // For example, cmdOrdenArriba on row 2 swaps it with row 1, giving sales,
            // [Time].[1998], cost with row 1 selected.
            f.lstOrdenCampos->setCurrentRow(c.row);
            press(f, c.button);
            EXPECT_EQ(rows(f.lstOrdenCampos), expected);
            // The removal case leaves its selection unchecked.
            if (c.selected >= -1) {
                EXPECT_EQ(f.lstOrdenCampos->currentRow(), c.selected);
            }
        });
        // OK stores the order fields as the list shows them.
        EXPECT_EQ(rec(1).ordenCampos, expected);
    }
}

TEST_F(DimensionOptions, TreesAreFilledOneLevelAtATime)
{
    // clang-format off
    options("Time", [](frmPareto &f) {
        TreeView *elements = f.trvElementosCampos;
        // The element tree of a row dimension starts from one node keyed by the dimension's name,
        // already expanded, with the first members under it.
        TreeNode *root = elements->firstNode();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->key(), "Time");
        EXPECT_EQ(root->tag(), "<Dimension>");
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(childKeys(root), QStringList({"[Time].[1997]", "[Time].[1998]"}));
        TreeNode *year = elements->node("[Time].[1997]");
        // Members are tagged with their depth as text, 0 for the years.
        EXPECT_EQ(year->tag(), "0");
        // Before expansion a year holds only a placeholder, and expanding it reads its quarters.
        EXPECT_EQ(childKeys(year), QStringList({"(placeholder)"}));
        year->setExpanded(true);
        EXPECT_EQ(childKeys(year), QStringList({"[Time].[1997].[Q1]", "[Time].[1997].[Q2]"}));
        EXPECT_EQ(elements->node("[Time].[1997].[Q1]")->tag(), "1");
        // Node count after the first fill, used to show that later expansions add nothing.
        const int count = elements->nodeCount();
        year->setExpanded(false);
        year->setExpanded(true);
        // Calls the expand handler directly as a third expansion of the already filled year.
        f.trvElementosCampos_Expand(year);
        EXPECT_EQ(elements->nodeCount(), count) << "re-expanding adds nothing";
        TreeNode *quarter = elements->node("[Time].[1997].[Q1]");
        quarter->setExpanded(true);
        TreeNode *month = quarter->firstChild();
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->tag(), "2");
        // Months read under a quarter get no placeholder, since they have no children.
        EXPECT_EQ(month->childCount(), 0) << "a member without children has no placeholder";

        // Level form for type 6: the levels at the top, expanding does nothing.
        f.cmbElementosTipo->setCurrentIndex(6);
        // Switching to type 6 empties the shown list of passed elements.
        EXPECT_EQ(f.lstElementosCampos[0]->count(), 0);
        // In level form the top of the tree holds the levels, and none of them can be expanded.
        EXPECT_EQ(elements->topLevelItemCount(), 3);
        EXPECT_EQ(elements->firstNode()->key(), "[Time].[Year]");
        EXPECT_EQ(elements->firstNode()->childCount(), 0);
        // Back to type 0, the tree is rebuilt in member form from the dimension's node.
        f.cmbElementosTipo->setCurrentIndex(0);
        EXPECT_EQ(elements->firstNode()->key(), "Time");

        // The cube tree: its dimensions, each with a placeholder; members tagged by their
        // dimension's name at every depth.
        TreeView *ranking = f.trvOpcionCampo;
        TreeNode *cube = ranking->firstNode();
        EXPECT_EQ(cube->key(), "<Cubo>");
        EXPECT_EQ(cube->text(), "Sales");
        EXPECT_EQ(cube->tag(), "<Cubo>");
        // The cube tree lists the dimensions in record order, each with a placeholder until
        // expanded.
        EXPECT_EQ(childKeys(cube), QStringList({"[Measures]", "[Time]", "[Product]", "[Store]"}));
        TreeNode *product = ranking->node("[Product]");
        EXPECT_EQ(product->tag(), "<Dimension>");
        EXPECT_EQ(childKeys(product), QStringList({"(placeholder)"}));
        product->setExpanded(true);
        EXPECT_EQ(childKeys(product), QStringList({"[Product].[All Products]"}));
        TreeNode *all = ranking->node("[Product].[All Products]");
        // Below a dimension, members are tagged with the dimension's name rather than a depth.
        EXPECT_EQ(all->tag(), "Product");
        all->setExpanded(true);
        EXPECT_EQ(childKeys(all), QStringList({"[Product].[Drink]", "[Product].[Food]"}));
        EXPECT_EQ(ranking->node("[Product].[Food]")->tag(), "Product");
        const int before = ranking->nodeCount();
        product->setExpanded(false);
        product->setExpanded(true);
        f.trvOpcionCampo_Expand(product);
        EXPECT_EQ(ranking->nodeCount(), before);
        // The order tree is its own copy.
        EXPECT_EQ(f.trvOrdenCampos->node("[Product].[All Products]"), nullptr);

        // A member's key in another letter case names no member: no children, no error.
        TreeNode *odd = elements->addNode("Time", "[time].[1998]", "1998");
        // The placeholder makes the odd node expandable, so expanding it runs the filling code.
        elements->addPlaceholder("[time].[1998]");
        odd->setExpanded(true);
        EXPECT_EQ(odd->childCount(), 0);
        // Cancel, so the odd node is never stored. The box count afterwards shows no error was
        // reported.
        press(f, "cmdCancelar");
    }, false);
    // clang-format on
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
}

TEST_F(DimensionOptions, TheStoredRankingFieldIsSelectedAgain)
{
    // One measure, and one member two levels down in another dimension, whose node exists only
    // after its parents have been filled.
    for (const QString &field : {cost, QStringLiteral("[Product].[Food]")}) {
        SCOPED_TRACE(field.toStdString());
        // The record is written directly, before the dialog opens, as stored state would arrive.
        pelmora::OrderDim &time = pelmora::orderDimAt(control.layoutState, 1);
        time.opcionTipo = 1;
        time.opcionValor = 1;
        time.opcionCampo = field;
        // Switching to another dimension and back keeps it, and OK passes.
        options("Time", [&field](frmPareto &f) {
            ASSERT_NE(f.trvOpcionCampo->selectedNode(), nullptr);
            EXPECT_EQ(f.trvOpcionCampo->selectedNode()->key(), field);
            // Switching to Measures and back reloads Time's record into the tabs. The field has to
            // be selected again after that.
            f.cmbDimension->setCurrentIndex(0);
            f.cmbDimension->setCurrentIndex(1);
            ASSERT_NE(f.trvOpcionCampo->selectedNode(), nullptr);
            EXPECT_EQ(f.trvOpcionCampo->selectedNode()->key(), field);
        });
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
        EXPECT_EQ(rec(1).opcionCampo, field);
        // OK passes, and the stored field is written into TopCount unchanged.
        EXPECT_EQ(control.drillDown(2), "TopCount(" + gesturetest::yearSet + ", 1, " + field + ")");
    }
}

TEST_F(DimensionOptions, CancelLeavesEveryRecordAndStillRunsTheQuery)
{
    QStringList before;
    for (int i = 0; i < 4; ++i)
        before << recordText(rec(i));
    // The earlier result, compared afterwards to show that the query ran again.
    const auto result = gesturetest::lastResult(control);
    runner.then([](QDialog &dialog) {
        auto &f = static_cast<frmPareto &>(dialog);
        // The action opens on dimension 0 and lists all four dimensions.
        EXPECT_EQ(f.cmbDimension->currentIndex(), 0);
        EXPECT_EQ(f.cmbDimension->count(), 4);
        f.cmbDimension->setCurrentIndex(1);
        // Edits on Time, then a switch to Product, so Time's edits exist only in the dialog when
        // Cancel is pressed.
        f.cmbElementosTipo->setCurrentIndex(4);
        f.opcVacio[1]->click();
        f.cmbDimension->setCurrentIndex(2);
        press(f, "cmdCancelar");
        return -1;
    });
    // Opens the dialog through the control's action rather than doAnalysis2.
    EXPECT_TRUE(control.doAction("DIMENSIONOPTIONS"));
    QStringList after;
    for (int i = 0; i < 4; ++i)
        after << recordText(rec(i));
    // Not one of the four records changed.
    EXPECT_EQ(after, before);
    EXPECT_NE(gesturetest::lastResult(control), result) << "the query ran again";
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DimensionOptions, OkRewritesAllRecordsAndKeepsTheUnvisitedOnes)
{
    QStringList before;
    for (int i = 0; i < 4; ++i)
        before << recordText(rec(i));
    // The unknown name opens dimension 0. Only Time is visited and edited.
    options("Nowhere", [](frmPareto &f) {
        EXPECT_EQ(f.cmbDimension->currentIndex(), 0) << "an unknown name opens dimension 0";
        f.cmbDimension->setCurrentIndex(1);
        f.opcVacio[1]->click();
    });
    EXPECT_EQ(recordText(rec(0)), before[0]);
    // Time got the edit, and every record the user never opened keeps its exact text.
    EXPECT_FALSE(rec(1).vacio);
    EXPECT_EQ(recordText(rec(2)), before[2]);
    EXPECT_EQ(recordText(rec(3)), before[3]);
}

TEST_F(DimensionOptions, ASlicerDimensionPicksOneMemberOnItsElementsTab)
{
    // Store is on the slicer (record 3). Its elements tab offers a single type, and the other tabs
    // are closed.
    options("Store", [](frmPareto &f) {
        EXPECT_EQ(f.cmbDimension->currentIndex(), 3);
        EXPECT_EQ(f.cmbElementosTipo->count(), 1);
        EXPECT_EQ(f.cmbElementosTipo->currentText(), "Heading field");
        EXPECT_FALSE(f.txtElementosNivel->isEnabled());
        for (int tab = 1; tab <= 3; ++tab)
            EXPECT_FALSE(f.TabOne1->isTabEnabled(tab));
        pick(f.trvElementosCampos, {"[Store].[All Stores]", "[Store].[USA]"});
        press(f, "cmdElementosPasa");
        // One member passed, shown by its key.
        EXPECT_EQ(rows(f.lstElementosCampos[1]), QStringList({"[Store].[USA]"}));
        // Its dimension node passes the first top member with depth 0.
        pick(f.trvElementosCampos, {"Store"});
        press(f, "cmdElementosPasa");
        // Passing the dimension's node replaced the list with its first top member at depth 0, so
        // the list never holds more than one member.
        EXPECT_EQ(rows(f.lstElementosCampos[0]), QStringList({"All Stores"}));
        EXPECT_EQ(rows(f.lstElementosCampos[2]), QStringList({"0"}));
        pick(f.trvElementosCampos, {"[Store].[All Stores]", "[Store].[USA]"});
        press(f, "cmdElementosPasa");
        // An empty level would be refused on a row dimension (see the validation cases).
        f.txtElementosNivel->setText(""); // not checked on the slicer
    });
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
    // The record stores type 7, even though the list showed one entry.
    EXPECT_EQ(rec(3).jerarquia, 7);
    EXPECT_EQ(rec(3).padreLlave, QStringList({"[Store].[USA]"}));
    EXPECT_EQ(rec(3).profundidad, 1);
    // The slicer now uses USA in place of All Stores.
    EXPECT_TRUE(control.queryState.currentMDX.endsWith(
        " WHERE ([Product].[All Products], [Store].[USA])\r\n\r\n"));
}

TEST_F(DimensionOptions, SpanishTextsAndLists)
{
    // Language 1 gives the Spanish captions and list entries. Cancel is pressed, so nothing is
    // written.
    control.language.LanguageID = 1;
    options(
        "Time",
        [](frmPareto &f) {
            EXPECT_EQ(f.windowTitle(), "Opciones de dimensión");
            EXPECT_EQ(f.TabOne1->tabCaption(3), "&Vacio");
            EXPECT_EQ(f.cmdPareto->text(), "&Aceptar");
            EXPECT_EQ(f.cmbElementosTipo->itemText(6), "Nodos de un nivel");
            EXPECT_EQ(f.cmbOpcionTipo->itemText(1), "Número de elementos");
            EXPECT_EQ(f.cmbOrdenTipo->itemText(4), "Descendente por valores");
            EXPECT_EQ(f.cmbOpcionTipoReg->itemText(1), "Valores inferiores");
            EXPECT_EQ(f.opcVacio[0]->text(), "Si");
            press(f, "cmdCancelar");
        },
        false);
    // Set back to 0 so that the second run, and any test after this one, gets English.
    control.language.LanguageID = 0;
    options(
        "Time",
        [](frmPareto &f) {
            EXPECT_EQ(f.windowTitle(), "Dimension options");
            EXPECT_EQ(f.TabOne1->tabCaption(2), "O&rder");
            EXPECT_EQ(f.lblVacio->text(), "Does empty cells should appear?");
            EXPECT_EQ(f.cmbElementosTipo->itemText(1), "Field's list");
            press(f, "cmdCancelar");
        },
        false);
}

TEST(ParetoRecords, ReadsOfMissingRecordsAndListsAreErrors)
{
    // The form is used on its own, with no control and no dialog shown, to test its record
    // readers.
    frmPareto f;
    // One record, numbered 1. Records 0 and 2 both throw below.
    f.redimVPareto(1);
    f.traePareto(1, 2, 0, 9, "[x]", 1, 0, {"a"}, true, {"T"}, {"K"}, 1, 3, 2, "Time");
    EXPECT_EQ(f.nombre(1), "Time");
    EXPECT_EQ(f.opcionValor(1), 0) << "ranking details only with a ranking";
    // The only key is read at index 1, so list indices start at 1 and index 2 is past the end.
    EXPECT_EQ(f.padreLlave(1, 1), "K");
    EXPECT_THROW(f.ordenCamposCount(1), platform::Error) << "no order: no order list";
    EXPECT_THROW(f.padreTexto(1, 2), platform::Error);
    EXPECT_THROW(f.lugar(2), platform::Error);
    EXPECT_THROW(f.padreTextoCount(0), platform::Error);
    // With no records left, even record 1 throws.
    f.redimVPareto(0);
    EXPECT_THROW(f.nombre(1), platform::Error);
}

TEST(DimensionOptionsWithoutCube, AreReportedAndRunNoQuery)
{
    // Declared before the control, so they catch its message and stay alive longer than it does.
    testing_support::ScriptedMsgBox boxes;
    ScriptedModalRunner runner;
    PelmoraC02 control;
    // Without a cube, the control reports one message, returns false and shows no dialog.
    EXPECT_FALSE(control.dimensionOptions());
    EXPECT_EQ(boxes.texts(), QStringList({"doAnalysis: Invalid property value"}));
    EXPECT_TRUE(runner.shown().isEmpty());
}

// A stored ranking without its value or field (as a view file may bring it) is refused at OK:
// the dialog turns to that dimension with its check's message, and nothing reaches the query
// until the user mends or clears it there.
TEST_F(DimensionOptions, OkIsRefusedWhileAStoredRankingIsHalfSet)
{
    const struct
    {
        const char *name;
        int kind;
        int value;
        QString field;
        QString message;
    } cases[] = {
        {"no value", 1, 0, sales, "The option's value must be greater than zero"},
        {"no field", 1, 3, QString(), "An order field must be chosen"},
        {"a percentage of 500", 3, 500, sales, "The percentage's value must be between 1 and 100"},
        {"the tree's root as its field", 1, 3, "<Cubo>", "An order field must be chosen"},
        {"a field of no member", 2, 3, "[Measures].[Profit]", "An order field must be chosen"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The half-set ranking sits on Measures, record 0, while the dialog opens on Time, so OK
        // has to find a record the user never opened.
        pelmora::OrderDim &measures = pelmora::orderDimAt(control.layoutState, 0);
        measures.opcionTipo = c.kind;
        measures.opcionValor = c.value;
        measures.opcionCampo = c.field;
        options("Time", [&c, this](frmPareto &f) {
            // The first OK is refused, and the dialog turns to Measures' Options tab with that
            // case's message.
            press(f, "cmdPareto");
            EXPECT_NE(f.result(), int(QDialog::Accepted));
            EXPECT_EQ(f.cmbDimension->currentText(), "Measures");
            EXPECT_EQ(f.TabOne1->currentTab(), 1);
            EXPECT_EQ(boxes.texts(), QStringList({c.message}));
            // Clearing the ranking lets the OK that options presses next pass.
            f.cmbOpcionTipo->setCurrentIndex(0);
        });
        EXPECT_EQ(rec(0).opcionTipo, 0);
        // The one box is the refusal, so the query after the accepted OK raised none.
        EXPECT_EQ(boxes.count(), 1) << "the query after OK runs";
        // Each case starts with no boxes, and record 0 is written again at the top of the loop.
        boxes.clear();
    }
}
