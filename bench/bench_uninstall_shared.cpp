// The uninstaller's shared files step at scale: a silent run over a product whose information
// lists N shared files, every one registered with a count (half of them shared by another
// program: the count goes down; half only by this product: file and count go). Each repetition
// sets the product up afresh and times the whole run. A run of 4 000 lines over the bound below
// is an error: the step must not read and write the store per line. The store of 100 000 counts
// must be read whole: a run that stops unread is an error.
// Run by hand: build/bench/bench_uninstall_shared
#include "platform/registry/Store.h"
#include "uninstaller/InfoWriter.h"
#include "uninstaller/Run.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

namespace reg = platform::registry;

const QString sharedKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs");
constexpr double boundSeconds = 5.0; // for 4 000 lines

// A product of `lines` shared files in `dir`; the settings of a silent run over it.
uninstaller::RunSettings makeProduct(const QTemporaryDir &dir, int lines)
{
    QDir(dir.path()).mkpath(QStringLiteral("opt/fake/lib"));
    reg::Store store(dir.filePath(QStringLiteral("registry")));
    store.createKey(reg::Root::LocalMachine, sharedKey);
    QList<std::pair<QString, std::optional<QString>>> counts;
    uninstaller::UninstallContent content;
    content.productName = "Fake Product";
    content.roots = {uninstaller::ByteString(
        QFile::encodeName(dir.filePath(QStringLiteral("opt/fake"))).constData())};
    for (int i = 0; i < lines; ++i) {
        const QString path = dir.filePath(QStringLiteral("opt/fake/lib/lib%1.so").arg(i));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        counts.append({path, QString::number(1 + i % 2)});
        content.shared.push_back(uninstaller::ByteString(QFile::encodeName(path).constData()));
    }
    store.changeValues(reg::Root::LocalMachine, sharedKey, counts);
    const QString program = dir.filePath(QStringLiteral("uninstaller"));
    QFile carrier(program);
    if (carrier.open(QIODevice::WriteOnly))
        carrier.write("a program file");
    carrier.close();
    uninstaller::appendUninstallInformation(QFile::encodeName(program).constData(),
                                            uninstaller::composeContent(content));
    uninstaller::RunSettings settings;
    settings.programPath = QFile::encodeName(program);
    settings.store = store;
    settings.bootDirectory = dir.filePath(QStringLiteral("tmpfiles.d"));
    settings.lockDirectory = dir.path();
    return settings;
}

void sharedFilesStep(benchmark::State &state)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const uninstaller::RunSettings settings = makeProduct(dir, lines);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const int exitCode = uninstaller::runUninstaller({QStringLiteral("/SILENT")}, settings);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        const int left = int(settings.store.valueNames(reg::Root::LocalMachine, sharedKey).size());
        // Every count is read whole, within the store's bound: a run that stops unread here
        // (exit code 2) reads less than the program itself writes.
        if (exitCode != 1 || left != lines / 2) {
            std::fprintf(stderr, "%d lines: exit code %d, %d counts left\n", lines, exitCode, left);
            state.SkipWithError(exitCode == 2
                                    ? "the store of the counts could not be read whole"
                                    : "the run did not remove the files of count 1 and their "
                                      "counts");
            break;
        }
        if (lines <= 4000 && seconds > boundSeconds) {
            state.SkipWithError("4 000 shared lines took longer than the bound");
            break;
        }
        state.ResumeTiming();
    }
}

BENCHMARK(sharedFilesStep)
    ->Arg(4000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
