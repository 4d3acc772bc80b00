// The three dialogs as a user meets them: shown for real, answered with the mouse and keys.
#include "tests/uninstaller/UninstallFixture.h"

#include "tests/support/ScreenTools.h"
#include "tests/support/ScriptedMsgBox.h"
#include "uninstaller/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

using namespace uninstaller;

namespace {

// Runs `act` on the event loop once `widget` is shown on the screen.
void whenShown(QWidget *widget, std::function<void()> act)
{
    // The call is queued with zero delay, so it runs only once the caller's exec() has started the
    // dialog's modal loop. The widget is the context object, so the call is dropped if the widget
    // is gone first. A failed ASSERT inside the lambda returns from the lambda only, and act is
    // then never called.
    QTimer::singleShot(0, widget, [widget, act = std::move(act)] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        act();
    });
}

// Returns the first visible top-level widget whose objectName is `name`, or null when there is
// none. The polling timers below use it to tell which window is up at each tick. A dialog that has
// been closed is hidden and so is no longer found.
QWidget *shownTopLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

TEST(ShownDialogs, SharedFileQuestionIgnoresEscAndAnswersYes)
{
    SharedFileDialog dialog(QStringLiteral("/opt/fake/lib/libshared.so"));
    bool openAfterEsc = false;
    whenShown(&dialog, [&] {
        // Esc goes to the dialog itself, where a plain QDialog would reject and hide. Reading
        // isVisible after a 50 ms wait records whether that key was ignored.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::qWait(50);
        openAfterEsc = dialog.isVisible();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("yesButton")),
                          Qt::LeftButton);
    });
    // exec() runs the loop in which the queued lambda fires; its return value is the code the Yes
    // button ends the dialog with.
    EXPECT_EQ(dialog.exec(), int(SharedFileDialog::Yes));
    EXPECT_TRUE(openAfterEsc);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Remove shared file"));
}

TEST(ShownDialogs, DetailsListsTheFailuresReadOnly)
{
    FailureLists failures;
    // Entries are joined with "\r\n". detailsText puts a heading before each list that is not
    // empty and writes nothing for an empty one.
    failures.directories = "/opt/fake/bin\r\n/opt/fake\r\n";
    EXPECT_EQ(DetailsDialog::detailsText(failures),
              "Couldn't remove following directories:\r\n/opt/fake/bin\r\n/opt/fake\r\n");
    // The registry keys are set before the files here, yet the files' section comes first in the
    // text. The two sections are separated by one blank line.
    failures.registryKeys = "HKEY_CURRENT_USER\\Software\\Fake\r\n";
    failures.directories.clear();
    failures.files = "/opt/fake/a\r\n";
    EXPECT_EQ(DetailsDialog::detailsText(failures),
              "Couldn't delete following files:\r\n/opt/fake/a\r\n\r\n"
              "Couldn't delete following registry keys:\r\nHKEY_CURRENT_USER\\Software\\Fake\r\n");

    // A click and typing into the editor must leave its text unchanged. The text read back has
    // "\n" line ends where detailsText wrote "\r\n".
    DetailsDialog dialog(failures);
    QString typedInto;
    whenShown(&dialog, [&] {
        QTest::mouseClick(dialog.edit()->viewport(), Qt::LeftButton);
        QTest::keyClicks(dialog.edit(), QStringLiteral("typed"));
        typedInto = dialog.edit()->toPlainText();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("closeButton")),
                          Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    EXPECT_FALSE(typedInto.contains(QStringLiteral("typed")));
    EXPECT_TRUE(typedInto.startsWith(QStringLiteral("Couldn't delete following files:\n")));
}

TEST(ShownDialogs, DetailsEndOnlyByTheirCloseButtonOrTheCloseBox)
{
    FailureLists failures;
    // add stores a name that holds a line break with the break written as backslash-n. The
    // expected text below shows this, so the name stays one line.
    FailureLists::add(failures.files, "/opt/fake/two\nlines");
    FailureLists::add(failures.files, "/opt/fake/readme");
    struct Case
    {
        const char *way;
        std::function<void(DetailsDialog &)> close;
        int result;
    };
    const std::vector<Case> cases = {
        {"Close",
         [](DetailsDialog &dialog) {
             QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("closeButton")),
                               Qt::LeftButton);
         },
         QDialog::Accepted},
        // What the window system sends for the close box.
        {"close box", [](DetailsDialog &dialog) { dialog.windowHandle()->close(); },
         QDialog::Rejected},
    };
    for (const Case &c : cases) {
        DetailsDialog dialog(failures);
        bool openAfterEsc = false;
        QString shown;
        whenShown(&dialog, [&] {
            shown = dialog.edit()->toPlainText();
            dialog.activateWindow();
            // Esc goes both to whatever holds focus and to the editor directly, because either one
            // may take the key. The dialog must stay open after both.
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &dialog, Qt::Key_Escape);
            QTest::keyClick(dialog.edit(), Qt::Key_Escape);
            QTest::qWait(50);
            openAfterEsc = dialog.isVisible();
            c.close(dialog);
        });
        EXPECT_EQ(dialog.exec(), c.result) << c.way;
        EXPECT_TRUE(openAfterEsc) << c.way;
        EXPECT_FALSE(dialog.isVisible()) << c.way;
        // A name with a line break is one line, the break shown escaped.
        EXPECT_EQ(shown, QStringLiteral("Couldn't delete following files:\n"
                                        "/opt/fake/two\\nlines\n/opt/fake/readme\n"))
            << c.way;
    }
}

TEST(ShownDialogs, ProgressWindowShowsTheRunAndItsDetails)
{
    uninstall_test::FakeProduct product;
    UninstallContent content = product.standardContent();
    // The readme's removal fails with EBUSY, so the run ends with a failure to list in Details and
    // a file left for the next boot.
    product.fileSystem
        .fileErrors[QFile::encodeName(product.path(QStringLiteral("opt/fake/readme")))] = EBUSY;
    product.install(content);
    testing_support::ScriptedMsgBox boxes(platform::forms::Yes);
    boxes.answer({platform::forms::Yes, platform::forms::No, platform::forms::No});

    QString result;
    bool markersShown = false;
    bool detailsSeen = false;
    bool detailsAsked = false;
    int escapes = 0;
    // runUninstaller blocks in its own event loop. This 20 ms timer keeps firing inside that loop
    // and inside any nested modal loop, and it drives the windows step by step.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Each tick that finds Details counts one escape. The first tick presses Esc and the next
        // one clicks Close. If Esc had closed Details, the next tick would find only the progress
        // window, and escapes would end at 1 instead of the 2 checked below.
        if (QWidget *details = shownTopLevel(QStringLiteral("detailsDialog"))) {
            detailsSeen = details->findChild<QPlainTextEdit *>()->toPlainText().contains(
                QStringLiteral("readme"));
            // Esc leaves it open (the next tick finds it again); its Close button ends it.
            if (escapes++ == 0) {
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : details, Qt::Key_Escape);
            } else {
                QTest::mouseClick(details->findChild<QPushButton *>(QStringLiteral("closeButton")),
                                  Qt::LeftButton);
            }
            return;
        }
        auto *window =
            qobject_cast<ProgressWindow *>(shownTopLevel(QStringLiteral("progressWindow")));
        // The Close button is enabled only once the run is complete. Until then each tick does
        // nothing.
        if (!window || !window->closeButton()->isEnabled())
            return;
        if (!detailsSeen) {
            // Clicked from outside this timer's slot: the modal Details window runs a loop of
            // its own, in which this timer must fire again to close it.
            if (!detailsAsked)
                QTimer::singleShot(0, window, [window] {
                    QTest::mouseClick(window->detailsButton(), Qt::LeftButton);
                });
            // detailsAsked keeps later ticks from queueing a second click while the first one
            // still waits to run.
            detailsAsked = true;
            return;
        }
        // The timer is stopped before Return ends the run, so no later tick acts on a closing
        // window or on the boxes that follow.
        driver.stop();
        result = window->resultText()->text();
        markersShown = true;
        // markersShown starts true and is ANDed over steps 0 to 4. One hidden marker leaves it
        // false.
        for (int step = 0; step < 5; ++step)
            markersShown = markersShown && window->marker(step)->isVisible();
        // The folder named by the build's macro is made first, because saving a picture does not
        // create folders.
        QDir().mkpath(QStringLiteral(UNINSTALLER_SHOTS_DIR));
        window->grab().save(QStringLiteral(UNINSTALLER_SHOTS_DIR "/progress.png"));
        EXPECT_EQ(window->titleLine()->text(),
                  QStringLiteral("Removing Fake Product from your system..."));
        QTest::keyClick(window, Qt::Key_Return); // Close is the default button
    });
    driver.start();
    // The run ends with exit code 1 because the readme could not be removed.
    EXPECT_EQ(runUninstaller({QStringLiteral("/NOREMOVE")}, product.settings()), 1);
    EXPECT_TRUE(detailsSeen);
    EXPECT_EQ(escapes, 2);
    EXPECT_TRUE(markersShown);
    EXPECT_EQ(result, QStringLiteral("Uninstallation complete.\nSome elements couldn't be "
                                     "removed."));
    // Closing with a file left for the next boot asks about the restart once; No: none.
    EXPECT_EQ(boxes.texts().count(QStringLiteral("To finalize the uninstallation your system "
                                                 "needs to be restarted. Do you want to reboot "
                                                 "now?")),
              1);
    // restarts counts the reboots the product was asked for. It stays 0 because the restart
    // question was answered No.
    EXPECT_EQ(product.restarts, 0);
}

TEST(ShownDialogs, NamesThatWouldBreakTheLineReadAsOneLine)
{
    // A product name and a shared file's path with a line break and a character that turns
    // the text around, in the windows of a real run.
    uninstall_test::FakeProduct product;
    UninstallContent content = product.standardContent();
    content.backups.clear();
    // The literal is split in two because a hex escape takes every hex digit that follows. Written
    // as one literal, "\xae" followed by "exe" would swallow the "e". The three bytes encode
    // U+202E in UTF-8.
    content.productName = "Fake\nProduct \xe2\x80\xae"
                          "exe.txt";
    const QString odd = QStringLiteral("opt/fake/lib/a\nb\u202Ec.so");
    product.makeFile(odd);
    // The odd file gets a shared count of 1 and is named as the content's only shared file. The
    // run then asks the shared-file question about it.
    product.setSharedCount(odd, QStringLiteral("1"));
    content.shared = {product.bytes(odd)};
    product.install(content);
    testing_support::ScriptedMsgBox boxes(platform::forms::Yes);

    QString question;
    QString title;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto *shared = qobject_cast<SharedFileDialog *>(
                shownTopLevel(QStringLiteral("sharedFileDialog")))) {
            // The question is read once. Later ticks return here while the dialog stays up, so the
            // No click is not queued a second time.
            if (!question.isEmpty())
                return;
            question = shared->question()->text();
            QDir().mkpath(QStringLiteral(PELMORA_TEST_PICTURES));
            shared->grab().save(
                QStringLiteral(PELMORA_TEST_PICTURES "/uninstaller-shared-file-odd-path.png"));
            // The No click is queued, so it runs after this tick's slot has returned.
            QTimer::singleShot(0, shared, [shared] {
                QTest::mouseClick(shared->findChild<QPushButton *>(QStringLiteral("noButton")),
                                  Qt::LeftButton);
            });
            return;
        }
        auto *window =
            qobject_cast<ProgressWindow *>(shownTopLevel(QStringLiteral("progressWindow")));
        if (!window || !window->closeButton()->isEnabled())
            return;
        driver.stop();
        title = window->titleLine()->text();
        window->grab().save(
            QStringLiteral(PELMORA_TEST_PICTURES "/uninstaller-progress-odd-name.png"));
        QTest::keyClick(window, Qt::Key_Return);
    });
    driver.start();
    EXPECT_EQ(runUninstaller({QStringLiteral("/NOREMOVE")}, product.settings()), 1);
    EXPECT_EQ(title, QStringLiteral("Removing Fake\\nProduct \\u202eexe.txt from your "
                                    "system..."));
    EXPECT_TRUE(question.startsWith(QStringLiteral("Shared file ")));
    EXPECT_TRUE(question.contains(QStringLiteral("a\\nb\\u202ec.so"))) << question.toStdString();
    EXPECT_TRUE(product.exists(odd)); // answered No
}

TEST(ShownDialogs, SharedFileQuestionKeepsTheWholeQuestionForAnyPath)
{
    const QString question = QStringLiteral(" doesn't seem to be used by any programs. Do you "
                                            "want to remove this file?");
    // The path is 9 + 6×60 + 13 = 382 characters long, far more than the label's width can hold.
    const QString deep = QStringLiteral("/opt/fake") + QStringLiteral("/level").repeated(60)
                         + QStringLiteral("/libshared.so");
    // Even with blanks, which let word wrap break the path, this path is too long to be shown
    // whole.
    const QString spaced = QStringLiteral("/opt/Fake Product/a folder with blanks").repeated(8)
                           + QStringLiteral("/lib shared.so");
    struct Case
    {
        QString path;
        bool whole; // the path is shown as it is
        QString picture;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("/opt/fake/lib/libshared.so"), true, QString()},
        {deep, false, QStringLiteral("uninstaller-shared-file-long-path.png")},
        {spaced, false, QString()},
    };
    for (const Case &c : cases) {
        SharedFileDialog dialog(c.path);
        QString shown;
        bool fits = false;
        bool openAfterEsc = false;
        whenShown(&dialog, [&] {
            const QLabel *label = dialog.question();
            shown = label->text();
            const QRect box = label->contentsRect();
            // The text is measured with word wrap at the label's width, with ten times its height
            // as room. It fits when the wrapped text needs no more width or height than the
            // label's contents rectangle, so no line is cut off.
            const QRect needed = label->fontMetrics().boundingRect(
                QRect(0, 0, box.width(), 10 * box.height()), Qt::TextWordWrap, shown);
            fits = needed.width() <= box.width() && needed.height() <= box.height();
            if (!c.picture.isEmpty()) {
                QDir().mkpath(QStringLiteral(PELMORA_TEST_PICTURES));
                dialog.grab().save(QStringLiteral(PELMORA_TEST_PICTURES "/") + c.picture);
            }
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QTest::qWait(50);
            openAfterEsc = dialog.isVisible();
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("noButton")),
                              Qt::LeftButton);
        });
        EXPECT_EQ(dialog.exec(), int(SharedFileDialog::No));
        EXPECT_TRUE(openAfterEsc);
        EXPECT_TRUE(fits) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(question)) << shown.toStdString();
        // Only the short path is shown exactly; each long one must differ from the full sentence.
        EXPECT_EQ(shown == QStringLiteral("Shared file ") + c.path + question, c.whole);
        // Elided in the middle: the start of the path and the file's name are still there.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Shared file ") + c.path.left(8)));
        EXPECT_TRUE(shown.contains(c.path.right(10) + question)) << shown.toStdString();
    }
}

TEST(ShownDialogs, ProgressWindowIgnoresEscAndClosesByClose)
{
    FailureLists failures;
    ProgressWindow window(failures);
    int closeRequests = 0;
    // closeRequested is counted so the test can check that Esc never asks to close, either while
    // the steps run or after the run.
    QObject::connect(&window, &ProgressWindow::closeRequested, [&] { ++closeRequests; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_Escape); // while the steps run
    QTest::qWait(50);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closeRequests, 0);
    window.complete(QStringLiteral("Uninstallation complete."), false);
    QTest::keyClick(&window, Qt::Key_Escape); // after the run: still only Close closes
    QTest::qWait(50);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closeRequests, 0);
    QTest::mouseClick(window.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closeRequests, 1);
}

TEST(ShownDialogs, TheTitleLineKeepsItsWholeLineForAnyProductName)
{
    const QString before = QStringLiteral("Removing ");
    const QString after = QStringLiteral(" from your system...");
    const QString longName = QStringLiteral("Fake Product With A Very Long Name").repeated(12);
    struct Case
    {
        QString name;
        bool whole;
    };
    // The long name is 34 characters repeated 12 times, 408 in all, which cannot fit on the title
    // line. The short name must appear whole.
    for (const Case &c : {Case{QStringLiteral("Fake Product"), true}, Case{longName, false}}) {
        // In a real run, as the run words it.
        uninstall_test::FakeProduct product;
        UninstallContent content = product.standardContent();
        content.productName = ByteString(c.name.toUtf8().constData());
        product.install(content);
        testing_support::ScriptedMsgBox boxes(platform::forms::No); // no restore, no restart
        boxes.answer({platform::forms::Yes});
        testing_support::ScriptedModalRunner dialogs;
        const uninstall_test::Outcome outcome =
            uninstall_test::runAndClose(product, {QStringLiteral("/NOREMOVE")}, dialogs);
        EXPECT_EQ(outcome.exitCode, 1);
        // Whether elided or not, the first and last 8 characters of the name stay next to the
        // fixed text before and after it.
        EXPECT_TRUE(outcome.title.startsWith(before + c.name.left(8)))
            << outcome.title.toStdString();
        EXPECT_TRUE(outcome.title.endsWith(c.name.right(8) + after)) << outcome.title.toStdString();
        EXPECT_EQ(outcome.title == before + c.name + after, c.whole);

        // As drawn: the end of the line is on the screen.
        FailureLists failures;
        ProgressWindow window(failures);
        // The title is given in its three parts, and the same line is shown in a window of its own
        // so that its drawn size can be measured.
        window.setTitleLine(before, c.name, after);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QLabel *label = window.titleLine();
        const QRect box = label->contentsRect();
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, box.width(), 10 * box.height()), Qt::TextWordWrap, label->text());
        // Only the height is checked. The wrapped title must not need more lines than the label
        // shows.
        EXPECT_LE(needed.height(), box.height()) << label->text().toStdString();
        const QString picture = QDir::temp().filePath(
            QStringLiteral("hvun-title-%1.png").arg(QCoreApplication::applicationPid()));
        // The label's picture is enlarged four times, keeping its aspect, before the text is read
        // from it by OCR.
        ASSERT_TRUE(label->grab()
                        .toImage()
                        .scaled(label->size() * 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .save(picture));
        const QString read = uninstall_test::readPictureText(picture);
        QFile::remove(picture);
        if (read.isNull())
            GTEST_SKIP() << "tesseract cannot be run here";
        // Finding both the start and the end of the line in the picture shows that the line is
        // drawn to its end rather than cut.
        EXPECT_TRUE(read.contains(QStringLiteral("your system"))) << read.toStdString();
        EXPECT_TRUE(read.startsWith(QStringLiteral("Removing"))) << read.toStdString();
    }
}

TEST(ShownDialogs, AStoreThatCannotBeReadStopsTheRunAndSaysWhy)
{
    // The counts' store is a pipe: the run says so, stops before removing anything, and the
    // Details, opened with the mouse, name the file.
    uninstall_test::FakeProduct product;
    UninstallContent content = product.standardContent();
    product.setSharedCount(uninstall_test::sharedLib, QStringLiteral("1"));
    product.install(content);
    // The store file for the LocalMachine root is replaced by a pipe. A reader that opened it
    // would wait for a writer, so the run has to refuse it by its file type.
    const QString store = product.store().filePath(platform::registry::Root::LocalMachine);
    QFile::remove(store);
    ASSERT_EQ(::mkfifo(QFile::encodeName(store).constData(), 0644), 0);
    testing_support::ScriptedMsgBox boxes(platform::forms::Yes);

    QString result;
    QString details;
    bool detailsAsked = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (QWidget *shown = shownTopLevel(QStringLiteral("detailsDialog"))) {
            details = shown->findChild<QPlainTextEdit *>()->toPlainText();
            QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("closeButton")),
                              Qt::LeftButton);
            return;
        }
        auto *window =
            qobject_cast<ProgressWindow *>(shownTopLevel(QStringLiteral("progressWindow")));
        if (!window || !window->closeButton()->isEnabled())
            return;
        // Details is opened once, by a queued mouse click. Once its text has been read, the next
        // tick that finds the progress window goes on to read the result.
        if (details.isEmpty()) {
            if (!detailsAsked)
                QTimer::singleShot(0, window, [window] {
                    QTest::mouseClick(window->detailsButton(), Qt::LeftButton);
                });
            detailsAsked = true;
            return;
        }
        driver.stop();
        result = window->resultText()->text();
        QDir().mkpath(QStringLiteral(PELMORA_TEST_PICTURES));
        window->grab().save(QStringLiteral(PELMORA_TEST_PICTURES "/uninstaller-store-unread.png"));
        QTest::keyClick(window, Qt::Key_Return); // Close is the default button
    });
    driver.start();
    // Exit code 2 marks a run that stopped before removing anything.
    EXPECT_EQ(runUninstaller({}, product.settings()), 2);
    EXPECT_EQ(result, QStringLiteral("Uninstallation stopped. Nothing has been removed."));
    const QString reason = QStringLiteral("The file %1 is a pipe, not a regular file; only a "
                                          "regular file is read.")
                               .arg(store);
    EXPECT_EQ(details.toStdString(),
              (QStringLiteral("Couldn't read following files (nothing was removed):\n") + reason
               + QLatin1Char('\n'))
                  .toStdString());
    // value(1) is the text of the second box shown, or an empty string when fewer than two boxes
    // were shown.
    EXPECT_EQ(
        boxes.texts().value(1).toStdString(),
        (QStringLiteral("Couldn't read the settings store. Aborting.\n") + reason).toStdString());
    // Nothing was removed: both the readme and the shared file with its count are still in place.
    EXPECT_TRUE(product.exists(QStringLiteral("opt/fake/readme")));
    EXPECT_TRUE(product.exists(uninstall_test::sharedLib));
}
