#include "tests/PelmoraApp/HostTestSupport.h"

#include "Control/core/FileNames.h"

#include "PelmoraApp/frmMain.h"
#include "tests/support/FixtureWork.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace hosttest {

void load(frmMain &main, const QStringList &arguments)
{
    main.MDIForm_Load(arguments);
    // Only queued meta-calls posted to `main` are delivered, so the first open runs before `load`
    // returns, and callers can inspect child windows at once.
    QCoreApplication::sendPostedEvents(&main, QEvent::MetaCall);
}

RecordingControl::RecordingControl(Recorder &recorder, QWidget *parent)
    : QWidget(parent), m_recorder(recorder)
{}

bool RecordingControl::doAction(const QString &action)
{
    actions.append(action);
    m_recorder.log.append(QString::number(languageId) + QLatin1Char(' ') + action);
    // The lookup upper-cases the keyword, so `openOlap` finds `OPENOLAP`. A keyword that is not in
    // the table answers false.
    const bool answer = m_recorder.answers.value(action.toUpper(), false);
    const QString upper = action.toUpper();
    // Only a successful open takes the recorder's caption. A refused open leaves the caption
    // property as the host set it.
    if (answer && (upper == QLatin1String("OPENOLAP") || upper == QLatin1String("OPENPARAM")))
        caption = m_recorder.caption;
    return answer;
}

bool RecordingControl::writeView(const QString &archivo)
{
    m_recorder.written.append(archivo);
    if (!m_recorder.writeSucceeds)
        return false;
    const testing_support::FixtureWork fixture; // a stand-in for the control's own writer
    QFile file(archivo);
    // `NewOnly` makes `open` fail when the file already exists, so an existing view always goes
    // through `replaceView`.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false; // the view writer never replaces a file
    // The counter is shared by all controls and incremented before use, so the first successful
    // write of a test writes "view 1".
    file.write("view " + QByteArray::number(++m_recorder.views));
    return true;
}

bool RecordingControl::replaceView(const QString &archivo)
{
    m_recorder.written.append(archivo);
    if (!m_recorder.writeSucceeds)
        return false; // a failed replacement keeps the old files
    const testing_support::FixtureWork fixture;
    QFile file(archivo);
    // Truncate empties the existing view. When the open fails, the chart files are not removed
    // either.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // As the control without charts does: the old chart files go with the old view.
    QFile::remove(pelmora::changeExtension(archivo, QStringLiteral(".oc2")));
    QFile::remove(pelmora::changeExtension(archivo, QStringLiteral(".oc3")));
    file.write("view " + QByteArray::number(++m_recorder.views));
    return true;
}

QWidget *Recorder::make(QWidget *parent)
{
    auto *control = new RecordingControl(*this, parent);
    made.append(control);
    return control;
}

void HostTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_previousRegistry = qgetenv("PELMORA_REGISTRY");
    // Each test gets its own registry path inside its own temporary folder, so stored geometry and
    // registrations never leak between tests.
    qputenv("PELMORA_REGISTRY", QDir(m_dir.path()).filePath("registry").toLocal8Bit());
}

void HostTest::TearDown()
{
    qputenv("PELMORA_REGISTRY", m_previousRegistry);
}

QString HostTest::dirPath(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

void HostTest::trigger(frmMain &main, const char *item)
{
    QAction *action = main.menuAction(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
}

testing_support::ScriptedModalRunner::Step HostTest::chooseFile(const QString &file)
{
    return [file](QDialog &dialog) {
        auto *files = qobject_cast<QFileDialog *>(&dialog);
        // A dialog that is not a file dialog, or an empty name, rejects the dialog, which the host
        // treats as a cancel.
        if (!files || file.isEmpty())
            return int(QDialog::Rejected);
        files->selectFile(file);
        return int(QDialog::Accepted);
    };
}

std::unique_ptr<frmMain> HostTest::makeMain(Recorder *recorder)
{
    auto main = std::make_unique<frmMain>();
    // A null recorder leaves the window's default factory, so the real control is built.
    if (recorder)
        main->setControlFactory([recorder](QWidget *parent) { return recorder->make(parent); });
    // The opener records every URL it is asked for and answers `m_helpOpens`, so a test can make
    // the browser "fail" by clearing that flag.
    main->setHelpOpener([this](const QUrl &url) {
        m_helpOpened.append(url.toString());
        return m_helpOpens;
    });
    return main;
}

} // namespace hosttest
