// The help pages beside the program: every link and picture of every page resolves (anchors
// included), every page is reached from the contents page, and every picture kept with the pages
// is shown by one of them.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// Every page, link target and picture below is resolved against this folder, which the build
// supplies as a macro.
const QString helpDir = QStringLiteral(PELMORA_HOST_HELP);

QString readPage(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty string, which the test then rejects the same way as an
    // empty page.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The ids a page's anchors can name.
QSet<QString> idsOf(const QString &page)
{
    // Only double-quoted id attributes count, so a single-quoted or unquoted id is not found as an
    // anchor.
    static const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]+)\""));
    QSet<QString> ids;
    for (auto it = id.globalMatch(page); it.hasNext();)
        ids.insert(it.next().captured(1));
    return ids;
}

struct Link
{
    QString attribute; // href or src
    QString target;
};

QList<Link> linksOf(const QString &page)
{
    // An empty target such as href="" still matches and later resolves to the page itself.
    static const QRegularExpression link(QStringLiteral("\\b(href|src)=\"([^\"]*)\""));
    QList<Link> links;
    for (auto it = link.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        links.append({m.captured(1), m.captured(2)});
    }
    return links;
}

QStringList pages()
{
    // Only .html files directly in the folder are listed, in name order; pages in subfolders are
    // neither checked nor required to be reached.
    return QDir(helpDir).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

} // namespace

TEST(HelpPages, EveryLinkAndPictureResolves)
{
    ASSERT_TRUE(QFileInfo(QDir(helpDir).filePath("index.html")).isFile()) << helpDir.toStdString();
    // The contents page counts as reached from the start, since no page has to link back to it.
    QSet<QString> reached{QStringLiteral("index.html")};
    QSet<QString> shown;
    for (const QString &name : pages()) {
        SCOPED_TRACE(name.toStdString());
        const QString page = readPage(QDir(helpDir).filePath(name));
        ASSERT_FALSE(page.isEmpty());
        EXPECT_TRUE(page.contains("<title>")) << "no title";
        static const QRegularExpression image(QStringLiteral("<img\\b[^>]*>"));
        for (auto it = image.globalMatch(page); it.hasNext();) {
            const QString tag = it.next().captured(0);
            EXPECT_TRUE(tag.contains(QRegularExpression(QStringLiteral("\\balt=\"[^\"]+\""))))
                << "a picture without words: " << tag.toStdString();
        }
        for (const Link &link : linksOf(page)) {
            if (link.target.startsWith("http:") || link.target.startsWith("https:")
                || link.target.startsWith("mailto:"))
                continue;
            // For "sub/../a.html#top", file is "sub/../a.html", anchor is "top" and target is
            // "a.html"; a bare "#top" checks the current page.
            const qsizetype hash = link.target.indexOf(u'#');
            const QString file = hash < 0 ? link.target : link.target.left(hash);
            const QString anchor = hash < 0 ? QString() : link.target.mid(hash + 1);
            const QString target = file.isEmpty() ? name : QDir::cleanPath(file);
            const QString path = QDir(helpDir).filePath(target);
            // ASSERT ends the whole test at the first missing target, so later pages go unchecked.
            ASSERT_TRUE(QFileInfo(path).isFile()) << link.target.toStdString();
            // cleanPath keeps a leading "..", so a link out of the help folder fails even when the
            // file exists.
            EXPECT_FALSE(target.startsWith("..")) << link.target.toStdString();
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(idsOf(readPage(path)).contains(anchor)) << link.target.toStdString();
            }
            // Only links written on the contents page mark a page as reached, so a page linked
            // only from other pages fails below.
            if (link.attribute == u"src")
                shown.insert(target);
            else if (name == u"index.html" && target.endsWith(".html"))
                reached.insert(target);
        }
    }
    for (const QString &name : pages())
        EXPECT_TRUE(reached.contains(name)) << name.toStdString() << " is not in the contents";
    QDirIterator pictures(QDir(helpDir).filePath("pictures"), {QStringLiteral("*.png")},
                          QDir::Files);
    int count = 0;
    while (pictures.hasNext()) {
        // The relative form "pictures/x.png" matches a src target only when pages name pictures by
        // that same path.
        const QString picture = QDir(helpDir).relativeFilePath(pictures.next());
        EXPECT_TRUE(shown.contains(picture)) << picture.toStdString() << " is on no page";
        ++count;
    }
    // This fails the test if the pictures folder is missing or empty, since the loop would then
    // check nothing.
    EXPECT_GT(count, 0);
}
