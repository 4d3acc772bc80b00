// Texts from files, servers and users that look like markup, shown on the X display in a
// message box and in the view's title label: they show as written, never as bold text or a
// picture loaded from a file.
#include "Control/core/PelmoraC02.h"
#include "platform/forms/MsgBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString picturesDir = QStringLiteral(PELMORA_TEST_PICTURES "/startup");

// The text a user meets, with a picture that exists, so that markup would load it.
QString markedUp(const QTemporaryDir &dir)
{
    const QString picture = QDir(dir.path()).filePath(QStringLiteral("red.png"));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(picture);
    return QStringLiteral("Evil <b>Bold</b> <img src=\"%1\"> Prod").arg(picture);
}

// A label shows `text` as written: as plain text, and as wide as the whole text.
void expectShownAsWritten(const QLabel &label, const QString &text, const char *what)
{
    EXPECT_EQ(label.textFormat(), Qt::PlainText) << what;
    EXPECT_EQ(label.text(), text) << what;
    EXPECT_GE(label.sizeHint().width(), label.fontMetrics().horizontalAdvance(text)) << what;
    const QImage shown = const_cast<QLabel &>(label).grab().toImage();
    QDir().mkpath(picturesDir);
    shown.save(QDir(picturesDir).filePath(QString::fromLatin1(what) + QStringLiteral(".png")));
    // No red picture anywhere in it.
    int red = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
    }
    EXPECT_EQ(red, 0) << what;
}

} // namespace

TEST(MarkupOnScreen, ABoxAndATitleShowMarkupAsWritten)
{
    QTemporaryDir dir;
    const QString text = markedUp(dir);

    // The real box, closed with Enter from the keyboard of the display.
    bool seen = false;
    QTimer::singleShot(500, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        seen = true;
        expectShownAsWritten(*label, text, "markup-box");
        const QString window = QString::number(box->winId());
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("Return")});
    });
    // A second chance to close it, should the keys have gone astray.
    QTimer::singleShot(8000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    EXPECT_EQ(platform::forms::msgBox(text, platform::forms::OkOnly), platform::forms::Ok);
    EXPECT_TRUE(seen);

    // The view's title, as a view file or a user sets it.
    PelmoraC02 control;
    control.setCaption(text);
    control.resize(900, 400);
    control.show();
    QApplication::processEvents();
    expectShownAsWritten(*control.lblCubo, text, "markup-title");
}
