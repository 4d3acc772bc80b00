// The preview's Print... on the display, to a PDF file over an earlier one while the disk takes
// only a few kilobytes more (a file size limit, SIGXFSZ ignored): the real print dialog is driven
// with the mouse and the keys, its question whether to overwrite is answered Yes, and then the
// earlier PDF stays byte for byte, nothing is left beside it, and the message box shown names the
// file and the cause. With room, the same print replaces the file.
#include "platform/printer/Printer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FixtureWork.h"
#include "tests/support/PdfText.h"
#include "tests/support/ShownDialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using testing_support::clickOn;
using testing_support::whenShown;

namespace {

QByteArray bytesOf(const QString &path)
{
    const testing_support::FixtureWork fixture;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QPushButton *buttonWithText(QWidget &window, const QString &text)
{
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void keepPicture(const QImage &picture, const QString &name)
{
    QDir().mkpath(PELMORA_SCREENS_DIR);
    picture.save(QDir(PELMORA_SCREENS_DIR).filePath(name + ".png"));
}

// Drives the print dialog: the PDF entry, the file name typed in, Print, and Yes to the
// question whether to overwrite the file. `then` runs once the dialog has closed.
void printToPdf(QWidget &dialog, const QString &pdf, const std::function<void()> &then)
{
    auto *printers = dialog.findChild<QComboBox *>("printers");
    ASSERT_TRUE(printers);
    const int pdfEntry = printers->findText("PDF", Qt::MatchContains);
    ASSERT_GE(pdfEntry, 0);
    printers->setFocus();
    QTest::keyClick(printers, Qt::Key_Home);
    for (int i = 0; i < pdfEntry; ++i)
        QTest::keyClick(printers, Qt::Key_Down);
    auto *file = dialog.findChild<QLineEdit *>("filename");
    ASSERT_TRUE(file);
    clickOn(file);
    QTest::keySequence(file, QKeySequence::SelectAll);
    QTest::keyClicks(file, pdf);
    ASSERT_EQ(file->text(), pdf);
    bool asked = false;
    whenShown([&](QWidget &question) {
        auto *box = qobject_cast<QMessageBox *>(&question);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->text().contains("already exists")) << box->text().toStdString();
        asked = true;
        clickOn(box->button(QMessageBox::Yes));
    });
    clickOn(buttonWithText(dialog, "&Print"));
    EXPECT_TRUE(asked);
    then();
}

} // namespace

TEST(PrintToFile, OnAFullDiskTheEarlierPdfStaysAndTheMessageNamesTheFileAndTheCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::printer::Printer printer;
    printer.setPreview(true);
    printer.startDoc();
    for (int i = 1; i <= 120; ++i)
        printer.setText(
            QStringLiteral("Line %1 of the printed report, with some words on it.").arg(i));
    printer.endDoc();
    printer.resize(900, 700);
    printer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&printer));
    auto *print = printer.findChild<QPushButton *>("printPages");
    ASSERT_TRUE(print);

    const QString pdf = dir.filePath("print.pdf");
    ASSERT_TRUE(printer.writePdf(pdf));
    const QByteArray earlier = bytesOf(pdf);
    ASSERT_GT(earlier.size(), 8 * 1024);
    const QStringList before = entries(dir.path());

    QString said;
    QImage shown;
    {
        const testing_support::FileSizeLimit full(4 * 1024);
        ASSERT_TRUE(full.isSet());
        whenShown([&](QWidget &dialog) {
            printToPdf(dialog, pdf, [&] {
                whenShown([&](QWidget &window) {
                    auto *box = qobject_cast<QMessageBox *>(&window);
                    ASSERT_TRUE(box);
                    said = box->text();
                    shown = box->grab().toImage();
                    clickOn(box->button(QMessageBox::Ok));
                });
            });
        });
        clickOn(print); // returns once the dialog, the print and the message are done
    }
    keepPicture(shown, "print-to-a-full-disk"); // kept once there is room again
    EXPECT_EQ(said, "Cannot write the file " + pdf + ": File too large.");
    EXPECT_EQ(bytesOf(pdf), earlier);
    EXPECT_EQ(entries(dir.path()), before);

    // With room, the same print replaces it with the whole document.
    whenShown([&](QWidget &dialog) { printToPdf(dialog, pdf, [] {}); });
    clickOn(print);
    EXPECT_NE(bytesOf(pdf), earlier);
    EXPECT_EQ(testing_support::pdfPageCount(pdf), printer.pageCount());
    EXPECT_EQ(entries(dir.path()), before);
}
