// The dimension options dialog shown for real on the display and worked with the mouse and
// the keyboard: the top quarter of the sales by a ranking chosen on the Options tab.
#include "Control/dimension-options/frmPareto.h"
#include "platform/widgets/TabStrip.h"
#include "platform/widgets/TreeView.h"
#include "tests/Control/core/GestureTestSupport.h"
#include "tests/support/Timing.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using platform::widgets::TreeView;
using testing_support::keyClick;
using testing_support::keyClicks;
using testing_support::mouseClick;
using testing_support::shownWaitMs;
using testing_support::windowClick;

namespace {

void clickNode(TreeView *tree, const QString &key)
{
    QTreeWidgetItem *item = tree->node(key);
    ASSERT_NE(item, nullptr) << key.toStdString();
    tree->scrollToItem(item);
    mouseClick(tree->viewport(), tree->visualItemRect(item).center());
}

// Opens a list with a click through the window and picks an entry with a click in its popup;
// the list then has the focus and shows `shown` (the entry itself unless told: a choice the
// dialog refuses leaves another).
void chooseByMouse(QComboBox *list, int entry, int shown = -1)
{
    windowClick(list);
    QAbstractItemView *popup = list->view();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, shownWaitMs))
        << list->objectName().toStdString() << ": the click did not open the list";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup->window(), shownWaitMs));
    const QRect item = popup->visualRect(list->model()->index(entry, 0));
    windowClick(popup->viewport(), item.center());
    EXPECT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, shownWaitMs));
    EXPECT_EQ(list->currentIndex(), shown < 0 ? entry : shown)
        << list->objectName().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), list);
}

void keepPicture(QWidget &form, const QString &name)
{
    QDir dir(QStringLiteral(PELMORA_TEST_PICTURES));
    dir.mkpath(QStringLiteral("dimension-options"));
    form.grab().save(dir.filePath(QStringLiteral("dimension-options/") + name + ".png"));
}

} // namespace

using ShownDimensionOptions = gesturetest::SalesControl;

TEST_F(ShownDimensionOptions, TheUserRanksTheQuartersWithMouseAndKeys)
{
    bool driven = false;
    QTimer::singleShot(0, [&driven] {
        auto *f = qobject_cast<frmPareto *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->cmbDimension->currentText(), "Time");

        auto *tabs = f->TabOne1->findChild<QTabBar *>();
        mouseClick(tabs, tabs->tabRect(1).center());
        EXPECT_EQ(f->TabOne1->currentTab(), 1);
        EXPECT_FALSE(f->txtOpcionValor->isEnabled());

        f->cmbOpcionTipo->setFocus();
        keyClick(f->cmbOpcionTipo, Qt::Key_Down); // "Number of elements"
        EXPECT_EQ(f->cmbOpcionTipo->currentIndex(), 1);
        ASSERT_TRUE(f->txtOpcionValor->isEnabled());
        mouseClick(f->txtOpcionValor);
        keyClicks(f->txtOpcionValor, "2");

        clickNode(f->trvOpcionCampo, "[Measures]");
        keyClick(f->trvOpcionCampo, Qt::Key_Right); // expands: the measures are read
        clickNode(f->trvOpcionCampo, "[Measures].[Sales]");

        // The Empty tab, then "No".
        mouseClick(tabs, tabs->tabRect(3).center());
        EXPECT_EQ(f->TabOne1->currentTab(), 3);
        mouseClick(f->opcVacio[1], QPoint(6, f->opcVacio[1]->height() / 2));
        EXPECT_FALSE(f->opcVacio[0]->isChecked());

        mouseClick(f->cmdPareto);
        driven = true;
    });
    // Never left open by a failed step.
    QTimer::singleShot(30000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    control.doAnalysis2("Time");
    EXPECT_TRUE(driven);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
    EXPECT_EQ(control.drillDown(2),
              "NON EMPTY TopCount(" + gesturetest::yearSet + ", 2, [Measures].[Sales])");
    // Two header rows, then the ranking's two rows: the year 1997 and its best quarter.
    EXPECT_EQ(control.grdResults->rows(), 4);
}

// The ranking kind and the order kind are chosen with the mouse: each list opens on a click,
// takes the focus and keeps the keys, and the dimension being edited stays the same.
TEST_F(ShownDimensionOptions, TheKindListsOpenOnAClickAndKeepTheKeys)
{
    bool driven = false;
    QTimer::singleShot(0, [&driven] {
        auto *f = qobject_cast<frmPareto *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        EXPECT_EQ(f->cmbDimension->currentText(), "Time");
        auto *tabs = f->TabOne1->findChild<QTabBar *>();

        struct KindList
        {
            int tab;
            QComboBox *list;
            int entry;        // chosen with the mouse
            QWidget *enabled; // one of the controls the choice enables
            int key;          // pressed afterwards
            const char *shown;
            const char *picture;
        };
        const KindList kinds[] = {
            {1, f->cmbOpcionTipo, 1, f->txtOpcionValor, Qt::Key_Down, "Sum of values",
             "options-tab"},
            {2, f->cmbOrdenTipo, 4, f->lstOrdenCampos, Qt::Key_Up, "Ascending by value",
             "order-tab"},
        };
        for (const KindList &k : kinds) {
            SCOPED_TRACE(k.list->objectName().toStdString());
            windowClick(tabs, tabs->tabRect(k.tab).center());
            ASSERT_EQ(f->TabOne1->currentTab(), k.tab);
            chooseByMouse(k.list, k.entry);
            EXPECT_TRUE(k.enabled->isEnabled());
            // The next key goes to the kind list, not to the dimension list.
            keyClick(QApplication::focusWidget(), k.key);
            EXPECT_EQ(k.list->currentText(), k.shown);
            EXPECT_EQ(f->cmbDimension->currentText(), "Time");
            keepPicture(*f, k.picture);
        }

        windowClick(f->cmdCancelar);
        driven = true;
    });
    QTimer::singleShot(30000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    const QStringList before = gesturetest::layoutOf(control);
    control.doAnalysis2("Time");
    EXPECT_TRUE(driven);
    EXPECT_EQ(gesturetest::layoutOf(control), before); // cancelled
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
}

// A ranking chosen on Measures without a value or field: the switch to Time is refused with the
// check's message and the dialog stays on Measures' Options tab. Set back to "All elements",
// the switch goes through, a valid ranking on Time is accepted and the query runs.
TEST_F(ShownDimensionOptions, AHalfSetRankingIsRefusedWhenLeavingItsDimension)
{
    bool driven = false;
    QTimer::singleShot(0, [this, &driven] {
        auto *f = qobject_cast<frmPareto *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        EXPECT_EQ(f->cmbDimension->currentText(), "Measures");
        auto *tabs = f->TabOne1->findChild<QTabBar *>();

        windowClick(tabs, tabs->tabRect(1).center());
        chooseByMouse(f->cmbOpcionTipo, 1); // "Number of elements", no value, no field
        keepPicture(*f, "half-set-ranking");
        chooseByMouse(f->cmbDimension, 1, 0); // Time: refused
        EXPECT_EQ(boxes.texts(), QStringList({"The option's value must be greater than zero"}));
        EXPECT_EQ(f->cmbDimension->currentText(), "Measures");
        EXPECT_EQ(f->TabOne1->currentTab(), 1);
        EXPECT_EQ(f->cmbOpcionTipo->currentIndex(), 1);

        // A value but still no field: refused again, with the field's message.
        windowClick(f->txtOpcionValor);
        keyClicks(f->txtOpcionValor, "2");
        chooseByMouse(f->cmbDimension, 1, 0);
        EXPECT_EQ(boxes.texts().value(1), "An order field must be chosen");
        EXPECT_EQ(f->cmbDimension->currentText(), "Measures");

        windowClick(tabs, tabs->tabRect(1).center());
        chooseByMouse(f->cmbOpcionTipo, 0); // "All elements"
        chooseByMouse(f->cmbDimension, 1);
        EXPECT_EQ(f->cmbDimension->currentText(), "Time");
        EXPECT_EQ(boxes.count(), 2);

        windowClick(tabs, tabs->tabRect(1).center());
        chooseByMouse(f->cmbOpcionTipo, 1);
        windowClick(f->txtOpcionValor);
        keyClicks(f->txtOpcionValor, "2");
        clickNode(f->trvOpcionCampo, "[Measures]");
        keyClick(f->trvOpcionCampo, Qt::Key_Right);
        clickNode(f->trvOpcionCampo, "[Measures].[Sales]");
        keepPicture(*f, "valid-ranking-on-time");
        windowClick(f->cmdPareto);
        driven = true;
    });
    QTimer::singleShot(30000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    control.doAnalysis2("Measures");
    EXPECT_TRUE(driven);
    EXPECT_EQ(boxes.count(), 2) << boxes.texts().join(u';').toStdString();
    EXPECT_EQ(pelmora::orderDimAt(control.layoutState, 0).opcionTipo, 0);
    EXPECT_EQ(control.drillDown(2),
              "TopCount(" + gesturetest::yearSet + ", 2, [Measures].[Sales])");
    EXPECT_EQ(control.grdResults->rows(), 4);
    EXPECT_EQ(boxes.count(), 2) << "every later query runs";
}

// Values typed that no ranking runs with (one past a Long's range, 0, a percentage of 500) and
// a level count past a Long's range: OK shows the check's message and the dialog stays on the
// tab to mend; a valid value then goes through to the query.
TEST_F(ShownDimensionOptions, ValuesNoRankingRunsWithAreRefusedOnOk)
{
    bool driven = false;
    QTimer::singleShot(0, [this, &driven] {
        auto *f = qobject_cast<frmPareto *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        EXPECT_EQ(f->cmbDimension->currentText(), "Time");
        auto *tabs = f->TabOne1->findChild<QTabBar *>();
        const auto typeOver = [](QLineEdit *box, const QString &text) {
            windowClick(box);
            keyClick(box, Qt::Key_A, QString(), Qt::ControlModifier);
            keyClicks(box, text);
        };

        // The level count first: past a Long's range it could not be stored.
        typeOver(f->txtElementosNivel, "99999999999");
        windowClick(f->cmdPareto);
        EXPECT_EQ(boxes.texts().value(0), "The hierarchy level must be between 1 and 2147483647");
        EXPECT_EQ(f->TabOne1->currentTab(), 0);
        typeOver(f->txtElementosNivel, "1");

        windowClick(tabs, tabs->tabRect(1).center());
        const struct
        {
            const char *name;
            int kind;
            const char *value;
            const char *message;
        } cases[] = {
            {"past a Long", 1, "99999999999",
             "The option's value must be between 1 and 2147483647"},
            {"zero", 2, "0", "The option's value must be greater than zero"},
            {"percentage of 500", 3, "500", "The percentage's value must be between 1 and 100"},
            {"percentage past a Long", 3, "99999999999",
             "The percentage's value must be between 1 and 100"},
        };
        bool fieldChosen = false;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            boxes.clear();
            if (f->cmbOpcionTipo->currentIndex() != c.kind)
                chooseByMouse(f->cmbOpcionTipo, c.kind);
            if (!fieldChosen) {
                clickNode(f->trvOpcionCampo, "[Measures]");
                keyClick(f->trvOpcionCampo, Qt::Key_Right);
                clickNode(f->trvOpcionCampo, "[Measures].[Sales]");
                fieldChosen = true;
            }
            typeOver(f->txtOpcionValor, c.value);
            windowClick(f->cmdPareto);
            EXPECT_EQ(boxes.texts(), QStringList({c.message}));
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(f->TabOne1->currentTab(), 1);
            keepPicture(*f, "refused-" + QString::fromLatin1(c.name).replace(u' ', u'-'));
        }
        boxes.clear();
        typeOver(f->txtOpcionValor, "50");
        windowClick(f->cmdPareto);
        driven = true;
    });
    QTimer::singleShot(30000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    control.doAnalysis2("Time");
    EXPECT_TRUE(driven);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
    EXPECT_EQ(control.drillDown(2),
              "TopPercent(" + gesturetest::yearSet + ", 50, [Measures].[Sales])");
}

// A header dimension's Options tab is closed; a ranking its record holds, half set, neither
// stops OK on it nor on another dimension.
TEST_F(ShownDimensionOptions, AHeaderDimensionsRankingDoesNotStopOk)
{
    pelmora::OrderDim &store = pelmora::orderDimAt(control.layoutState, 3);
    ASSERT_EQ(store.lugar, pelmora::Slicer);
    store.opcionTipo = 1;
    store.opcionValor = 0;
    store.opcionCampo.clear();
    for (const char *shown : {"Store", "Time"}) {
        SCOPED_TRACE(shown);
        bool driven = false;
        QTimer::singleShot(0, [shown, &driven] {
            auto *f = qobject_cast<frmPareto *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
            f->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            EXPECT_EQ(f->cmbDimension->currentText(), shown);
            windowClick(f->cmdPareto);
            driven = true;
        });
        QTimer::singleShot(30000, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        control.doAnalysis2(shown);
        EXPECT_TRUE(driven);
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
        EXPECT_FALSE(QApplication::activeModalWidget()) << "OK closed the dialog";
    }
}
