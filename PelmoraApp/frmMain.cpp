/*
 * Main window that holds any number of child views in an MDI workspace, with menus and a toolbar
 * built from tables. Each menu or toolbar command goes either to a handler here or, by keyword, to
 * the active child's control. MDIForm_Load reads the command tokens, language, titles and stored
 * geometry. It then queues the store-problem messages and the first openWindow. closeEvent calls
 * MDIForm_Unload, which closes the children and stores the geometry once. Each child comes from
 * newChild through a replaceable control factory, is opened by openWindow, and is then added,
 * sized by sizeNewViews and placed by placeNewView. m_actions and m_menus, filled by buildMenus,
 * are the name lookups every handler uses.
 */
#include "PelmoraApp/frmMain.h"

#include "Control/core/ToolbarButtons.h"
#include "PelmoraApp/Arrange.h"
#include "PelmoraApp/ControlHost.h"
#include "PelmoraApp/HostTables.h"
#include "PelmoraApp/Settings.h"
#include "PelmoraApp/frmPelmoraXpalOmrf.h"
#include "platform/forms/AppInfo.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ScreenTwips.h"
#include "platform/runtime/CallWait.h"
#include "platform/runtime/Error.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/Toolbar.h"

#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QStyle>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <exception>

using namespace pelmoraapp;
using platform::forms::msgBox;
using platform::widgets::ButtonStyle;

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Pelmora Application"));

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(palette().brush(QPalette::Dark));
    // A view moved or sized beyond the workspace stays reachable.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    // The slot also runs when no window is active any more, so the Interactive check mark is reset
    // then too.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] { followActiveChild(); });

    buildMenus();
    buildToolbar();
    buildStatusBar();

    dlgCommonDialog = new platform::widgets::CommonDialog(this);
    dlgCommonDialog->setObjectName(QStringLiteral("dlgCommonDialog"));

    // The default factory; setControlFactory replaces it.
    m_controlFactory = [](QWidget *parent) { return createPelmoraControl(parent); };
    // The file is not checked here; its existence is checked each time Help Contents is chosen.
    m_helpFile = QDir(platform::forms::appPath()).filePath(QStringLiteral("help/index.html"));
    m_helpOpener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

frmMain::~frmMain()
{
    // The area reports its windows going while this window's members are already gone.
    disconnect(mdiArea, nullptr, this, nullptr);
}

void frmMain::buildMenus()
{
    // An entry with an empty menu is a top-level menu. Any other entry must name a menu added
    // earlier in the table, or the parent lookup returns null.
    for (const MenuEntry &e : menuEntries()) {
        if (e.menu.isEmpty()) {
            QMenu *m = menuBar()->addMenu(e.english);
            m->setObjectName(e.name);
            m_menus.insert(e.name, m);
            m_actions.insert(e.name, m->menuAction());
            continue;
        }
        QMenu *parentMenu = m_menus.value(e.menu);
        QAction *a = e.separator ? parentMenu->addSeparator() : parentMenu->addAction(e.english);
        a->setObjectName(e.name);
        // A separator is a plain line on screen; the table's "-" is its caption only.
        if (!e.shortcut.isEmpty())
            a->setShortcut(QKeySequence(e.shortcut));
        if (e.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // Hidden items and separators get no triggered handler, but they are still stored in
        // m_actions, so menuAction finds them.
        if (e.hidden)
            a->setVisible(false);
        m_actions.insert(e.name, a);
        if (!e.separator && !e.hidden) {
            const QString name = e.name;
            // The name is captured by value, since e lives only for this loop step.
            connect(a, &QAction::triggered, this, [this, name] { runMenuCommand(name); });
        }
    }
    // The window list is rebuilt each time the Window menu is about to show.
    connect(m_menus.value(QStringLiteral("mnuWindow")), &QMenu::aboutToShow, this,
            &frmMain::fillWindowList);
}

void frmMain::buildToolbar()
{
    ImageList1 = new platform::widgets::ImageList(this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    ImageList1->setImageSize(QSize(24, 24));
    // Images are added from 1 to toolbarImageCount; toolbar entries and programImage refer to them
    // by those numbers.
    for (int image = 1; image <= pelmora::toolbarImageCount; ++image)
        ImageList1->add(pelmora::toolbarImage(image));

    tbToolBar = new platform::widgets::Toolbar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setImageList(ImageList1);
    // An empty key makes a separator; button keys are mapped back to commands by toolbarCommand on
    // a click.
    for (const ToolbarEntry &e : toolbarEntries()) {
        if (e.key.isEmpty())
            tbToolBar->addButton(QString(), ButtonStyle::Separator);
        else
            tbToolBar->addButton(e.key, ButtonStyle::Default, e.image, e.builtTip);
    }
    connect(tbToolBar, &platform::widgets::Toolbar::buttonClick, this,
            &frmMain::tbToolBar_ButtonClick);
    addToolBar(Qt::TopToolBarArea, tbToolBar);
    // programIcon reads ImageList1, so it can only be used once the image list above is filled.
    setWindowIcon(programIcon());
}

QIcon frmMain::programIcon() const
{
    // The toolbar's bars-with-depth picture stands for the program and for each view.
    return ImageList1->image(programImage);
}

void frmMain::buildStatusBar()
{
    sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    // Panel 1 stretches and stays empty; panels 2 and 3 are permanent at the right, holding the
    // date and the time.
    for (int i = 0; i < 3; ++i) {
        sbPanels[i] = new QLabel(sbStatusBar);
        sbPanels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        sbPanels[i]->setTextFormat(Qt::PlainText);
        sbPanels[i]->setFrameShape(QFrame::StyledPanel);
        sbPanels[i]->setFrameShadow(QFrame::Sunken);
        sbPanels[i]->setContentsMargins(4, 0, 4, 0);
    }
    sbStatusBar->addWidget(sbPanels[0], 1);
    sbStatusBar->addPermanentWidget(sbPanels[1]);
    sbStatusBar->addPermanentWidget(sbPanels[2]);
    // Filled once before the timer starts, so the date and time are not blank for the first
    // second.
    updateClock();
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &frmMain::updateClock);
    m_clock->start();
}

void frmMain::updateClock()
{
    const QLocale locale;
    sbPanels[1]->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    sbPanels[2]->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

void frmMain::parseCmd(const QString &cmd)
{
    pelmoraapp::parseCmd(cmd, m_tokens);
}

void frmMain::setTitles()
{
    // Spanish only replaces menu captions found in m_actions. Any other language id sets the
    // English tooltips, since the menus were already built with English captions.
    if (vLanguageId == spanishId) {
        for (const auto &[name, caption] : menuCaptions(spanishId)) {
            if (QAction *a = m_actions.value(name))
                a->setText(caption);
        }
        return;
    }
    for (const ToolbarEntry &e : toolbarEntries()) {
        if (!e.key.isEmpty())
            tbToolBar->button(e.index)->setToolTipText(e.englishTip);
    }
}

void frmMain::MDIForm_Load(const QStringList &arguments)
{
    // The language is taken from the tokens with the current vLanguageId as fallback; setTitles
    // must come after, as it reads vLanguageId.
    m_tokens = startTokens(arguments);
    vLanguageId = languageFromTokens(m_tokens, vLanguageId);
    setTitles();
    applyStoredGeometry();
    // A store file that cannot be read reads as empty: told once the window is up.
    QMetaObject::invokeMethod(
        this,
        [] {
            for (const QString &problem : storeReadProblems())
                msgBox(problem, platform::forms::OkOnly | platform::forms::Exclamation);
        },
        Qt::QueuedConnection);
    // Both calls are queued, so they run from the event loop after this method returns, in the
    // order posted: the store messages come before the first open.
    QMetaObject::invokeMethod(this, &frmMain::openWindow, Qt::QueuedConnection);
}

void frmMain::applyStoredGeometry()
{
    using platform::forms::twipsToPixelsX;
    using platform::forms::twipsToPixelsY;
    const StoredGeometry g = readStoredGeometry();
    move(twipsToPixelsX(g.left), y());
    move(x(), twipsToPixelsY(g.top));
    // max(1, ...) keeps a zero or negative stored size from giving an empty window.
    resize(std::max(1, twipsToPixelsX(g.width)), height());
    resize(width(), std::max(1, twipsToPixelsY(g.height)));

    QList<QRect> screens;
    // The primary screen goes first so that fitOntoScreens' fallback places the window on it.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    }
    // The fallback offset is the default left and top, converted to pixels.
    const StoredGeometry defaults;
    const QRect fitted =
        fitOntoScreens(QRect(pos(), size()), screens,
                       QPoint(twipsToPixelsX(defaults.left), twipsToPixelsY(defaults.top)));
    // The window is only moved and resized when fitting changed its rectangle.
    if (fitted != QRect(pos(), size())) {
        move(fitted.topLeft());
        resize(fitted.size());
    }
}

void frmMain::MDIForm_Unload()
{
    // closeEvent may arrive more than once; the flag makes unloading run once per window.
    if (m_unloaded)
        return;
    m_unloaded = true;
    mdiArea->closeAllSubWindows();
    // A minimised window stores nothing, so the earlier stored geometry stays.
    if (isMinimized())
        return;
    using platform::forms::pixelsToTwipsX;
    using platform::forms::pixelsToTwipsY;
    // Pixels are converted back to twips, the unit readStoredGeometry expects.
    writeStoredGeometry({float(pixelsToTwipsX(x())), float(pixelsToTwipsY(y())),
                         float(pixelsToTwipsX(width())), float(pixelsToTwipsY(height()))});
}

void frmMain::sizeNewViews()
{
    // Before the main window is shown the workspace has no size of its own yet.
    if (!mdiArea->isVisible())
        return;
    const QSize room = mdiArea->viewport()->size();
    for (QMdiSubWindow *sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        // A valid openingSize marks a view already sized, so each view is sized only once.
        auto *child = qobject_cast<frmPelmoraXpalOmrf *>(sub->widget());
        if (!child || child->openingSize.isValid())
            continue;
        // A viewport of 1200x800 gives 900x600.
        child->openingSize = room * 3 / 4;
        // The window's frame and title bar around the view's own size.
        if (!sub->isMaximized() && !sub->isMinimized())
            sub->resize(sub->sizeHint());
    }
}

int frmMain::titleBarStep(const QMdiSubWindow &sub)
{
    // The style's title bar height leaves out the frame's edge above it; the view's place
    // inside its window is below both.
    const int title = sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &sub);
    // The larger of the style's title-bar height and the view's top inside its subwindow: a title
    // of 22 with a view top of 26 steps by 26.
    return std::max(title, sub.widget() ? sub.widget()->geometry().top() : 0);
}

void frmMain::placeNewView(QMdiSubWindow *sub)
{
    if (sub->isMinimized())
        return;
    // A view that opens maximised (over a maximised one) gets its place for when it is
    // restored.
    const bool maximised = sub->isMaximized();
    if (maximised) {
        // Restored first, so that the size and move below apply to the normal geometry; it is
        // maximised again afterwards.
        sub->showNormal();
        sub->resize(sub->sizeHint());
    }
    // Cascaded from the workspace's top-left by a title bar's height, inside what is visible.
    const int step = titleBarStep(*sub);
    // The number of other subwindows is the cascade position of this one.
    const int others = int(mdiArea->subWindowList().size()) - 1;
    sub->move(cascadePlace(mdiArea->viewport()->rect(), sub->size(), others, step));
    if (maximised)
        sub->showMaximized();
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Views opened before the window was first shown get their size here.
    sizeNewViews();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The program does not end under a call to a server that waits: its window offers Cancel.
    if (platform::runtime::CallWait::anyWaiting()) {
        // Ignoring the close leaves the window open; it can be closed once no call waits.
        event->ignore();
        return;
    }
    MDIForm_Unload();
    event->accept();
}

QList<frmPelmoraXpalOmrf *> frmMain::childWindows() const
{
    QList<frmPelmoraXpalOmrf *> result;
    for (QMdiSubWindow *sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        // Subwindows whose widget is not a child view are skipped.
        if (auto *child = qobject_cast<frmPelmoraXpalOmrf *>(sub->widget()))
            result.append(child);
    }
    return result;
}

frmPelmoraXpalOmrf *frmMain::activeChild() const
{
    // The current subwindow stays current while another program has the focus.
    QMdiSubWindow *sub = mdiArea->currentSubWindow();
    // Null when there is no current subwindow or when its widget is not a child view.
    return sub ? qobject_cast<frmPelmoraXpalOmrf *>(sub->widget()) : nullptr;
}

void frmMain::runMenuCommand(const QString &name)
{
    const CommandTarget target = menuCommand(name);
    switch (target.command) {
    case HostCommand::OpenWindow:
        mnuFileOpen_Click();
        break;
    case HostCommand::CloseChild:
        mnuFileClose_Click();
        break;
    case HostCommand::Save:
        mnuFileSave_Click();
        break;
    case HostCommand::Forward:
        dispatchAction(target.keyword);
        break;
    case HostCommand::Exit:
        mnuFileExit_Click();
        break;
    case HostCommand::ToggleToolbar:
        mnuViewToolbar_Click();
        break;
    case HostCommand::ToggleStatusBar:
        mnuViewStatusBar_Click();
        break;
    case HostCommand::Interactive:
        mnuActionsInteractive_Click();
        break;
    case HostCommand::Arrange:
        arrange(target.arrangement);
        break;
    case HostCommand::HelpContents:
        mnuHelpContents_Click();
        break;
    case HostCommand::About:
        mnuHelpAbout_Click();
        break;
    case HostCommand::None:
        break;
    }
}

void frmMain::tbToolBar_ButtonClick(platform::widgets::ToolbarButton *Button)
{
    if (!Button)
        return;
    // Only OpenWindow is handled here; every other command goes to dispatchAction with the
    // target's keyword.
    const CommandTarget target = toolbarCommand(Button->key());
    if (target.command == HostCommand::OpenWindow)
        openWindow();
    else
        dispatchAction(target.keyword);
}

frmPelmoraXpalOmrf *frmMain::newChild()
{
    auto *child = new frmPelmoraXpalOmrf(this);
    // Not shown until its control has opened a view.
    child->hide();
    QWidget *control = nullptr;
    // Both library errors and standard exceptions end in a message that starts with the NoControl
    // text, and the half-built child is deleted.
    try {
        control = m_controlFactory(child);
    } catch (const platform::Error &error) {
        delete child;
        msgBox(hostText(HostText::NoControl, vLanguageId) + error.description(),
               platform::forms::OkOnly + platform::forms::Critical);
        return nullptr;
    } catch (const std::exception &error) {
        delete child;
        msgBox(hostText(HostText::NoControl, vLanguageId) + QString::fromLocal8Bit(error.what()),
               platform::forms::OkOnly + platform::forms::Critical);
        return nullptr;
    }
    // A null control without an exception deletes the child without a message.
    if (!control) {
        delete child;
        return nullptr;
    }
    child->setControl(control);
    // The control is prepared in the current language once it sits in the child.
    prepareControl(control, vLanguageId);
    return child;
}

void frmMain::openWindow()
{
    // The counter grows even when the open fails, so only the first call (counter 1) uses token 0;
    // every later call asks.
    ++m_windowCounter;
    // The open actions can ask and wait, so the child may be destroyed meanwhile; the QPointer
    // then turns null and is checked below.
    QPointer<frmPelmoraXpalOmrf> child = newChild();
    if (!child)
        return;
    QObject *control = child->PelmoraC021;
    bool result = false;
    const OpenRoute route = m_windowCounter == 1 ? openRouteFor(m_tokens[0]) : OpenRoute::Ask;
    if (route == OpenRoute::CubeFile) {
        setControlProperty(control, "OpenFile", m_tokens[0]);
        result = runAction(control, QStringLiteral("openParam"));
    } else if (route == OpenRoute::ViewFile) {
        setControlProperty(control, "OpenView", m_tokens[0]);
        result = runAction(control, QStringLiteral("openParam"));
    } else {
        result = runAction(control, QStringLiteral("openOlap"));
    }
    if (!child)
        return;
    if (!result) {
        delete child;
        return;
    }
    child->setWindowTitle(windowCaption(control, *child));
    const QVariant interactive = controlProperty(control, "Interactive");
    // A control with no Interactive property, which gives an invalid QVariant, counts as
    // interactive.
    child->interactiveMark = !interactive.isValid() || interactive.toBool();
    child->setWindowIcon(programIcon());
    QMdiSubWindow *sub = mdiArea->addSubWindow(child);
    sub->setWindowIcon(programIcon());
    // Closing the subwindow then destroys it together with its child.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    child->show();
    sub->show();
    // The view is sized before it is placed, so the cascade uses its final size.
    sizeNewViews();
    placeNewView(sub);
    mdiArea->setActiveSubWindow(sub);
    // Called directly so that the Interactive check mark shows the new child's mark.
    followActiveChild();
}

void frmMain::showAboutWithoutWindow()
{
    // A temporary child that is never added to the workspace; it only runs AboutBox. The guard
    // covers the action deleting it, and deleting a null pointer does nothing.
    frmPelmoraXpalOmrf *child = newChild();
    if (!child)
        return;
    QPointer<frmPelmoraXpalOmrf> guard = child;
    runAction(child->PelmoraC021, QStringLiteral("AboutBox"));
    delete guard.data();
}

void frmMain::dispatchAction(const QString &keyword)
{
    frmPelmoraXpalOmrf *child = activeChild();
    switch (dispatchTarget(keyword, child != nullptr)) {
    case DispatchTarget::ActiveControl:
        runAction(child->PelmoraC021, keyword);
        break;
    case DispatchTarget::AboutWithoutWindow:
        showAboutWithoutWindow();
        break;
    case DispatchTarget::Nothing:
        break;
    }
}

void frmMain::mnuFileOpen_Click()
{
    openWindow();
}

void frmMain::mnuFileClose_Click()
{
    // Closing the subwindow also deletes it, since openWindow set WA_DeleteOnClose.
    if (QMdiSubWindow *sub = mdiArea->currentSubWindow())
        sub->close();
}

void frmMain::mnuFileSave_Click()
{
    frmPelmoraXpalOmrf *child = activeChild();
    if (!child)
        return;
    // The dialog is modal, and the child may close while it is open, so the control is held weakly
    // and checked after.
    QPointer<QWidget> control = child->PelmoraC021;
    dlgCommonDialog->setDialogTitle(hostText(HostText::SaveTitle, vLanguageId));
    dlgCommonDialog->setFilter(hostText(HostText::SaveFilter, vLanguageId));
    dlgCommonDialog->setFileName(QString());
    // With CancelError on, cancelling throws platform::Error, which is caught below as a plain
    // return.
    dlgCommonDialog->setCancelError(true);
    try {
        dlgCommonDialog->showSave();
    } catch (const platform::Error &) {
        return; // cancelled
    }
    const QString name = dlgCommonDialog->fileName();
    if (name.isEmpty() || !control)
        return;
    // A name nothing has is written as a new view; the control says why a write failed.
    const QFileInfo existing(name);
    // A dangling symbolic link does not exist but is a link, so it leads to the overwrite question
    // instead of a silent write.
    if (!existing.exists() && !existing.isSymLink()) {
        writeView(control, name);
        return;
    }
    // The control is checked again because it may be gone after the question box.
    if (msgBox(overwriteQuestion(name, vLanguageId), platform::forms::YesNo) != platform::forms::Yes
        || !control)
        return;
    // The view and its chart files replace the old ones together, only once all are complete;
    // a failure (told by the control) keeps every old file, which the note says.
    if (!replaceView(control, name))
        msgBox(saveFailedNote(name, vLanguageId), platform::forms::OkOnly);
}

void frmMain::mnuFileExit_Click()
{
    close();
}

// The item's check mark has been inverted by choosing it.
void frmMain::mnuViewToolbar_Click()
{
    // Qt has already toggled the checkable item before triggered, so its state is the new one.
    tbToolBar->setVisible(menuAction(QStringLiteral("mnuViewToolbar"))->isChecked());
}

void frmMain::mnuViewStatusBar_Click()
{
    sbStatusBar->setVisible(menuAction(QStringLiteral("mnuViewStatusBar"))->isChecked());
}

void frmMain::mnuActionsInteractive_Click()
{
    frmPelmoraXpalOmrf *child = activeChild();
    if (child) {
        // The mark can only be turned off here; turning it back on is refused with a message.
        if (child->interactiveMark) {
            child->interactiveMark = false;
            setControlProperty(child->PelmoraC021, "Interactive", false);
        } else {
            msgBox(hostText(HostText::InteractiveRefused, vLanguageId), platform::forms::OkOnly);
        }
    }
    // This resets the check mark to the child's own mark, undoing Qt's toggle when the change was
    // refused or when no child is active (the mark then reads true).
    followActiveChild();
}

void frmMain::mnuHelpContents_Click()
{
    if (m_helpFile.isEmpty() || !QFileInfo(m_helpFile).isFile()) {
        msgBox(hostText(HostText::NoHelp, vLanguageId), platform::forms::Information,
               windowTitle());
        return;
    }
    const QString file = QFileInfo(m_helpFile).absoluteFilePath();
    // A missing opener and one that returns false both report HelpFailed with the file's path.
    if (!m_helpOpener || !m_helpOpener(QUrl::fromLocalFile(file)))
        msgBox(hostText(HostText::HelpFailed, vLanguageId) + file, platform::forms::OkOnly);
}

void frmMain::mnuHelpAbout_Click()
{
    // With no active child, a temporary child shows the About box.
    if (!activeChild())
        showAboutWithoutWindow();
    else
        dispatchAction(QStringLiteral("AboutBox"));
}

void frmMain::followActiveChild()
{
    // The check mark shows the active view's own mark.
    frmPelmoraXpalOmrf *child = activeChild();
    menuAction(QStringLiteral("mnuActionsInteractive"))
        ->setChecked(child ? child->interactiveMark : true);
}

void frmMain::fillWindowList()
{
    QMenu *windowMenu = menu(QStringLiteral("mnuWindow"));
    // The earlier list actions, including its separator, are removed and deleted each time.
    for (QAction *a : m_windowListActions) {
        windowMenu->removeAction(a);
        delete a;
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> subs = mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return;
    m_windowListActions.append(windowMenu->addSeparator());
    QMdiSubWindow *current = mdiArea->currentSubWindow();
    int number = 0;
    for (QMdiSubWindow *sub : subs) {
        ++number;
        QAction *a =
            windowMenu->addAction(QStringLiteral("&%1 %2").arg(number).arg(sub->windowTitle()));
        a->setObjectName(QStringLiteral("mnuWindowList%1").arg(number));
        a->setCheckable(true);
        a->setChecked(sub == current);
        // The subwindow may close while the menu item still exists; the QPointer then turns null.
        QPointer<QMdiSubWindow> target = sub;
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // A minimised view comes back at its size before it is activated.
            if (target->isMinimized())
                target->showNormal();
            mdiArea->setActiveSubWindow(target);
        });
        m_windowListActions.append(a);
    }
}

void frmMain::arrange(Arrangement arrangement)
{
    QList<QMdiSubWindow *> open;
    QList<QMdiSubWindow *> minimised;
    for (QMdiSubWindow *sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        // Hidden subwindows are left out; the others split into open and minimised.
        if (sub->isHidden())
            continue;
        (sub->isMinimized() ? minimised : open).append(sub);
    }
    const QRect area = mdiArea->viewport()->rect();
    QList<QSize> iconSizes;
    // The minimised windows' sizes are passed on so the layouts can leave room for them.
    for (QMdiSubWindow *sub : minimised)
        iconSizes.append(sub->size());

    switch (arrangement) {
    case Arrangement::Cascade: {
        // In the order of the Window menu, the active view last: it stays active and in front,
        // and each window in front of the one before leaves that one's title bar in sight.
        QMdiSubWindow *active = mdiArea->activeSubWindow();
        // removeOne fails when no window is active or the active one is minimised; the order then
        // stays as created.
        if (open.removeOne(active))
            open.append(active);
        QList<QSize> sizes;
        for (QMdiSubWindow *sub : open) {
            if (sub->isMaximized())
                sub->showNormal();
            // Each at the size it opened at, as new views are.
            sizes.append(sub->sizeHint());
        }
        // The step and least size come from the first window; the least size is never below
        // 160x120.
        const int step = open.isEmpty() ? 0 : titleBarStep(*open.first());
        const QSize least = open.isEmpty() ? QSize() : open.first()->minimumSizeHint();
        const QList<QRect> places =
            cascade(areaAboveIcons(area, iconSizes), sizes, step, least.expandedTo({160, 120}));
        for (qsizetype i = 0; i < open.size(); ++i) {
            open[i]->setGeometry(places[i]);
            // Raised in list order, so the last one, the active window when it is open, ends in
            // front.
            open[i]->raise();
        }
        if (active)
            mdiArea->setActiveSubWindow(active);
        return;
    }
    case Arrangement::TileHorizontal:
    case Arrangement::TileVertical: {
        const QRect room = areaAboveIcons(area, iconSizes);
        const QList<QRect> places = arrangement == Arrangement::TileHorizontal
                                        ? tileHorizontal(room, int(open.size()))
                                        : tileVertical(room, int(open.size()));
        for (qsizetype i = 0; i < open.size(); ++i) {
            // A maximised window is restored before it takes its tile.
            if (open[i]->isMaximized())
                open[i]->showNormal();
            open[i]->setGeometry(places[i]);
        }
        return;
    }
    case Arrangement::ArrangeIcons: {
        const QList<QRect> places = arrangeIcons(area, iconSizes);
        // Only minimised windows move; open ones keep their places.
        for (qsizetype i = 0; i < minimised.size(); ++i)
            minimised[i]->move(places[i].topLeft());
        return;
    }
    }
}
