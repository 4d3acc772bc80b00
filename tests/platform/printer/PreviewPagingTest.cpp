// The preview shown for real and paged with its buttons, the keys, the mouse wheel and the zoom:
// after every step its counter names the page the preview shows, the one "Current Page" prints.
#include "platform/printer/Printer.h"
#include "tests/platform/printer/PrinterTables.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using platform::printer::Printer;
using testing_support::keyClick;
using testing_support::mouseClick;

namespace {

// A turn of the wheel over the pages, as the window system sends it: `notches` down.
void wheel(QWidget *viewport, int notches)
{
    const QPointF at = viewport->rect().center();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

TEST(PreviewOnScreen, TheCounterFollowsEveryPageChange)
{
    Printer printer;
    printer.setPreview(true);
    printer.setFooter(QStringLiteral("|Page %d|"));
    printer_test::startLikeTheView(printer);
    printer_test::addTable(printer, 60, 40);
    printer.endDoc();
    const int pages = printer.pageCount();
    ASSERT_GE(pages, 4);
    printer.resize(700, 800);
    printer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&printer));

    QPrintPreviewWidget *preview = printer.previewWidget();
    auto *counter = printer.findChild<QLabel *>("pageNumber");
    auto *view = preview ? preview->findChild<QGraphicsView *>() : nullptr;
    ASSERT_TRUE(preview && counter && view);
    const auto button = [&](const char *name) { return printer.findChild<QPushButton *>(name); };
    const auto shows = [&](int page) { return QStringLiteral("%1 / %2").arg(page).arg(pages); };
    // The counter names the page the preview shows, after every step.
    const auto expectCounter = [&](const char *step) {
        QApplication::processEvents();
        EXPECT_EQ(counter->text().toStdString(), shows(preview->currentPage()).toStdString())
            << step;
        return preview->currentPage();
    };
    EXPECT_EQ(expectCounter("shown"), 1);

    struct Click
    {
        const char *button;
        int page;
    };
    for (const Click &click : {Click{"nextPage", 2}, Click{"nextPage", 3},
                               Click{"lastPage", pages}, Click{"previousPage", pages - 1},
                               Click{"firstPage", 1}}) {
        mouseClick(button(click.button));
        EXPECT_EQ(expectCounter(click.button), click.page);
        EXPECT_EQ(counter->text().toStdString(), shows(click.page).toStdString());
    }

    view->setFocus();
    keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(expectCounter("Page Down"), 2);
    keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(expectCounter("Page Down"), 3);
    keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(expectCounter("Page Up"), 2);
    keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(expectCounter("Page Up"), 1);

    // A notch of the wheel scrolls by at most a page.
    wheel(view->viewport(), 1);
    EXPECT_EQ(expectCounter("the wheel down"), 2);
    wheel(view->viewport(), 1);
    EXPECT_EQ(expectCounter("the wheel down"), 3);
    wheel(view->viewport(), -1);
    EXPECT_EQ(expectCounter("the wheel up"), 2);

    // Zoomed in, the pages scroll by less than a page; the counter still follows.
    mouseClick(button("lastPage"));
    for (int i = 0; i < 4; ++i)
        mouseClick(button("zoomIn"));
    expectCounter("zoomed in");
    QScrollBar *down = view->verticalScrollBar();
    down->setValue(down->minimum());
    EXPECT_EQ(expectCounter("scrolled to the top"), 1);
    for (int i = 0; i < 200 && preview->currentPage() == 1; ++i)
        keyClick(view, Qt::Key_Down);
    EXPECT_EQ(expectCounter("arrow keys down"), 2);
    mouseClick(button("zoomOut"));
    expectCounter("zoomed out");
    mouseClick(button("fitPage"));
    expectCounter("fitted");

    QDir().mkpath(QStringLiteral(PELMORA_TEST_PICTURES));
    printer.grab().save(QDir(QStringLiteral(PELMORA_TEST_PICTURES)).filePath("preview-paged.png"));
}
