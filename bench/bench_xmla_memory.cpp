// The memory a large server result takes. A loopback XMLA server (this process) answers a
// statement with 10 000 000 cells (1 000 columns by 10 000 rows, about 510 MB, just under the
// reply bound) and another with a few; the clients run as child processes, so that the server's
// copies of the reply are not counted:
//   - pelmora-mdx (the one built here, or the one named by --mdx) with its output discarded:
//     its peak resident size, from the kernel's account of the finished child;
//   - this program as a client of the object model, as the host reads a result: the resident
//     size before, at the peak, once the result is open, and after the small result replaced it.
// Run by hand: build/bench/bench_xmla_memory [--mdx PATH] [--skip-model]
#include "FakeXmlaServer.h"

#include "platform/olap/Cellset.h"
#include "platform/olap/Connection.h"
#include "platform/runtime/Error.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace xmlatest;

namespace {

constexpr int columns = 1000;
constexpr int rows = 10000;

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

QByteArray tuples(const char *hierarchy, const char *prefix, int count)
{
    QByteArray out = "<Axis name=\"\"><Tuples>";
    out.reserve(count * 160);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = prefix + QByteArray::number(i);
        out += QByteArray("<Tuple><Member Hierarchy=\"") + hierarchy + "\"><UName>[" + hierarchy
               + "].[" + name + "]</UName><Caption>" + name + "</Caption><LName>[" + hierarchy
               + "].[Item]</LName><LNum>1</LNum></Member></Tuple>";
    }
    return out + "</Tuples></Axis>";
}

// A cell set of `width` by `height` cells, each a one-digit value without a type.
QByteArray cellSet(int width, int height)
{
    QByteArray axes = tuples("Product", "P", width);
    axes.replace("name=\"\"", "name=\"Axis0\"");
    QByteArray down = tuples("Store", "S", height);
    down.replace("name=\"\"", "name=\"Axis1\"");
    QByteArray body =
        "<cxmla:ExecuteResponse xmlns:cxmla=\"urn:schemas-microsoft-com:xml-analysis\">"
        "<cxmla:return><root xmlns=\"urn:schemas-microsoft-com:xml-analysis:mddataset\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<OlapInfo><AxesInfo><AxisInfo name=\"Axis0\"><HierarchyInfo name=\"Product\"/>"
        "</AxisInfo><AxisInfo name=\"Axis1\"><HierarchyInfo name=\"Store\"/></AxisInfo>"
        "</AxesInfo><CellInfo><Value name=\"VALUE\"/><FmtValue name=\"FORMATTED_VALUE\"/>"
        "</CellInfo></OlapInfo><Axes>"
        + axes + down + "</Axes><CellData>";
    const qint64 cells = qint64(width) * height;
    body.reserve(body.size() + cells * 52 + 200);
    for (qint64 i = 0; i < cells; ++i) {
        body += "<Cell CellOrdinal=\"";
        body += QByteArray::number(i);
        body += "\"><Value>";
        body += char('0' + i % 10);
        body += "</Value></Cell>";
    }
    body += "</CellData></root></cxmla:return></cxmla:ExecuteResponse>";
    return soapEnvelope(body);
}

// Runs a child to its end while the server (on this thread) serves it.
QByteArray runChild(const QString &program, const QStringList &arguments, bool keepOutput)
{
    QProcess child;
    if (!keepOutput)
        child.setStandardOutputFile(QProcess::nullDevice());
    child.setProcessChannelMode(keepOutput ? QProcess::SeparateChannels
                                           : QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    child.start(program, arguments);
    if (!child.waitForStarted())
        return "could not start " + program.toUtf8();
    loop.exec();
    return child.readAllStandardOutput();
}

// The client side: opens the large result through the object model, then the small one.
int modelClient(const QString &url)
{
    using namespace platform::olap;
    std::printf("  before: %.0f MB resident\n", statusMb("VmRSS"));
    try {
        Connection connection;
        connection.open(QStringLiteral("Data source=") + url + QStringLiteral(";Provider=MSOLAP"));
        Cellset cellset;
        cellset.open(QStringLiteral("SELECT large"), connection);
        std::printf("  large result open (%lld cells): %.0f MB resident, peak %.0f MB\n",
                    static_cast<long long>(cellset.data()->cellCount()), statusMb("VmRSS"),
                    statusMb("VmHWM"));
        cellset.close();
        std::printf("  closed: %.0f MB resident\n", statusMb("VmRSS"));
        cellset.open(QStringLiteral("SELECT small"), connection);
        std::printf("  replaced by a small result: %.0f MB resident\n", statusMb("VmRSS"));

    } catch (const platform::Error &error) {
        std::printf("  failed: %s\n", qPrintable(error.description()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == u"--client")
        return modelClient(arguments.value(2));
    QString mdx = QStringLiteral(PELMORA_MDX_TOOL);
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--mdx")); at > 0)
        mdx = arguments.value(at + 1);

    std::printf("making the reply...\n");
    const QByteArray large = cellSet(columns, rows);
    const QByteArray small = cellSet(2, 2);
    std::printf("reply of %lld cells: %.0f MB\n", static_cast<long long>(columns) * rows,
                double(large.size()) / (1024.0 * 1024.0));
    FakeXmlaServer server([&](const FakeRequest &request) {
        FakeReply reply;
        const QString type = request.requestType();
        if (type == u"DISCOVER_DATASOURCES")
            reply.body = dataSourcesReply(QStringLiteral("Bench"), QStringLiteral("Bench"));
        else if (type == u"DBSCHEMA_CATALOGS")
            reply.body = rowsetReply({QStringLiteral("CATALOG_NAME")}, {{"Bench"}});
        else if (type == u"Execute")
            reply.body = request.element(QStringLiteral("Statement")).contains(u"small") ? small
                                                                                         : large;
        else
            reply.body = rowsetReply({QStringLiteral("CATALOG_NAME")}, {});
        return reply;
    });
    const QString url = server.url().toString();

    std::printf("%s:\n", qPrintable(mdx));
    runChild(mdx, {url, QStringLiteral("SELECT large")}, false);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("  peak %.0f MB resident\n", double(usage.ru_maxrss) / 1024.0);

    if (!arguments.contains(QStringLiteral("--skip-model"))) {
        std::printf("the object model, as the host reads a result:\n");
        std::fputs(runChild(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--client"), url}, true)
                       .constData(),
                   stdout);
    }
    return 0;
}
