/*
 * Tests the widget layer: a list of pictures numbered from 1, a toolbar whose buttons are numbered
 * from 1 and draw their pictures from such a list, a panel stacking panes at natural, fixed or
 * elastic heights, a file dialog wrapper, and theme icon lookup. Solid-colour icons and a
 * centre-pixel reader let a test tell which picture a widget shows. Dialog tests queue a callback
 * with ScriptedModalRunner::then for each dialog they expect before calling showSave or showOpen;
 * the callback gets the dialog, inspects or fills it in, and returns the result code it closes
 * with.
 */
#include "platform/forms/ScreenTwips.h"
#include "platform/runtime/Error.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/ElasticPanel.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ThemeIcons.h"
#include "platform/widgets/Toolbar.h"
#include "tests/support/ScriptedModalRunner.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

using namespace platform::widgets;
using platform::forms::pixelsToTwipsY;
using platform::forms::twipsToPixelsX;
using platform::forms::twipsToPixelsY;
using testing_support::ScriptedModalRunner;

namespace {

// A solid 16x16 square, so any pixel of it identifies the picture a widget shows.
QIcon colourIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Samples the middle of a 16x16 rendering, which for colourIcon pictures is the fill colour.
QRgb centre(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

// Renders at 32x32 and reports whether any pixel has non-zero alpha, telling an icon that draws
// something from a blank one.
bool hasOpaquePixels(const QIcon &icon)
{
    const QImage image = icon.pixmap(32, 32).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

// Pictures are numbered from 1 as added; indexOfKey matches keys with case ("Red" finds nothing)
// and answers 0 for no match, while image() raises platform::Error for 0, negative numbers and
// numbers past the count.
TEST(ImageList, NumbersPicturesFromOneAndFindsKeys)
{
    ImageList images;
    EXPECT_EQ(images.add(colourIcon(Qt::red), "red"), 1);
    EXPECT_EQ(images.add(colourIcon(Qt::blue)), 2);
    EXPECT_EQ(images.count(), 2);
    EXPECT_EQ(centre(images.image(1)), QColor(Qt::red).rgb());
    EXPECT_EQ(images.indexOfKey("red"), 1);
    EXPECT_EQ(images.indexOfKey("Red"), 0);
    EXPECT_EQ(images.indexOfKey("none"), 0);
    for (int bad : {0, 3, -1})
        EXPECT_THROW(images.image(bad), platform::Error) << bad;
}

// A toolbar of three items over a two-picture list: item 1 is open with picture 1, item 2 a
// separator, item 3 save with picture 2.
class ToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        images.add(colourIcon(Qt::red));
        images.add(colourIcon(Qt::blue));
        toolbar.setImageList(&images);
        toolbar.addButton("open", ButtonStyle::Default, 1, "Open it");
        toolbar.addButton(QString(), ButtonStyle::Separator);
        toolbar.addButton("save", ButtonStyle::Default, 2, "Save it");
    }

    // Declared before toolbar, so it is destroyed after it and outlives the toolbar's pointer to
    // it.
    ImageList images;
    Toolbar toolbar;
};

// Items are numbered from 1 like the pictures, separator included, and button 3 shows picture 2,
// the blue one.
TEST_F(ToolbarTest, ReachesItemsByNumberWithKeysTooltipsAndPictures)
{
    ASSERT_EQ(toolbar.buttonCount(), 3);
    EXPECT_EQ(toolbar.button(1)->key(), "open");
    EXPECT_EQ(toolbar.button(1)->toolTipText(), "Open it");
    EXPECT_EQ(toolbar.button(2)->style(), ButtonStyle::Separator);
    EXPECT_TRUE(toolbar.button(2)->action()->isSeparator());
    EXPECT_EQ(toolbar.button(3)->index(), 3);
    EXPECT_EQ(centre(toolbar.button(3)->action()->icon()), QColor(Qt::blue).rgb());
    for (int bad : {0, 4, -2})
        EXPECT_THROW(toolbar.button(bad), platform::Error) << bad;

    // A picture number outside the list shows none instead of failing.
    toolbar.button(1)->setImage(9);
    // With only two pictures in the list, number 9 leaves the button with a null icon.
    EXPECT_TRUE(toolbar.button(1)->action()->icon().isNull());
}

// An item's isVisible reports its own setting, so button 1 stays visible while the toolbar itself
// is hidden, and changes made meanwhile still take.
TEST_F(ToolbarTest, ItemVisibilityIsTheItemsOwnEvenWhileTheToolbarIsHidden)
{
    toolbar.hide();
    toolbar.button(2)->setVisible(false);
    toolbar.button(3)->setVisible(false);
    EXPECT_TRUE(toolbar.button(1)->isVisible());
    EXPECT_FALSE(toolbar.button(2)->isVisible());
    EXPECT_FALSE(toolbar.button(3)->isVisible());
    toolbar.button(3)->setVisible(true);
    EXPECT_TRUE(toolbar.button(3)->isVisible());
}

// Triggering an action emits buttonClick with its button, in the order triggered.
TEST_F(ToolbarTest, PressingAButtonReportsThatButton)
{
    QStringList pressed;
    QObject::connect(&toolbar, &Toolbar::buttonClick,
                     [&](ToolbarButton *button) { pressed << button->key(); });
    toolbar.button(3)->action()->trigger();
    toolbar.button(1)->action()->trigger();
    toolbar.button(2)->action()->trigger(); // a separator is never pressed
    EXPECT_EQ(pressed, QStringList({"save", "open"}));
}

// Refilling the list updates the buttons at once: button 1 shows the new green picture 1, and
// button 3's picture 2 no longer exists, so its icon is null.
TEST_F(ToolbarTest, FollowsChangesOfItsImageList)
{
    images.clear();
    images.add(colourIcon(Qt::green));
    EXPECT_EQ(centre(toolbar.button(1)->action()->icon()), QColor(Qt::green).rgb());
    EXPECT_TRUE(toolbar.button(3)->action()->icon().isNull());
}

// A shown 300x400 panel of four labels: pane 0 at its natural height, pane 1 at 1440 twips, panes
// 2 and 3 sharing what is left.
class ElasticPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            panes[i] = new QLabel(QString("pane %1").arg(i));
        }
        panel.addPane(panes[0], ElasticPanel::NaturalSize);
        panel.addPane(panes[1], 1440);
        panel.addPane(panes[2], ElasticPanel::ElasticSize);
        panel.addPane(panes[3], ElasticPanel::ElasticSize);
        panel.resize(300, 400);
        panel.show();
    }

    // Activates the layout first so the geometry reflects the latest change without an event loop
    // pass; a hidden pane reports -1.
    QList<int> heights()
    {
        panel.layout()->activate();
        QList<int> result;
        for (QLabel *pane : panes)
            result << (pane->isHidden() ? -1 : pane->height());
        return result;
    }

    ElasticPanel panel;
    QLabel *panes[4] = {};
};

// The rest is split between the two elastic panes with any odd pixel going to the upper one: a
// rest of 285 gives 143 and 142.
TEST_F(ElasticPanelTest, StacksPanesAndSharesTheRestAmongElasticOnes)
{
    const int natural = panes[0]->sizeHint().height();
    const int fixed = twipsToPixelsY(1440);
    const int rest = 400 - natural - fixed;
    EXPECT_EQ(heights(), QList<int>({natural, fixed, rest - rest / 2, rest / 2}));
    EXPECT_EQ(panes[1]->y(), natural);
    // Panes stack without gaps from the top, the last ending at the panel's bottom, each spanning
    // the full width.
    EXPECT_EQ(panes[3]->y() + panes[3]->height(), 400);
    EXPECT_EQ(panes[2]->width(), 300);

    panel.resize(300, 600); // the elastic panes take the growth
    const int grown = 600 - natural - fixed;
    EXPECT_EQ(heights(), QList<int>({natural, fixed, grown - grown / 2, grown / 2}));
}

// Hidden panes take no height, so the one visible elastic pane gets all of 400 minus the natural
// pane, starting right under it.
TEST_F(ElasticPanelTest, HiddenPanesTakeNoRoom)
{
    panes[1]->hide();
    panes[3]->hide();
    const int natural = panes[0]->sizeHint().height();
    EXPECT_EQ(heights(), QList<int>({natural, -1, 400 - natural, -1}));
    EXPECT_EQ(panes[2]->y(), natural);
}

// Space runs out from the top: the natural pane is served in full, the fixed pane gets what
// remains, half its height, and the elastic panes get 0.
TEST_F(ElasticPanelTest, ATooSmallPanelServesPanesFromTheTop)
{
    const int natural = panes[0]->sizeHint().height();
    const int fixed = twipsToPixelsY(1440);
    panel.resize(300, natural + fixed / 2);
    EXPECT_EQ(heights(), QList<int>({natural, fixed / 2, 0, 0}));
}

// Kind 4 holds a pane's size setting: NaturalSize, ElasticSize or a height in twips.
TEST_F(ElasticPanelTest, PaneValuesHoldTheSizeSettings)
{
    EXPECT_EQ(panel.paneValue(ElasticPanel::PaneSizeValue, 0), ElasticPanel::NaturalSize);
    EXPECT_EQ(panel.paneValue(4, 1), 1440);
    EXPECT_EQ(panel.paneValue(4, 2), ElasticPanel::ElasticSize);

    panel.setPaneValue(4, 2, 2880); // the matrix gets a fixed height, the chart the rest
    panel.setPaneValue(4, 1, -7);   // anything below -1 counts as natural
    EXPECT_EQ(panel.paneValue(4, 2), 2880);
    EXPECT_EQ(panel.paneValue(4, 1), ElasticPanel::NaturalSize);
    const QList<int> h = heights();
    EXPECT_EQ(h[1], panes[1]->sizeHint().height());
    EXPECT_EQ(h[2], twipsToPixelsY(2880));
    // Pane 3, now the only elastic pane, takes whatever the other three leave of the 400.
    EXPECT_EQ(h[0] + h[1] + h[2] + h[3], 400);

    // The four panes are numbered 0 to 3, so panes 4 and -1 are out of range, and kinds 6 and 0
    // are unknown; reads and writes raise alike.
    for (auto [kind, pane] : {std::pair{4, 4}, {4, -1}, {5, 4}, {6, 0}, {0, 0}}) {
        EXPECT_THROW(panel.paneValue(kind, pane), platform::Error) << kind << "," << pane;
        EXPECT_THROW(panel.setPaneValue(kind, pane, 1), platform::Error) << kind << "," << pane;
    }
}

// Kind 5 is a strip in twips at a pane's right: it narrows that pane's widget from the right and
// changes no height and no other pane.
TEST_F(ElasticPanelTest, AStripAtAPanesRightNarrowsItsWidgetOnly)
{
    EXPECT_EQ(panel.paneValue(ElasticPanel::PaneStripValue, 0), 0);
    const QList<int> before = heights();
    panel.setPaneValue(ElasticPanel::PaneStripValue, 0, 1440);
    EXPECT_EQ(panel.paneValue(5, 0), 1440);
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(panes[0]->width(), 300 - twipsToPixelsX(1440));
    EXPECT_EQ(panes[0]->x(), 0);
    EXPECT_EQ(panes[1]->width(), 300);

    panel.setPaneValue(5, 0, 99999); // wider than the panel: the widget gets nothing
    panel.layout()->activate();
    EXPECT_EQ(panes[0]->width(), 0);
    panel.setPaneValue(5, 0, -3); // below 0 is no strip
    panel.layout()->activate();
    EXPECT_EQ(panel.paneValue(5, 0), 0);
    // A setting below 0 is stored as 0, and the widget gets the full 300 back.
    EXPECT_EQ(panes[0]->width(), 300);
}

// setPaneWidget swaps the widget in a pane but keeps the pane's size setting; the old widget comes
// back detached, and the new one is parented to the panel and shown.
TEST_F(ElasticPanelTest, AnotherWidgetTakesAPaneWithItsSetting)
{
    auto *grid = new QLabel("grid");
    QWidget *old = panel.setPaneWidget(1, grid);
    ASSERT_EQ(old, panes[1]);
    EXPECT_EQ(old->parent(), nullptr);
    // With no parent the old label would not be deleted otherwise; panes[1] is repointed so
    // heights() does not touch it.
    delete old;
    panes[1] = grid;
    EXPECT_EQ(panel.paneWidget(1), grid);
    EXPECT_EQ(grid->parentWidget(), &panel);
    EXPECT_EQ(panel.paneValue(4, 1), 1440);
    EXPECT_EQ(heights()[1], twipsToPixelsY(1440));
    EXPECT_TRUE(grid->isVisible());
    // Pane 4 does not exist, so the swap raises.
    EXPECT_THROW(panel.setPaneWidget(4, new QLabel), platform::Error);
}

// The boundary above the last pane dragged with the mouse: the pane gets the height it is
// dragged to, the elastic pane above the rest; the handle stays within the panel.
TEST_F(ElasticPanelTest, ASplitHandleIsDraggedToSizeThePaneBelowIt)
{
    // Split handles are off by default; once on, pane 3's handle sits between it and the pane
    // above, and heights() lays the panel out before the handle is read.
    EXPECT_FALSE(panel.paneSplit(3));
    panel.setPaneSplit(3, true);
    heights();
    const QRect handle = panel.splitHandle(3);
    ASSERT_FALSE(handle.isEmpty());
    // QRect::bottom is top + height - 1, hence the + 1: the handle ends right where pane 3 begins.
    EXPECT_EQ(handle.bottom() + 1, panes[3]->y());
    EXPECT_EQ(panes[2]->y() + panes[2]->height(), handle.top());
    EXPECT_EQ(panes[3]->y() + panes[3]->height(), 400);
    // Only pane 3 was given a handle.
    EXPECT_TRUE(panel.splitHandle(2).isEmpty());

    const int natural = panes[0]->sizeHint().height();
    const int fixed = twipsToPixelsY(1440);
    // Worked targets, with h the handle height: a drag to 300 leaves 400 - 300 - h for pane 3; a
    // drag above the top stops where panes 0 and 1 end, leaving elastic pane 2 at 0; a drag below
    // the panel leaves pane 3 one pixel.
    const struct
    {
        int to;     // where the handle's top is dragged
        int height; // the last pane's height afterwards
    } drags[] = {
        {300, 400 - 300 - handle.height()},
        {350, 400 - 350 - handle.height()},
        {-50, 400 - natural - fixed - handle.height()}, // as high as the panes above allow
        {500, 1},                                       // never below the panel
    };
    for (const auto &d : drags) {
        SCOPED_TRACE(d.to);
        const QRect from = panel.splitHandle(3);
        // The press lands on the handle's centre, and the move keeps that offset from the top so
        // the handle's top goes to d.to.
        const QPoint grip = from.center();
        QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, grip);
        // The move reports the left button held, as in a drag in progress.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip.x(), d.to + (grip.y() - from.top())),
                         panel.mapToGlobal(QPointF(grip)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&panel, &move);
        QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier,
                            QPoint(grip.x(), d.to + (grip.y() - from.top())));
        const QList<int> h = heights();
        EXPECT_EQ(h[3], d.height);
        // The new height is stored back as the pane's size setting, in twips rounded to an
        // integer.
        EXPECT_EQ(panel.paneValue(4, 3), qRound(pixelsToTwipsY(d.height)));
        // The handle's own height is part of the 400 the panes fill.
        EXPECT_EQ(h[0] + h[1] + h[2] + h[3] + handle.height(), 400);
    }

    panes[3]->hide(); // no pane below: no handle
    heights();
    EXPECT_TRUE(panel.splitHandle(3).isEmpty());
    // Without the handle, pane 2, now the last visible pane, reaches the bottom.
    EXPECT_EQ(panes[2]->y() + panes[2]->height(), 400);
}

// Each description|pattern pair becomes one Qt name filter: a description already showing its
// pattern in parentheses is kept, one without gets its patterns appended with semicolons turned
// into spaces, a missing pattern becomes (*), an empty description is replaced by the pattern, and
// an empty filter gives no entries.
TEST(CommonDialog, TurnsFiltersIntoNameFilters)
{
    const struct
    {
        QString filter;
        QStringList expected;
    } cases[] = {
        {"Pelmora view (*.vcg)|*.vcg", {"Pelmora view (*.vcg)"}},
        {"HTML (*.htm)|*.htm|RTF (*.rtf)|*.rtf|Extended RTF (*.rtf)|*.rtf",
         {"HTML (*.htm)", "RTF (*.rtf)", "Extended RTF (*.rtf)"}},
        {"All cubes|*.cub", {"All cubes (*.cub)"}},
        {"Pages|*.htm;*.html", {"Pages (*.htm *.html)"}},
        {"Odd one", {"Odd one (*)"}},
        {"|*.txt", {"*.txt (*.txt)"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommonDialog::nameFilters(c.filter), c.expected) << c.filter.toStdString();
}

// Filter indexes are 1-based: index 2 preselects the second filter, and after the callback picks
// the third, filterIndex reads 3 and fileName holds the chosen path.
TEST(CommonDialog, SaveDialogShowsTitleAndFilterAndAnswersTheChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chosen = QDir(dir.path()).filePath("view.rtf");

    ScriptedModalRunner runner;
    runner.then([&](QDialog &dialog) {
        auto *files = qobject_cast<QFileDialog *>(&dialog);
        // EXPECT rather than ASSERT, because ASSERT macros need a function returning void and this
        // callback returns an int.
        EXPECT_NE(files, nullptr);
        if (!files)
            return int(QDialog::Rejected);
        EXPECT_EQ(files->windowTitle(), "View export");
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(files->nameFilters(),
                  QStringList({"HTML (*.htm)", "RTF (*.rtf)", "Extended RTF (*.rtf)"}));
        EXPECT_EQ(files->selectedNameFilter(), "RTF (*.rtf)"); // the index set beforehand
        files->selectNameFilter("Extended RTF (*.rtf)");
        files->selectFile(chosen);
        return int(QDialog::Accepted);
    });

    CommonDialog dlg;
    dlg.setDialogTitle("View export");
    dlg.setFilter("HTML (*.htm)|*.htm|RTF (*.rtf)|*.rtf|Extended RTF (*.rtf)|*.rtf");
    dlg.setFilterIndex(2);
    dlg.setCancelError(true);
    dlg.showSave();
    EXPECT_EQ(dlg.fileName(), chosen);
    EXPECT_EQ(dlg.filterIndex(), 3);
    EXPECT_TRUE(runner.done());
}

// Two cancels are queued, one per dialog: with cancelError the save dialog raises platform::Error
// with the fixed cancel description, without it the open dialog returns quietly, and neither
// changes fileName.
TEST(CommonDialog, CancelRaisesTheErrorOnlyWhenAsked)
{
    ScriptedModalRunner runner;
    auto cancel = [](QDialog &) { return int(QDialog::Rejected); };
    runner.then(cancel);
    runner.then(cancel);

    CommonDialog dlg;
    dlg.setFileName("kept.vcg");
    dlg.setCancelError(true);
    try {
        dlg.showSave();
        ADD_FAILURE() << "no error on cancel";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.description(), CommonDialog::cancelDescription());
        EXPECT_EQ(error.description(), "Cancel was selected.");
    }
    EXPECT_EQ(dlg.fileName(), "kept.vcg");

    dlg.setCancelError(false);
    EXPECT_NO_THROW(dlg.showOpen());
    EXPECT_EQ(dlg.fileName(), "kept.vcg");
    // The runner's record lists the save dialog first and the open dialog second.
    EXPECT_EQ(runner.shown(), QStringList({"saveFileDialog", "openFileDialog"}));
}

TEST(CommonDialog, OpenDialogAsksForAnExistingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cube = QDir(dir.path()).filePath("sales.cub");
    // The file must exist because the open dialog runs in ExistingFile mode.
    QFile file(cube);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ScriptedModalRunner runner;
    runner.then([&](QDialog &dialog) {
        auto *files = qobject_cast<QFileDialog *>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFile);
        files->selectFile(cube);
        return int(QDialog::Accepted);
    });
    CommonDialog dlg;
    dlg.setFilter("All cubes (*.cub)|*.cub");
    dlg.showOpen();
    EXPECT_EQ(dlg.fileName(), cube);
    // With a single filter the index is 1.
    EXPECT_EQ(dlg.filterIndex(), 1);
}

// themeIcon tries the names in order and uses the first the theme has; with none found it returns
// the fallback, or a null icon when no fallback is given. The checks after the directory test are
// skipped when that theme is not installed.
TEST(ThemeIcons, UsesTheInstalledThemeAndFallsBackToTheGivenPicture)
{
    ensureIconTheme();
    const QIcon fallback = colourIcon(Qt::magenta);
    EXPECT_EQ(centre(themeIcon({"no-such-icon-anywhere"}, fallback)), QColor(Qt::magenta).rgb());
    EXPECT_TRUE(themeIcon({"no-such-icon-anywhere"}).isNull());

    if (!QDir("/usr/share/icons/Adwaita").exists())
        GTEST_SKIP() << "the Adwaita icon theme is not installed";
    // Without a desktop the platform names no complete theme, so Adwaita is in use.
    EXPECT_TRUE(QIcon::hasThemeIcon("document-open")) << QIcon::themeName().toStdString();
    const QIcon open = themeIcon({"no-such-icon-anywhere", "document-open"}, fallback);
    EXPECT_TRUE(hasOpaquePixels(open));
    // The centre is not magenta, so the theme's picture won over the fallback.
    EXPECT_NE(centre(open), QColor(Qt::magenta).rgb());
    // Symbolic icons are SVG, drawn through Qt's SVG support.
    EXPECT_TRUE(hasOpaquePixels(themeIcon({"view-grid-symbolic"})));
}

// A typed name without an extension gets the chosen filter's, as the desktop's own save
// dialogs do; an extension another filter offers chooses that filter.
TEST(CommonDialog, ASavedNameGetsTheFiltersExtensionOrChoosesItsFilter)
{
    // Traced: a name without extension gets the chosen filter's first extension (exp1 at index 3
    // becomes exp1.rtf), and neither a leading dot as in .hidden nor a dot in a directory name
    // counts as one. A typed extension some filter offers, compared without case, selects the
    // first such filter unless the chosen one offers it too; an unknown extension keeps name and
    // index. *.* or no pattern adds nothing, and an index beyond the list leaves both unchanged.
    const QString view = "Pelmora view (*.vcg)|*.vcg";
    const QString exportFilter = "HTML (*.htm)|*.htm|RTF (*.rtf)|*.rtf|Extended RTF (*.rtf)|*.rtf";
    const struct
    {
        const char *typed;
        QString filter;
        int index;
        const char *name;
        int chosen;
    } cases[] = {
        {"/home/u/myview", view, 1, "/home/u/myview.vcg", 1},
        {"/home/u/myview.vcg", view, 1, "/home/u/myview.vcg", 1},
        {"/home/u/my.view", view, 1, "/home/u/my.view", 1},   // an extension of its own stays
        {"/home/u/myview.", view, 1, "/home/u/myview.", 1},   // a final dot asks for none
        {"/home/u/.hidden", view, 1, "/home/u/.hidden.vcg", 1},
        {"/home/u.d/exp1", exportFilter, 1, "/home/u.d/exp1.htm", 1},
        {"exp1", exportFilter, 3, "exp1.rtf", 3},
        {"wide.htm", exportFilter, 2, "wide.htm", 1},   // typed HTML wins over the RTF filter
        {"wide.HTM", exportFilter, 3, "wide.HTM", 1},
        {"wide.rtf", exportFilter, 1, "wide.rtf", 2},   // the first filter that offers it
        {"wide.rtf", exportFilter, 3, "wide.rtf", 3},   // the chosen one offers it too
        {"wide.txt", exportFilter, 2, "wide.txt", 2},
        {"any", "All files|*.*", 1, "any", 1},
        {"any", "Pages|*.htm;*.html", 1, "any.htm", 1},
        {"any", "Odd one", 1, "any", 1},
        {"any", view, 5, "any", 5},   // an index out of the list adds nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // saveChoice is called on the class, so these rules are checked without showing any
        // dialog.
        const auto choice = CommonDialog::saveChoice(c.typed, c.filter, c.index);
        EXPECT_EQ(choice.fileName, c.name);
        EXPECT_EQ(choice.filterIndex, c.chosen);
    }
}
