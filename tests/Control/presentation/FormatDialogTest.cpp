// The format dialog's handlers and its sample grid, read back from the grid layer.
#include "Control/core/ControlState.h"
#include "Control/presentation/FormatDialog.h"
#include "platform/forms/FontObject.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridLines.h"
#include "platform/widgets/TabStrip.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

using platform::grid::CellSetting;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;

namespace {

// Fixture giving each test a fresh frmFormato in a fixed state. The state is an English locale,
// known sample colours, and thresholds 500 and 1000. The tests read boxes for the message texts
// shown, and script runner to answer the modal dialogs the handlers open.
class FormatDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The US English default fixes the separators in the sample's shown numbers, e.g.
        // "-(1,234.50)" in the data format test. TearDown sets the default back to the C locale so
        // later tests do not inherit it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Language 0 gives the English messages the tests expect. NumericBoxesRefuseText and the
        // range test switch to 1 for the Spanish texts.
        f.vLanguageId = 0;
        f.Form_Load();
        f.creaDatos();
        f.ponElementos();
        // Unpainted sample cells read back these colours: back(3, 2) is 0xFFFFFF once a slot is
        // turned off, and fore(4, 1) stays 1 while only slot 1 paints that cell.
        f.vBackColorData = 0xFFFFFF;
        f.vForeColorData = 0x000001;
        // The first box holds the minimum and the second the maximum. actualizaFormato then
        // repaints the sample with every setting above, so each test starts from a painted grid.
        f.txtVal[0]->setText("500");
        f.txtVal[1]->setText("1000");
        f.actualizaFormato();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Reads one colour setting of cell (row, col) as an int, so expectations compare plain hex
    // colours.
    int back(int row, int col) const
    {
        return f.fg->cell(CellSetting::BackColor, row, col).toInt();
    }
    int fore(int row, int col) const
    {
        return f.fg->cell(CellSetting::ForeColor, row, col).toInt();
    }

    // Slot colours 0x10 + k, all off.
    void slotColors()
    {
        // Slot k gets colour 0x10 + k, so an expected 0x13 names slot 3. Every slot starts off, so
        // a test turns on only the slots it checks.
        for (int k = 0; k < 6; ++k) {
            f.thresholdColor(k) = 0x10 + k;
            f.thresholdOn(k) = false;
        }
    }

    // Members are constructed in declaration order, so boxes and runner exist before f and are
    // destroyed after it.
    ScriptedMsgBox boxes;
    ScriptedModalRunner runner;
    frmFormato f;
};

TEST_F(FormatDialog, SignColouringPaintsOnlyTheCellsOfTheSlot)
{
    slotColors();
    // Value type 1 selects the first tab and the sign colouring. Slot 0 colours only the negative
    // sample at (3, 2) in the 14 by 3 block checked below.
    f.vValueType = 1;
    f.thresholdOn(0) = true;
    f.actualizaFormato();
    EXPECT_EQ(f.TabOne3->currentTab(), 0);
    EXPECT_TRUE(f.cmdPN[0]->isChecked());
    EXPECT_FALSE(f.cmdPN[1]->isChecked());
    for (int r = 1; r < 15; ++r) {
        for (int c = 1; c < 4; ++c) {
            const bool negative = r == 3 && c == 2;
            EXPECT_EQ(back(r, c), negative ? 0x10 : 0xFFFFFF) << r << "," << c;
        }
    }
    // Changing slots repaints from scratch. Slot 1 gives the back of (4, 1), slot 5 gives the fore
    // of (5, 3), and slot 0's colour at (3, 2) is cleared.
    f.thresholdOn(0) = false;
    f.thresholdOn(1) = true;
    f.thresholdOn(5) = true;
    f.actualizaFormato();
    EXPECT_EQ(back(4, 1), 0x11);
    EXPECT_EQ(back(3, 2), 0xFFFFFF); // the earlier colouring is gone
    EXPECT_EQ(fore(4, 1), 1);
    EXPECT_EQ(fore(5, 3), 0x15);
}

TEST_F(FormatDialog, ThresholdBandsPaintByTheBoxes)
{
    slotColors();
    // Row 5 holds 500, 750 and 1000 against the thresholds 500 and 1000: one value at the minimum,
    // one between, one at the maximum.
    f.fg->setTextMatrix(5, 1, "500");
    f.fg->setTextMatrix(5, 2, "750");
    f.fg->setTextMatrix(5, 3, "1000");
    for (int k = 0; k < 6; ++k)
        f.thresholdOn(k) = true;
    // Value type 2 selects the second tab. Slots 0 to 2 give the back colours of the low, middle
    // and high bands, and slots 3 to 5 give the fore colours.
    f.vValueType = 2;
    f.actualizaFormato();
    EXPECT_EQ(f.TabOne3->currentTab(), 1);
    EXPECT_FALSE(f.chkVN->isChecked());
    EXPECT_EQ(f.vValueType, 2);
    // The second page's buttons mirror the slot flags, so button 4 is checked because slot 4 is
    // on.
    EXPECT_TRUE(f.cmdSemaforo[4]->isChecked());
    EXPECT_EQ(back(5, 1), 0x10);
    EXPECT_EQ(fore(5, 1), 0x13);
    EXPECT_EQ(back(5, 2), 0x11);
    EXPECT_EQ(fore(5, 2), 0x14);
    EXPECT_EQ(back(5, 3), 0x12);
    EXPECT_EQ(fore(5, 3), 0x15);
    EXPECT_EQ(back(3, 2), 0x10); // the negative sample
    // Equal bounds: the later slot wins.
    f.txtVal[1]->setText("500");
    // No actualizaFormato call follows the box change, so the text change alone repaints the
    // sample.
    EXPECT_EQ(back(5, 1), 0x12);
    EXPECT_EQ(fore(5, 1), 0x15);
}

TEST_F(FormatDialog, SubtotalFormatPaintsRowOneAndGoesAway)
{
    // Each subtotal colour differs from the sample's defaults, so the cells read below show which
    // setting reached them.
    f.vBackColorDataSubtotal = 0x00FF00;
    f.vForeColorDataSubtotal = 0x0000FF;
    f.vBackColorSubtotal = 0x808080;
    platform::forms::FontObject &subtotal = pelmora::fontOf(f.vFontDataSubtotal);
    subtotal.setBold(true);
    // Checking chkSubtotal1 also checks chkSubtotal and sets vFormatSubtotal. Only row 1 is
    // painted: data colours in columns 2 and 3, the header back colour in column 0, and bold in
    // column 1. Row 2 keeps 0xFFFFFF.
    f.chkSubtotal1->setChecked(true);
    EXPECT_TRUE(f.chkSubtotal->isChecked());
    EXPECT_TRUE(f.vFormatSubtotal);
    EXPECT_EQ(back(1, 2), 0x00FF00);
    EXPECT_EQ(fore(1, 3), 0x0000FF);
    EXPECT_EQ(back(1, 0), 0x808080);
    EXPECT_TRUE(f.fg->cell(CellSetting::FontBold, 1, 1).toBool());
    EXPECT_EQ(back(2, 2), 0xFFFFFF);
    // Unchecking the other box clears both boxes and the flag, and row 1 returns to the plain
    // look.
    f.chkSubtotal->setChecked(false);
    EXPECT_FALSE(f.chkSubtotal1->isChecked());
    EXPECT_FALSE(f.vFormatSubtotal);
    EXPECT_EQ(back(1, 2), 0xFFFFFF);
    EXPECT_FALSE(f.fg->cell(CellSetting::FontBold, 1, 1).toBool());
}

TEST_F(FormatDialog, EveryGridLineStyleReachesTheSample)
{
    ASSERT_EQ(f.cmbGridLinesData->count(), platform::grid::MaxGridLineStyle + 1);
    // The two combos get styles in opposite orders, so each pass shows that the data lines and the
    // fixed lines are set independently. For example, style 0 goes to gridLines while
    // MaxGridLineStyle goes to gridLinesFixed.
    for (int style = 0; style <= platform::grid::MaxGridLineStyle; ++style) {
        f.cmbGridLinesData->setCurrentIndex(style);
        f.cmbGridLines->setCurrentIndex(platform::grid::MaxGridLineStyle - style);
        EXPECT_EQ(f.fg->gridLines(), style);
        EXPECT_EQ(f.fg->gridLinesFixed(), platform::grid::MaxGridLineStyle - style);
        EXPECT_EQ(f.vGridLinesData, style);
    }
    // Item labels are spot-checked at two indexes of the fixed-lines list.
    EXPECT_EQ(f.cmbGridLines->itemText(10), "Raised vertical");
    EXPECT_EQ(f.cmbGridLines->itemText(13), "Excel");
}

TEST_F(FormatDialog, TheDataFormatShowsInTheDataColumnsOnly)
{
    // Column 2 is a data column. Column 0 is a header column that keeps its own text "Y6" whatever
    // format is chosen.
    f.fg->setTextMatrix(6, 2, "-1234.5");
    f.lstFormat->setCurrentRow(5); // "(#,##0.00)"
    EXPECT_EQ(f.vDataFormat, "(#,##0.00)");
    EXPECT_EQ(f.fg->cell(CellSetting::TextDisplay, 6, 2).toString(), "-(1,234.50)");
    EXPECT_EQ(f.fg->cell(CellSetting::TextDisplay, 6, 0).toString(), "Y6");
    // The custom text replaces the list's format, so the same value shows as "-1234.5".
    f.txtCustom->setText("0.0");
    EXPECT_EQ(f.fg->cell(CellSetting::TextDisplay, 6, 2).toString(), "-1234.5");
}

TEST_F(FormatDialog, NumericBoxesRefuseText)
{
    // Thresholds: the message, then the last accepted whole number.
    f.txtVal[0]->setText("12.6");
    f.txtVal[0]->setText("abc");
    EXPECT_EQ(boxes.texts(), QStringList{"The value must be numeric"});
    EXPECT_EQ(f.txtVal[0]->text(), "13");
    // Language 1 gives the Spanish message, and the box returns to its last accepted 1000.
    f.vLanguageId = 1;
    f.txtVal[1]->setText("x");
    EXPECT_EQ(boxes.texts().last(), "El valor debe ser númerico");
    EXPECT_EQ(f.txtVal[1]->text(), "1000");
    // Beyond 32 bits: accepted as typed, nothing fails.
    f.txtVal[1]->setText("99999999999");
    EXPECT_EQ(f.txtVal[1]->text(), "99999999999");
    // Width and level boxes: "1" without a message.
    boxes.clear();
    f.txtGridLinesWidth->setText("wide");
    EXPECT_EQ(f.txtGridLinesWidth->text(), "1");
    EXPECT_EQ(f.vGridLinesWidth, 1);
    f.txtGridLinesWidth->setText("3");
    EXPECT_EQ(f.fg->gridLineWidth(), 3);
    // "70000" is refused like "wide": the box shows "1".
    f.txtSubtotalNivel->setText("70000");
    EXPECT_EQ(f.txtSubtotalNivel->text(), "1");
    // The two level boxes mirror each other. Emptying txtSubtotalNivel1 puts "1" in
    // txtSubtotalNivel and sets the level to 1.
    f.txtSubtotalNivel->setText("2");
    EXPECT_EQ(f.txtSubtotalNivel1->text(), "2");
    EXPECT_EQ(f.vFormatSubtotalLevel, 2);
    f.txtSubtotalNivel1->setText("");
    EXPECT_EQ(f.txtSubtotalNivel->text(), "1");
    EXPECT_EQ(f.vFormatSubtotalLevel, 1);
    EXPECT_EQ(boxes.count(), 0);
}

// A threshold typed (or pasted) past the 32-bit range is refused as a text that is not a number
// is: the message of the dialog's language, naming the range, then the box's last accepted
// whole number. A number set by code (a stored threshold) stays as it is.
TEST_F(FormatDialog, TypedThresholdsPastTheWholeNumberRangeAreRefused)
{
    // Each case gives the language, the box index (0 minimum, 1 maximum), the text inserted, the
    // text expected afterwards, and the messages expected. A refused case falls back to the reset
    // value, 500 or 1000.
    const QString english = "The value must be between -2147483648 and 2147483647";
    const struct
    {
        const char *name;
        int language;
        int box;
        QString typed;
        QString shown;
        QStringList messages;
    } cases[] = {
        {"the largest whole number", 0, 0, "2147483647", "2147483647", {}},
        {"the smallest whole number", 0, 0, "-2147483648", "-2147483648", {}},
        {"one past the largest", 0, 0, "2147483648", "500", {english}},
        {"one past the smallest", 0, 1, "-2147483649", "1000", {english}},
        {"an exponent past the range", 0, 1, "1E+10", "1000", {english}},
        {"a fraction rounding past the range", 0, 0, "2147483647.5", "500", {english}},
        {"in Spanish",
         1,
         1,
         "99999999999",
         "1000",
         {"El valor debe estar entre -2147483648 y 2147483647"}},
        {"another language: no message", 2, 0, "99999999999", "500", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes are reset by code before boxes.clear, so any message from the reset is dropped
        // from the case's check.
        f.txtVal[0]->setText("500");
        f.txtVal[1]->setText("1000");
        boxes.clear();
        f.vLanguageId = c.language;
        QLineEdit *box = f.txtVal[size_t(c.box)];
        // selectAll followed by insert replaces the whole text as an edit, unlike the setText of
        // the last block. So "2147483647.5" is refused because it rounds past the range.
        box->selectAll();
        box->insert(c.typed); // as typed: the box is modified
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(boxes.texts(), c.messages);
        // The box's kept number is the one shown: a text that is not a number brings it back.
        box->selectAll();
        box->insert("x");
        EXPECT_EQ(box->text(), c.shown);
    }
    boxes.clear();
    // Set by code, the same kind of out-of-range text is kept without a message.
    f.txtVal[0]->setText("1E+11"); // from the control's stored threshold
    EXPECT_EQ(f.txtVal[0]->text(), "1E+11");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FormatDialog, TheMaximumNeverStaysBelowTheMinimum)
{
    // A maximum of 400, below the minimum 500, is raised to 500. The later minimum of 2000 leaves
    // the maximum at 500.
    f.txtVal[1]->setText("400");
    EXPECT_EQ(f.txtVal[1]->text(), "500");
    f.txtVal[0]->setText("2000"); // a minimum above the maximum is left as typed
    EXPECT_EQ(f.txtVal[0]->text(), "2000");
    EXPECT_EQ(f.txtVal[1]->text(), "500");
}

TEST_F(FormatDialog, ValueTypeFollowsTheBoxAndTheTab)
{
    // While chkVN is checked the value type stays 0 whatever the tab. Unchecked, tab 1 gives 2 and
    // tab 0 gives 1.
    f.chkVN->setChecked(true);
    EXPECT_EQ(f.vValueType, 0);
    f.TabOne3->setCurrentTab(1);
    EXPECT_EQ(f.vValueType, 0);
    f.chkVN->setChecked(false);
    EXPECT_EQ(f.vValueType, 2);
    f.TabOne3->setCurrentTab(0);
    EXPECT_EQ(f.vValueType, 1);
}

TEST_F(FormatDialog, ASlotButtonTogglesAndACancelledColourLeavesItOff)
{
    slotColors();
    f.vValueType = 1;
    // Cancelled colour dialog: the slot stays off.
    runner.then([](QDialog &) { return int(QDialog::Rejected); });
    f.cmdPN[0]->click();
    EXPECT_FALSE(f.thresholdOn(0));
    EXPECT_FALSE(f.cmdPN[0]->isChecked());
    EXPECT_EQ(back(3, 2), 0xFFFFFF);
    // A colour chosen: on, painted, shown on both pages.
    runner.then([](QDialog &dialog) {
        // The red component 0x40 comes back as 0x40 from thresholdColor, so red lands in the low
        // byte.
        static_cast<QColorDialog &>(dialog).setCurrentColor(QColor(0x40, 0, 0));
        return int(QDialog::Accepted);
    });
    f.cmdPN[0]->click();
    EXPECT_TRUE(f.thresholdOn(0));
    EXPECT_EQ(f.thresholdColor(0), 0x40);
    EXPECT_TRUE(f.cmdSemaforo[0]->isChecked());
    EXPECT_EQ(back(3, 2), 0x40);
    // Clicking again turns it off without a dialog.
    f.cmdSemaforo[0]->click();
    EXPECT_FALSE(f.thresholdOn(0));
    EXPECT_FALSE(f.cmdPN[0]->isChecked());
    EXPECT_EQ(back(3, 2), 0xFFFFFF);
    // Both queued answers were used, and no dialog opened without one.
    EXPECT_TRUE(runner.done());
    EXPECT_EQ(runner.unexpected(), 0);
}

TEST_F(FormatDialog, ACancelledColourListChoiceKeepsTheColour)
{
    f.vGridColor = 0x123456;
    runner.then([](QDialog &) { return int(QDialog::Rejected); });
    // Choosing row 9 opens the colour dialog. Rejected leaves vGridColor as it was.
    f.lstColor->setCurrentRow(9);
    EXPECT_EQ(f.vGridColor, 0x123456);
    EXPECT_EQ(runner.shown(), QStringList{"colorDialog"});
}

TEST_F(FormatDialog, AppearanceComesFromTheList)
{
    // The order 2, 0, 1 makes every row differ from the previous one, so each change is seen.
    for (int a : {2, 0, 1}) {
        f.lstAppearance->setCurrentRow(a);
        EXPECT_EQ(f.fg->appearance(), a);
    }
}

} // namespace
