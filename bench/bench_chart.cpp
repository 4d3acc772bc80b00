// Drawing the charts of many categories: the 3-D chart of 1 to 5 000 categories by two
// measures, from its data to the picture at a window's size (a new chart: its graph and OpenGL
// context made, measured once, fitted and drawn), the shown chart given new data, and a resize
// of the shown chart (fitted again and drawn); the 2-D bar chart of as many points, from its
// data to a picture. The 3-D chart needs OpenGL: run on an X
// display (under xvfb-run with Mesa); without one it draws its flat projection.
//
//   xvfb-run -a bench_chart [--benchmark_filter=...]

#include "platform/chart/Chart2D.h"
#include "platform/chart/Chart3D.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdio>

namespace {

using namespace platform::chart;

void fill3d(Chart3D &chart, int categories)
{
    chart.setIsBatched(true);
    chart.chartArea().axes().item(1).setTitleText(QStringLiteral("Measures"));
    chart.chartArea().axes().item(1).setAnnotationMethod(AnnotationMethod::DataLabels);
    chart.chartArea().axes().item(2).setTitleText(QStringLiteral("Product"));
    chart.chartArea().axes().item(2).setAnnotationMethod(AnnotationMethod::DataLabels);
    ElevationData &data = chart.chartGroups().item(1).elevation();
    data.setColumnCount(2);
    data.setRowCount(categories);
    data.columnLabels().add(QStringLiteral("Store Sales"));
    data.columnLabels().add(QStringLiteral("Store Cost"));
    for (int r = 1; r <= categories; ++r) {
        data.rowLabels().add(QStringLiteral("Product %1").arg(r));
        for (int c = 1; c <= 2; ++c)
            data.setValue(r, c, (r * 7919 + c * 104729) % 51133 - 20000);
    }
    chart.setIsBatched(false);
}

// From the data to the picture of a 1280 x 900 window.
void chart3dPicture(benchmark::State &state)
{
    const int categories = int(state.range(0));
    for (auto _ : state) {
        Chart3D chart;
        chart.resize(1280, 900);
        fill3d(chart, categories);
        const QImage picture = chart.picture();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetLabel(Chart3D::openGLAvailable() ? "OpenGL" : "flat, no OpenGL");
}

// The shown chart given new data (as the toolbar's button does): drawn, measured once, fitted
// and pictured.
void chart3dRefill(benchmark::State &state)
{
    Chart3D chart;
    chart.resize(1280, 900);
    fill3d(chart, 3);
    chart.show();
    QApplication::processEvents();
    for (auto _ : state) {
        fill3d(chart, int(state.range(0)));
        const QImage picture = chart.picture();
        benchmark::DoNotOptimize(picture.constBits());
        state.PauseTiming();
        fill3d(chart, 3);
        state.ResumeTiming();
    }
}

// The shown chart resized, between a middle size and a large one: fitted and drawn again.
void chart3dResize(benchmark::State &state)
{
    Chart3D chart;
    chart.resize(640, 480);
    fill3d(chart, int(state.range(0)));
    chart.show();
    QApplication::processEvents();
    bool large = false;
    for (auto _ : state) {
        large = !large;
        chart.resize(large ? QSize(1280, 900) : QSize(640, 480));
        // The fit waits for the size to settle; the picture fits its own room at once.
        const QImage picture = chart.picture();
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void chart2dPicture(benchmark::State &state)
{
    const int points = int(state.range(0));
    for (auto _ : state) {
        Chart2D chart;
        chart.setIsBatched(true);
        ChartGroup &group = chart.chartGroups().item(1);
        group.setChartType(ChartType::Bar);
        chart.chartArea().axes().x().setAnnotationMethod(AnnotationMethod::DataLabels);
        group.data().setSize(1, points);
        for (int p = 1; p <= points; ++p) {
            group.data().setValue(1, p, (p * 37) % 100 - 30);
            group.pointLabels().add(QStringLiteral("Product %1").arg(p));
        }
        chart.setIsBatched(false);
        chart.resize(1280, 900);
        const QImage picture = chart.picture();
        benchmark::DoNotOptimize(picture.constBits());
    }
}

BENCHMARK(chart3dPicture)
    ->Arg(1)
    ->Arg(10)
    ->Arg(201)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(chart3dRefill)
    ->Arg(10)
    ->Arg(201)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(chart3dResize)->Arg(201)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chart2dPicture)
    ->Arg(10)
    ->Arg(201)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
