// The 2-D chart of a view of 5 001 rows in the control at 800 x 600: the value axis's ticks, as
// the display shows them, read by OCR (tesseract) as numbers, never cut to "…", and the legend's
// last line counts the rows it does not name.
#include "tests/Control/charts/ChartTestSupport.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Uses SalesControl's control and scripted boxes as they are; the test fills the grid itself.
class ChartTicksShown : public charts_test::SalesControl
{
};

// The lines tesseract reads in `image`, scaled up three times, spaces removed.
QStringList readLines(const QImage &image, const QString &path)
{
    // The image is enlarged three times with smoothing and saved at `path`, the file tesseract
    // reads.
    image.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path);
    QProcess tesseract;
    // "stdout" as the output base sends the text to standard output; --psm 6 reads the image as
    // one block of text and -l eng uses the English model.
    tesseract.start(QStringLiteral("tesseract"),
                    {path, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("6"),
                     QStringLiteral("-l"), QStringLiteral("eng")});
    // Waits up to 60 seconds; after a timeout, whatever output was produced so far is read.
    tesseract.waitForFinished(60000);
    QStringList lines;
    for (QString line : QString::fromUtf8(tesseract.readAllStandardOutput()).split('\n')) {
        line.remove(QLatin1Char(' '));
        // Em and en dashes become '-', so a negative tick reads like "-52,000".
        line.replace(QChar(0x2014), QLatin1Char('-')).replace(QChar(0x2013), QLatin1Char('-'));
        // Strips trailing punctuation after a digit, e.g. "20,000." becomes "20,000", while commas
        // between digit groups stay.
        static const QRegularExpression after(QStringLiteral("(?<=\\d)[.,:;-]+$"));
        line.remove(after);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

} // namespace

TEST_F(ChartTicksShown, TheValueTicksOf5001SeriesReadAsNumbers)
{
    if (!charts_test::haveDisplay())
        GTEST_SKIP() << "no X display";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        << "tesseract is missing: scripts/install-deps installs it";
    control.resize(800, 600);
    control.show();
    QCoreApplication::sendPostedEvents(&control, QEvent::MetaCall); // its start-up
    platform::grid::FlexGrid *grid = control.grdResults;
    // 5001 data rows below one fixed header row, hence setRows(rows + 1).
    const int rows = 5001;
    grid->setRows(rows + 1);
    grid->setCols(4);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    grid->setTextMatrix(0, 0, QStringLiteral("Store"));
    // A cell takes values[(r + c) % 4]: row 1, column 3 gives index 0, -52000, so the axis spans
    // negative and positive values and has a 0 tick.
    const double values[] = {-52000, 20000, 5000, 1200};
    for (int c = 1; c <= 3; ++c)
        grid->setTextMatrix(0, c, QStringLiteral("Point %1").arg(c));
    for (int r = 1; r <= rows; ++r) {
        grid->setTextMatrix(r, 0, QStringLiteral("Store %1").arg(r));
        for (int c = 1; c <= 3; ++c)
            grid->setTextMatrix(r, c, QString::number(values[(r + c) % 4], 'f', 0));
    }
    ASSERT_TRUE(control.show2dChart());
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join("; ").toStdString();
    auto *view = control.grf2d->findChild<QChartView *>();
    ASSERT_NE(view, nullptr);
    QTemporaryDir dir;
    // Read until the chart has settled to its pane (a bounded wait on what the display shows).
    QStringList read;
    const auto numbers = [&] {
        const QRectF plot = view->chart()->plotArea();
        if (plot.isEmpty())
            return false;
        // The plot's top-left is mapped from scene to chart widget coordinates; the strip runs
        // from x 0 to 6 pixels left of the plot and from 20 pixels above it to 20 below, clamped
        // at the top by std::max.
        const QPoint at = view->mapTo(control.grf2d, view->mapFromScene(plot.topLeft()));
        const QRect strip(QPoint(0, std::max(at.y() - 20, 0)),
                          QPoint(at.x() - 6, at.y() + int(plot.height()) + 20));
        const QImage picture = control.grf2d->grab().toImage();
        read = readLines(picture.copy(strip), dir.filePath(QStringLiteral("strip.png")));
        // Only whole numbers with an optional minus and comma-grouped thousands match, like
        // "-52,000" or "0"; a tick cut to "…" or in another notation fails.
        static const QRegularExpression number(QStringLiteral("^-?\\d{1,3}(,\\d{3})*$"));
        // At least two lines are needed, so a single stray reading cannot pass.
        const bool all =
            read.size() >= 2 && std::all_of(read.begin(), read.end(), [](const QString &line) {
                return number.match(line).hasMatch();
            });
        if (all) {
            QDir().mkpath(QStringLiteral(PELMORA_TEST_PICTURES));
            picture.save(QStringLiteral(PELMORA_TEST_PICTURES "/chart2d-5001-series-shown.png"));
        }
        return all;
    };
    // qWaitFor repeats the reading until it passes or 30 seconds go by.
    EXPECT_TRUE(QTest::qWaitFor(numbers, 30000))
        << control.grf2d->height() << " px high: " << read.join(" | ").toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("0"))) << read.join(" | ").toStdString();

    QWidget *legend = nullptr;
    // The legend is the visible sibling of the view lying right of the view's middle; if several
    // do, the last one found is used.
    for (QWidget *child :
         view->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != view && child->isVisible() && child->x() > view->x() + view->width() / 2)
            legend = child;
    }
    ASSERT_NE(legend, nullptr);
    QString text;
    QRegularExpressionMatch more;
    const auto counted = [&] {
        text = readLines(legend->grab().toImage(), dir.filePath("legend.png")).join(' ');
        // Spaces were removed, so "and 4990 more" reads as "and4990more".
        more = QRegularExpression(QStringLiteral("and(\\d+)more")).match(text);
        return more.hasMatch();
    };
    ASSERT_TRUE(QTest::qWaitFor(counted, 30000))
        << legend->width() << " px wide: " << text.toStdString();
    const auto named = text.count(QRegularExpression(QStringLiteral("Store\\d+")));
    // The stores named plus the count on the last line must add up to all 5001 rows.
    EXPECT_EQ(more.captured(1).toInt() + named, rows) << text.toStdString();
}
