// A text of a view file past the bound a view keeps (its title, a dimension's name, a member's
// caption) is never cut in silence: the view opens with the text's first characters, and a box
// names the field and the bound. At the bound the text opens whole and nothing is said.
#include "Control/core/PelmoraC02.h"
#include "Control/settings/ViewFileFormat.h"
#include "PelmoraApp/frmMain.h"
#include "PelmoraApp/frmPelmoraXpalOmrf.h"
#include "platform/runtime/TextBounds.h"
#include "tests/PelmoraApp/HostTestSupport.h"
#include "tests/platform/olap/CubeFixtures.h"
#include "tests/support/ScreenTools.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/ShownDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using platform::runtime::storedTextLimit;

namespace {

// Where a row puts its text in a view, and reads it back.
struct FieldRow
{
    const char *field; // as the box names it
    std::function<QString &(pelmora::ViewFile &)> text;
};

class ViewTextBounds : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_cube = testing_support::buildFixtureCube(m_dir.path(), "sales");
    }

    // A view of the sales cube whose text `row` holds `length` letters of `text` repeated,
    // written as a view file (the writer itself refuses a text past the bound).
    QString writeView(const QString &name, const FieldRow &row, const QString &text,
                      qsizetype length)
    {
        testing_support::ScriptedMsgBox boxes;
        PelmoraC02 control;
        control.openParams.OpenFile = m_cube;
        EXPECT_TRUE(control.cubeConnect(false)) << boxes.texts().join('\n').toStdString();
        pelmora::ViewFile view = control.viewFileOf();
        if (view.orderDim.isEmpty() || view.orderDim.first().padreTexto.isEmpty()) {
            ADD_FAILURE() << "the view has no dimension with a caption";
            return {};
        }
        row.text(view) = QStringLiteral("@@text@@");
        QString whole;
        while (whole.size() < length)
            whole += text;
        whole.truncate(length);
        QByteArray bytes = pelmora::viewFileText(view);
        bytes.replace("@@text@@", whole.toUtf8());
        const QString file = dirPath(name + ".vcg");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return file;
    }

    QString m_cube;
};

class ViewTextBoundsOnScreen : public ViewTextBounds
{
};

const FieldRow fieldRows[] = {
    {"title", [](pelmora::ViewFile &v) -> QString & { return v.Title; }},
    {"name of dimension 1",
     [](pelmora::ViewFile &v) -> QString & { return v.orderDim.first().nombre; }},
    {"caption 1 of dimension 1",
     [](pelmora::ViewFile &v) -> QString & { return v.orderDim.first().padreTexto.first(); }},
};

QString expectedBox(const QString &file, const char *field, qsizetype length)
{
    return QStringLiteral("readView: The %1 of the view file %2 has %3 characters, more than "
                          "32768, the most a view keeps: only its first 32768 were read.")
        .arg(QLatin1String(field), file)
        .arg(length);
}

} // namespace

// Each text at the bound opens whole and untold; one character more opens as its first 32 768
// characters, the box says so, and that is what the view holds (and a save would write).
TEST_F(ViewTextBounds, ATextPastItsBoundOpensShortenedAndIsTold)
{
    ASSERT_EQ(storedTextLimit, 32768);
    for (const FieldRow &row : fieldRows) {
        for (const qsizetype length : {storedTextLimit, storedTextLimit + 1}) {
            SCOPED_TRACE(std::string(row.field) + " of " + std::to_string(length));
            const QString file = writeView(QStringLiteral("view-%1").arg(length), row,
                                           QStringLiteral("Sales "), length);
            testing_support::ScriptedMsgBox boxes;
            PelmoraC02 control;
            control.openParams.OpenView = file;
            ASSERT_TRUE(control.readView()) << boxes.texts().join('\n').toStdString();
            pelmora::ViewFile back = control.viewFileOf();
            const QString kept = row.text(back);
            if (length == storedTextLimit) {
                EXPECT_EQ(boxes.texts(), QStringList());
                EXPECT_EQ(kept.size(), length);
            } else {
                EXPECT_EQ(boxes.texts(), QStringList(expectedBox(file, row.field, length)));
                EXPECT_EQ(kept.size(), storedTextLimit);
            }
            EXPECT_TRUE(kept.startsWith(QStringLiteral("Sales Sales ")));
        }
    }
}

// The host opens a view whose title holds 32 769 characters from its command line: the view
// opens, and the box that comes names the title and the bound (read back from its pixels); Enter
// closes it.
TEST_F(ViewTextBoundsOnScreen, AViewsTitleOfOneCharacterPastTheBoundIsTold)
{
    const QString file =
        writeView(QStringLiteral("long-title"), fieldRows[0], QStringLiteral("Sales "), 32769);
    QString read;
    bool shown = false;
    testing_support::whenShown([&](QWidget &box) {
        shown = true;
        QTest::qWait(300);
        const QImage shot = box.grab().toImage();
        const QString picture =
            QDir(PELMORA_TEST_PICTURES).filePath(QStringLiteral("view-title-past-bound.png"));
        QDir().mkpath(PELMORA_TEST_PICTURES);
        shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(picture);
        EXPECT_TRUE(testing_support::runTool("tesseract", {picture, "stdout"}, 60000, &read));
        testing_support::pressKey(box, Qt::Key_Return);
    }, 60000);
    auto main = makeMain(nullptr);
    hosttest::load(*main, {file});
    main->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->childWindows().isEmpty(); }, 60000));
    EXPECT_TRUE(shown) << "no box came";
    const QString text = read.simplified();
    // The box wraps its text where the file's name lets it, and its lines may come back in
    // another order: each word of the message is sought on its own.
    const QStringList words = text.split(u' ');
    for (const char *said : {"title", "view", "file", "32769", "characters,", "more", "than",
                             "32768,", "most", "keeps:", "only", "first", "32768"})
        EXPECT_TRUE(words.contains(QLatin1String(said))) << said << " in: " << text.toStdString();
    PelmoraC02 *control = main->childWindows().first()->control();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->lblCubo->text().size(), storedTextLimit);
    EXPECT_TRUE(control->lblCubo->text().startsWith(QStringLiteral("Sales Sales ")));
}
