// pelmora-mdx: runs an MDX statement on a cube file or server and prints the cell set.

#include "platform/olap/Cellset.h"
#include "platform/olap/Connection.h"
#include "platform/olap/local/LocalProvider.h"
#include "platform/runtime/Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>
#include <vector>

using namespace platform::olap;

namespace {

// Parses the command line, opens a connection to a cube file or server, runs one MDX statement
// into a Cellset, and prints it as a text table or as one JSON object. Parse problems throw
// UsageError, which main turns into a message, the usage text and exit status 2. When the
// connection's provider is the local one, the cell limit and thread count go into its engine
// before the statement runs. The whole output is built before any of it is written. Failures after
// parsing exit with status 1, reported on standard error, or as {"error": ...} on standard output
// with --json.
const char usage[] =
    "usage: pelmora-mdx [--json] [--time] [--cell-limit N] [--threads N] FILE-or-SERVER "
    "STATEMENT\n"
    "  prints the cell set as a table; --json as {\"axes\": [...], \"cells\": [...]};\n"
    "  --time the elapsed time (on standard error with --json); --cell-limit the most cells\n"
    "  a result may have (10000000); --threads the threads of a cube file's engine (0: one\n"
    "  per core, 1: none); a STATEMENT of - is read from standard input\n";

// The values parse gives; -1 in cellLimit or threads means the option was not given, so main
// leaves the engine's own setting alone.
struct Options
{
    bool json = false;
    bool time = false;
    // Set only to 0 or more by parse, because number rejects negatives.
    qint64 cellLimit = -1;
    // Capped at 256 by parse.
    int threads = -1;
    QString source;
    QString statement;
};

// Thrown by parse; an empty message (from --help or -h) prints only the usage text.
struct UsageError
{
    QString message;
};

QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// The shortest text that reads back as the same double.
QString jsonNumber(double value)
{
    // to_chars writes no terminating NUL, so the length comes from result.ptr; with no format
    // given it gives the shortest round-trip form, so 0.1 gives "0.1" and 1e21 gives "1e+21".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// An invalid variant becomes null and a finite double becomes a number. A bool becomes the quoted
// text "true" or "false", and every other type becomes its toString text as a JSON string, so an
// integer value is quoted too.
QString jsonValue(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (!std::isfinite(d)) // JSON has no infinities: their text
            return jsonString(
                std::isnan(d) ? QStringLiteral("NaN")
                              : (d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity")));
        return jsonNumber(d);
    }
    if (value.typeId() == QMetaType::Bool)
        return jsonString(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    return jsonString(value.toString());
}

// Each axis is an array of positions, and each position is an array of its members' unique names.
// Cells follow in ordinal order from 0 to cellCount - 1, each with its ordinal, its raw value and
// its formatted text.
QString json(const Cellset &cellset)
{
    QString out = QStringLiteral("{\"axes\": [");
    const CellsetAxes axes = cellset.axes();
    for (int a = 0; a < axes.count(); ++a) {
        if (a > 0)
            out += QStringLiteral(", ");
        out += QLatin1Char('[');
        const Positions positions = axes.item(a).positions();
        for (int p = 0; p < positions.count(); ++p) {
            if (p > 0)
                out += QStringLiteral(", ");
            out += QLatin1Char('[');
            const PositionMembers members = positions.item(p).members();
            for (int m = 0; m < members.count(); ++m) {
                if (m > 0)
                    out += QStringLiteral(", ");
                out += jsonString(members.item(m).uniqueName());
            }
            out += QLatin1Char(']');
        }
        out += QLatin1Char(']');
    }
    out += QStringLiteral("], \"cells\": [");
    for (qint64 c = 0; c < cellset.cellCount(); ++c) {
        const Cell cell = cellset.item(c);
        if (c > 0)
            out += QStringLiteral(", ");
        // The number fills %1 first; the two-argument arg then fills %2 and %3 in one pass, so a
        // "%3" inside the value's own text is never replaced again.
        out += QStringLiteral("{\"ordinal\": %1, \"value\": %2, \"formatted\": %3}")
                   .arg(c)
                   .arg(jsonValue(cell.value()), jsonString(cell.formattedValue()));
    }
    out += QStringLiteral("]}");
    return out;
}

// Joins the captions of a position's members with ", ", so a position with members A and B reads
// "A, B".
QString captions(const PositionMembers &members)
{
    QStringList parts;
    for (int m = 0; m < members.count(); ++m)
        parts.append(members.item(m).caption());
    return parts.join(QStringLiteral(", "));
}

// The widest a column of the table gets: a longer caption or value is cut, ending in "…", so
// that one long name does not pad every row to its length.
constexpr qsizetype maxColumnWidth = 60;

// A 70-character text keeps its first 59 characters and gains "…", 60 in all, the same cap grid
// uses for its widths.
QString fitted(const QString &text)
{
    if (text.size() <= maxColumnWidth)
        return text;
    return text.left(maxColumnWidth - 1) + QChar(0x2026);
}

// One grid of text: the header rows and columns, then the cells right-aligned.
QString grid(const std::vector<std::vector<QString>> &rows, int headerColumns)
{
    std::vector<qsizetype> widths;
    for (const auto &row : rows) {
        // Rows can differ in length, since header rows and data rows are built separately, so
        // widths grows to the longest row; each width is capped to match fitted.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], std::min(row[c].size(), maxColumnWidth));
    }
    QString out;
    for (const auto &row : rows) {
        QString line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += QStringLiteral("  ");
            // The first headerColumns columns hold row captions and are left-aligned; the cells
            // after them are right-aligned.
            line += int(c) < headerColumns ? fitted(row[c]).leftJustified(widths[c])
                                           : fitted(row[c]).rightJustified(widths[c]);
        }
        // A line holding only padding, such as an empty corner of the header, becomes an empty
        // line; the loop below then strips the trailing padding of this line, because out before
        // it ends in a newline.
        out += line.trimmed().isEmpty() ? QString() : line;
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        out += QLatin1Char('\n');
    }
    return out;
}

// Prints the slicer, then one grid per page: column captions from axis 0 on top, row captions from
// axis 1 at the left, and each later axis choosing a page.
QString table(const Cellset &cellset)
{
    QString out;
    const Positions slicer = cellset.filterAxis().positions();
    if (slicer.count() == 1 && slicer.item(0).members().count() > 0)
        out += QStringLiteral("slicer: %1\n").arg(captions(slicer.item(0).members()));
    const CellsetAxes axes = cellset.axes();
    if (axes.count() == 0) {
        // With no axes the result is the single cell at ordinal 0.
        out += cellset.item(0).formattedValue() + QLatin1Char('\n');
        return out;
    }
    const CellsetAxis columns = axes.item(0);
    const int columnCount = columns.positions().count();
    const int columnDims = columns.dimensionCount();
    const bool hasRows = axes.count() > 1;
    // With only a column axis there is one row of cells and no caption columns.
    const int rowCount = hasRows ? axes.item(1).positions().count() : 1;
    const int rowDims = hasRows ? axes.item(1).dimensionCount() : 0;
    // Every combination of the later axes' positions is a page.
    qint64 pages = 1;
    // With later axes of 3 and 4 positions, there are 12 pages; an axis with no positions makes 0
    // pages, so only the slicer line is printed.
    for (int a = 2; a < axes.count(); ++a)
        pages *= axes.item(a).positions().count();
    // The current position on each axis; cells are read by these coordinates instead of by
    // ordinal.
    std::vector<int> index(std::size_t(axes.count()), 0);
    for (qint64 page = 0; page < pages; ++page) {
        if (axes.count() > 2) {
            QStringList names;
            for (int a = 2; a < axes.count(); ++a)
                names.append(
                    captions(axes.item(a).positions().item(index[std::size_t(a)]).members()));
            out += QStringLiteral("page: %1\n").arg(names.join(QStringLiteral("; ")));
        }
        std::vector<std::vector<QString>> rows;
        // One header row per dimension of the column axis, each starting with rowDims empty
        // strings so that the captions stand above their cells.
        for (int d = 0; d < columnDims; ++d) {
            std::vector<QString> row(static_cast<std::size_t>(rowDims));
            for (int c = 0; c < columnCount; ++c)
                row.push_back(columns.positions().item(c).members().item(d).caption());
            rows.push_back(std::move(row));
        }
        for (int r = 0; r < rowCount; ++r) {
            std::vector<QString> row;
            if (hasRows) {
                const PositionMembers members = axes.item(1).positions().item(r).members();
                for (int d = 0; d < rowDims; ++d)
                    row.push_back(members.item(d).caption());
                // Without a row axis the index has only the column entry, so this is skipped.
                index[1] = r;
            }
            for (int c = 0; c < columnCount; ++c) {
                index[0] = c;
                row.push_back(cellset.item(std::span<const int>(index)).formattedValue());
            }
            rows.push_back(std::move(row));
        }
        out += grid(rows, rowDims);
        // Steps the page axes like a counter with axis 2 fastest: with 2 and 3 positions the pages
        // go (0,0), (1,0), (0,1), (1,1), (0,2), (1,2).
        for (int a = 2; a < axes.count(); ++a) {
            if (++index[std::size_t(a)] < axes.item(a).positions().count())
                break;
            index[std::size_t(a)] = 0;
        }
    }
    return out;
}

// The first argument is the program name and is skipped. Options and the two positional arguments
// may come in any order; any other text starting with "--" is an error, while "-" alone is
// positional.
Options parse(const QStringList &args)
{
    Options o;
    QStringList rest;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an argument.
        const auto value = [&]() {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("%1 needs a value").arg(a)};
            return args[++i];
        };
        // toLongLong fails on text that is not a number or that overflows; negatives are refused
        // too, so "-1" is an error.
        const auto number = [&](const QString &text) {
            bool ok = false;
            const qint64 n = text.toLongLong(&ok);
            if (!ok || n < 0)
                throw UsageError{
                    QStringLiteral("%1 needs a whole number, not \"%2\"").arg(a, text)};
            return n;
        };
        // --threads larger than 256 is cut to 256; --help throws an empty UsageError.
        if (a == QLatin1String("--json"))
            o.json = true;
        else if (a == QLatin1String("--time"))
            o.time = true;
        else if (a == QLatin1String("--cell-limit"))
            o.cellLimit = number(value());
        else if (a == QLatin1String("--threads"))
            o.threads = int(std::min<qint64>(number(value()), 256));
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            throw UsageError{};
        else if (a.startsWith(QLatin1String("--")))
            throw UsageError{QStringLiteral("unknown option %1").arg(a)};
        else
            rest.append(a);
    }
    // Exactly two positional arguments: the source, then the statement.
    if (rest.size() != 2)
        throw UsageError{QStringLiteral("give a cube file or server and one statement")};
    o.source = rest[0];
    o.statement = rest[1];
    if (o.statement == QLatin1String("-")) {
        // A statement longer than the system's argument limit comes this way.
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            throw UsageError{QStringLiteral("cannot read the statement from standard input")};
        // The whole of standard input is read as UTF-8.
        o.statement = QString::fromUtf8(in.readAll());
        if (o.statement.trimmed().isEmpty())
            throw UsageError{QStringLiteral("standard input holds no statement")};
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    // Needed for arguments(), which gives the command line as QStrings.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Options options;
    try {
        options = parse(app.arguments());
    } catch (const UsageError &e) {
        // Empty for --help, which prints only the usage.
        if (!e.message.isEmpty())
            err << "pelmora-mdx: " << e.message << '\n';
        err << usage;
        return 2;
    }
    // Every failure ends with its description, in the form the output has.
    const auto fail = [&](const QString &description) {
        // With --json the error goes to standard output as JSON, so a reader of that output always
        // gets one JSON document.
        if (options.json)
            out << QStringLiteral("{\"error\": %1}\n").arg(jsonString(description));
        else
            err << "pelmora-mdx: " << description << '\n';
        return 1;
    };
    try {
        Connection connection;
        connection.open(QStringLiteral("Data source=") + options.source
                        + QStringLiteral(";Provider=MSOLAP"));
        // Only the local provider runs an engine here; for a server both options are ignored
        // without notice.
        if (auto *local = dynamic_cast<local::LocalProvider *>(connection.provider().get())) {
            // The engine's current options are read, changed only where given, and set back, so
            // any other setting is kept.
            local::EngineOptions engine = local->engine().options();
            if (options.cellLimit >= 0)
                engine.cellLimit = options.cellLimit;
            if (options.threads >= 0)
                engine.threads = options.threads;
            local->engine().setOptions(engine);
        }
        QElapsedTimer timer;
        timer.start();
        Cellset cellset;
        cellset.open(options.statement, connection);
        // Times only the opening of the cell set, not the building of the output: 1,234,567 ns
        // prints as "elapsed: 1.23 ms".
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        // The whole output is made before any of it is written: a failure on the way (memory
        // for a large result's text) leaves standard output with the error alone.
        const QString elapsedLine = QStringLiteral("elapsed: %1 ms\n").arg(elapsed, 0, 'f', 2);
        QString text = options.json ? json(cellset) + QLatin1Char('\n') : table(cellset);
        if (options.time && !options.json)
            text += elapsedLine;
        const QByteArray bytes = text.toUtf8();
        // The UTF-16 text is released once its UTF-8 copy exists, so the two are not both held
        // while writing.
        text.clear();
        // A short write or a failed flush is reported as exit status 1; standard output may then
        // hold part of the result.
        if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout)
                != std::size_t(bytes.size())
            || std::fflush(stdout) != 0) {
            err << "pelmora-mdx: the result could not be written to standard output\n";
            return 1;
        }
        // With --json the time goes to standard error, so standard output holds only the JSON.
        if (options.time && options.json)
            err << elapsedLine;
        return 0;
    } catch (const platform::Error &e) {
        return fail(e.description());
    } catch (const std::bad_alloc &) {
        return fail(platform::outOfMemoryDescription());
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
