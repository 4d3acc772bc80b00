/*
 * Builds the about box and the splash screen as one dialog, chosen by vCerrar: with it set, the
 * form keeps a Close button and stays until the user closes it; without it, the form becomes a
 * frameless splash that ends itself. showModalForm records the event loop level, runs Form_Load to
 * set texts and, for a splash, a fallback timer, then shows the form modally. The first paint of a
 * splash posts endSplash, which waits for the modal loop, pauses vTime milliseconds and rejects
 * the form. The pause and the web-address opener go through process-wide hooks that setSleeper and
 * setWebOpener replace.
 */
#include "Control/core/SplashDialog.h"

#include "Control/core/FormParts.h"
#include "platform/forms/AppInfo.h"
#include "platform/forms/Modal.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// How long a splash screen waits to be drawn before it ends without having been seen.
constexpr int splashDrawLimitMs = 5000;

// One sleeper for the whole process, empty until setSleeper fills it; while it is empty, endSplash
// falls back to QThread::msleep.
frmSplash::Sleeper &sleeperSlot()
{
    static frmSplash::Sleeper sleeper;
    return sleeper;
}

// One opener for the whole process, empty until setWebOpener fills it; while it is empty,
// openWebAddress uses QDesktopServices.
frmSplash::WebOpener &openerSlot()
{
    static frmSplash::WebOpener opener;
    return opener;
}

// Plain text format keeps characters such as < in the product and address texts from being read as
// markup.
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QFrame *frame(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

} // namespace

// Widgets get Spanish texts here, and Form_Load replaces some of them once the language is known.
// For language 1 the information line and the Close button keep these texts, and for an id other
// than 0 or 1 every text stays as set here.
frmSplash::frmSplash(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(displayName());
    fraMainFrame = frame(this, "fraMainFrame");
    Frame1 = frame(fraMainFrame, "Frame1");
    picLogo = label(fraMainFrame, "picLogo", QString());
    picLogo->setPixmap(logo(112));
    picLogo->setWordWrap(false);
    lblProductDescription = label(fraMainFrame, "lblProductDescription", displayName());
    lblProductDescription->setMinimumWidth(380);
    lblVersion = label(fraMainFrame, "lblVersion", QStringLiteral("Versión"));
    lblPlatform = label(fraMainFrame, "lblPlatform", QSysInfo::prettyProductName());
    lblInfo = label(Frame1, "lblInfo",
                    QStringLiteral("Para información de nuestros productos consulte:"));
    lblWeb = label(Frame1, "lblWeb", webAddress());
    lblWeb->setCursor(Qt::PointingHandCursor);
    lblWeb->setStyleSheet(QStringLiteral("color: #1a4fb0; text-decoration: underline;"));
    // Filtering lblWeb's events in the form is what makes the address clickable: eventFilter turns
    // a left-button release on it into lblWeb_Click.
    lblWeb->installEventFilter(this);
    lblCompany = label(Frame1, "lblCompany", QStringLiteral("The Pelmora developers"));
    lblCopyright = label(Frame1, "lblCopyright",
                         QStringLiteral("Pelmora is free to use; it comes without any "
                                        "warranty."));
    cmdClose = pelmora::formButton(this, "cmdClose", QStringLiteral("&Cerrar"));
    cmdClose->setDefault(true);
    tmrSplash = new QTimer(this);
    tmrSplash->setObjectName(QStringLiteral("tmrSplash"));

    // Enlarges the description font by a tenth, so 9 points becomes 9.9.
    QFont nameFont = lblProductDescription->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.1);
    lblProductDescription->setFont(nameFont);

    auto *info = new QVBoxLayout(Frame1);
    for (QLabel *l : {lblInfo, lblWeb, lblCompany, lblCopyright})
        info->addWidget(l);
    auto *texts = new QVBoxLayout;
    for (QLabel *w : {lblProductDescription, lblVersion, lblPlatform})
        texts->addWidget(w);
    texts->addStretch(1);
    texts->addWidget(Frame1);
    auto *main = new QHBoxLayout(fraMainFrame);
    main->addWidget(picLogo, 0, Qt::AlignTop);
    main->addLayout(texts, 1);
    QHBoxLayout *buttons = pelmora::buttonRow({cmdClose});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraMainFrame, 1);
    layout->addLayout(buttons);

    connect(cmdClose, &QPushButton::clicked, this, &frmSplash::cmdClose_Click);
}

QString frmSplash::displayName()
{
    return QStringLiteral("Pelmora");
}

QString frmSplash::webAddress()
{
    return QStringLiteral("https://pelmora.example.org");
}

// The loop level is taken before showModal enters its own loop, so endSplash can later tell from a
// higher level that the modal loop has started. Form_Load runs first because it sets the window
// flag and the Close button's visibility before the form appears.
int frmSplash::showModalForm()
{
    m_loopLevel = QThread::currentThread()->loopLevel();
    Form_Load();
    return platform::forms::showModal(*this);
}

void frmSplash::Form_Load()
{
    cmdClose->setVisible(vCerrar);
    if (!vCerrar) {
        // A splash screen has no frame to close it by.
        setWindowFlag(Qt::SplashScreen);
        // It ends even when the window system never has it drawn. Hiding a form that is
        // already hidden does not leave its modal loop, so a hidden form is shown again for
        // the moment it takes to end it.
        QTimer::singleShot(std::max(vTime, 0) + splashDrawLimitMs, this, [this] {
            // Marking the form as ending stops a later paintEvent from posting endSplash again.
            // With vTime 1500 this fires at 6500 ms; a negative vTime counts as 0, which gives
            // 5000 ms.
            m_ending = true;
            if (!isVisible())
                setVisible(true);
            done(QDialog::Rejected);
        });
    }
    // Built from the application's major, minor and revision numbers, so 2, 1 and 7 give "Version
    // 2.1.7".
    lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                            .arg(platform::forms::appMajor)
                            .arg(platform::forms::appMinor)
                            .arg(platform::forms::appRevision));
    // Language 0 gets English for the description, the info line and the button. Language 1 only
    // gets a Spanish description.
    if (vLanguageId == 0) {
        lblProductDescription->setText(
            displayName()
            + QStringLiteral(" is a sophisticated tool for working with multidimensional "
                             "databases. Using multidimensional databases and cubes, let's the "
                             "user do interactive analisys, reporting and presentation."));
        lblInfo->setText(QStringLiteral("For more info please go to:"));
        cmdClose->setText(QStringLiteral("&Close"));
    } else if (vLanguageId == 1) {
        lblProductDescription->setText(
            displayName()
            + QStringLiteral(" es una sofisticada herramienta para trabajar con bases de datos "
                             "multidimensionales. Permite el análisis interactivo, el reporteo y "
                             "la presentación de cubos y bases de datos multidimensionales."));
    }
    pelmora::centreOnScreen(*this);
}

void frmSplash::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The about box never ends by itself. Once m_ending is set, a repaint must not schedule a
    // second end.
    if (vCerrar || m_ending)
        return;
    // The wait runs after this paint has finished, not inside it.
    m_ending = true;
    // A zero-length timer queues endSplash, so paintEvent returns first and the drawn form can
    // reach the screen before the blocking pause.
    QTimer::singleShot(0, this, &frmSplash::endSplash);
}

void frmSplash::endSplash()
{
    // Showing a splash screen handles pending events before the modal loop starts, and the form
    // can be drawn then. Hidden at that point it would leave the loop, once started, running
    // with nothing on the screen, so the end waits for the loop.
    if (m_loopLevel >= 0 && QThread::currentThread()->loopLevel() <= m_loopLevel) {
        // Retries every 10 ms until the current loop level rises above the recorded one; a
        // negative recorded level skips this wait.
        QTimer::singleShot(10, this, &frmSplash::endSplash);
        return;
    }
    // Handles pending events, such as the paint just finished, before the thread blocks.
    platform::forms::doEvents();
    // The pause blocks the GUI thread for vTime milliseconds. Negative times become 0 for msleep,
    // while an installed sleeper receives vTime unchanged.
    if (const Sleeper &sleeper = sleeperSlot())
        sleeper(vTime);
    else
        QThread::msleep(ulong(std::max(vTime, 0)));
    // Rejected is the result whether the splash ends here or through the fallback timer.
    done(QDialog::Rejected);
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on lblWeb counts, and returning true consumes it; every other
    // event goes on to QDialog's filter.
    if (watched == lblWeb && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        lblWeb_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Hiding the form ends its modal showing, which is how the about box closes.
void frmSplash::cmdClose_Click()
{
    hide();
}

void frmSplash::lblWeb_Click()
{
    // The address opened is whatever lblWeb shows, which the constructor sets from webAddress.
    openWebAddress(lblWeb->text());
}

void frmSplash::openWebAddress(const QString &address)
{
    const WebOpener &opener = openerSlot();
    // An installed opener replaces QDesktopServices entirely, and either way a false result shows
    // a message naming the address. QUrl::fromUserInput also accepts an address written without a
    // scheme.
    const bool opened =
        opener ? opener(address) : QDesktopServices::openUrl(QUrl::fromUserInput(address));
    if (!opened)
        platform::forms::msgBox(QStringLiteral("Error al ejecutar: ") + address);
}

// Returns the hook it replaces so a caller can put it back; passing an empty function restores the
// msleep pause.
frmSplash::Sleeper frmSplash::setSleeper(Sleeper sleeper)
{
    Sleeper previous = std::move(sleeperSlot());
    sleeperSlot() = std::move(sleeper);
    return previous;
}

// As with setSleeper, an empty opener restores QDesktopServices, and the previous one is returned.
frmSplash::WebOpener frmSplash::setWebOpener(WebOpener opener)
{
    WebOpener previous = std::move(openerSlot());
    openerSlot() = std::move(opener);
    return previous;
}

// Draws a square of size pixels; the constructor asks for 112.
QPixmap frmSplash::logo(int size)
{
    // A cube seen from above a corner: three faces in three shades, the front edge lighter.
    QPixmap picture(size, size);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before the cube is
    // painted.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Corners are fractions of the size so the drawing scales. At 112, top is (56, 6.72) and
    // centre is (56, 56), the point where the three faces meet.
    const QPointF top(s * 0.5, s * 0.06), left(s * 0.1, s * 0.28), right(s * 0.9, s * 0.28);
    const QPointF centre(s * 0.5, s * 0.5), bottom(s * 0.5, s * 0.94);
    const QPointF lowLeft(s * 0.1, s * 0.72), lowRight(s * 0.9, s * 0.72);
    // Each face is filled with its colour and then outlined with a 2-pixel white pen, so shared
    // edges show as white seams.
    const auto face = [&p](std::initializer_list<QPointF> points, const QColor &colour) {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points)));
        path.closeSubpath();
        p.fillPath(path, colour);
        p.setPen(QPen(QColor(255, 255, 255), 2));
        p.drawPath(path);
    };
    face({top, right, centre, left}, QColor(0x4f, 0x9d, 0xd9));
    face({left, centre, bottom, lowLeft}, QColor(0x1f, 0x5f, 0x9f));
    face({centre, right, lowRight, bottom}, QColor(0x2c, 0x7f, 0xc4));
    // The cells of a cube's faces: a grid of three on the top face.
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    // Each pass joins the points a third (then two thirds) along two parallel edges of the top
    // face, left-to-top with centre-to-right and top-to-right with left-to-centre. Two lines in
    // each direction split that face into 3 by 3 cells.
    for (int i = 1; i < 3; ++i) {
        const qreal t = i / 3.0;
        p.drawLine(left + (top - left) * t, centre + (right - centre) * t);
        p.drawLine(top + (right - top) * t, left + (centre - left) * t);
    }
    return picture;
}
