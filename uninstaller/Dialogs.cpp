/*
 * Builds the uninstaller's three windows (the progress window, the details list and the
 * shared-file question) and the text helpers they share. Every widget is placed through `place` in
 * dialog units from `Units`, so positions and sizes follow the window's font, and `frame` fixes
 * each window's title, size, flags and centre. Product names and paths reach the windows as bytes
 * made into one line by `oneLine` and `shownText`, and `fittedText` shortens a name in its middle
 * to fit its label. Each window overrides `reject` and `closeEvent`, so Esc and the close box do
 * only what that window allows; `ProgressWindow` turns a close into `closeRequested` and leaves
 * the decision to its caller.
 */
#include "uninstaller/Dialogs.h"

#include "platform/forms/Modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace uninstaller {

namespace {

// Dialog units: a quarter of the font's average character width, an eighth of its height.
class Units
{
public:
    // The metrics come from the widget's font at construction, so a `Units` must be made once that
    // font is set; a later font change does not update it.
    explicit Units(const QWidget &widget)
    {
        const QFontMetrics metrics(widget.font());
        m_x = metrics.averageCharWidth();
        m_y = metrics.height();
    }
    // Each coordinate is multiplied before the integer division. For example, x = 110 with a
    // 6-pixel average width gives 110*6/4 = 165 pixels, and y = 185 with a 13-pixel height gives
    // 185*13/8 = 300.
    QRect rect(int x, int y, int width, int height) const
    {
        return QRect(x * m_x / 4, y * m_y / 8, width * m_x / 4, height * m_y / 8);
    }
    QSize size(int width, int height) const { return rect(0, 0, width, height).size(); }

private:
    // The constructor always overwrites both values from the font metrics.
    int m_x = 6;
    int m_y = 13;
};

// The widget is a child of `parent`, so Qt deletes it with that parent. `dialogRect` is in dialog
// units and is converted here; an empty name leaves the object name unset.
template <typename T>
T *place(QWidget *parent, const Units &units, QRect dialogRect, const QString &name = {})
{
    auto *widget = new T(parent);
    widget->setGeometry(
        units.rect(dialogRect.x(), dialogRect.y(), dialogRect.width(), dialogRect.height()));
    if (!name.isEmpty())
        widget->setObjectName(name);
    return widget;
}

// Auto-default is off so a button does not become the default just by taking focus; callers choose
// the default with `setDefault`.
QPushButton *button(QWidget *parent, const Units &units, QRect at, const QString &text,
                    const QString &name)
{
    auto *b = place<QPushButton>(parent, units, at, name);
    b->setText(text);
    b->setAutoDefault(false);
    return b;
}

// The label wraps words and aligns top-left, so its geometry fixes how many lines fit;
// `fittedText` later measures against that same box.
QLabel *text(QWidget *parent, const Units &units, QRect at, const QString &content,
             const QString &name = {})
{
    auto *label = place<QLabel>(parent, units, at, name);
    // Product names and paths come from the uninstall information: shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setText(content);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel *icon(QWidget *parent, const Units &units, QRect at, QStyle::StandardPixmap which,
             const QString &name = {})
{
    auto *label = place<QLabel>(parent, units, at, name);
    // The icon is square at the label's smaller side, so it is never stretched. A 20x20-unit box
    // at 6x13-pixel metrics is 30x32 pixels and gets a 30-pixel icon.
    const int side = qMin(label->width(), label->height());
    label->setPixmap(parent->style()->standardIcon(which).pixmap(side, side));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The side picture: a blue gradient with the product's mark.
QPixmap sidePicture(QSize size)
{
    // The gradient fill below covers every pixel, so the pixmap's initial contents never show.
    QPixmap picture(size);
    QPainter painter(&picture);
    // The gradient runs vertically, from the top edge to the bottom edge.
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(0x1F, 0x3A, 0x93));
    gradient.setColorAt(1, QColor(0x6C, 0x9B, 0xD2));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 200));
    QFont font = painter.font();
    // The letter's pixel size is a third of the width; a 166-pixel-wide picture gets 55 pixels.
    font.setPixelSize(size.width() / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("H"));
    return picture;
}

// The flags leave only a title, a system menu and a close box, with no resizing. Centring uses the
// primary screen's available area; without a primary screen, the window keeps its position.
void frame(QDialog &dialog, const QString &title, QSize size)
{
    dialog.setWindowTitle(title);
    dialog.setFixedSize(size);
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
}

// `before` + `middle` + `after`, `middle` elided in its middle as far as needed for the whole
// text to fit `label`: the words around it are never cut off.
QString fittedText(const QLabel &label, const QString &before, const QString &middle,
                   const QString &after)
{
    // The measurement uses the label's own font and content box, so the label's geometry and font
    // must be set before this is called.
    const QFontMetrics metrics(label.font());
    const QRect box = label.contentsRect();
    const auto fits = [&](const QString &text) {
        // The text is laid out in a box four times the label's height, so text that would overflow
        // is measured in full and fails the height test instead of being clipped to the box.
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, box.width(), box.height() * 4),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        return needed.width() <= box.width() && needed.height() <= box.height();
    };
    // The whole text is tried first; the middle is elided only when it does not fit.
    QString text = before + middle + after;
    // Each round gives the middle one average character less, at least one pixel (6 pixels for a
    // 6-pixel average width). The loop stops at the first fit, or once the width reaches zero,
    // keeping the narrowest try.
    const int step = qMax(1, metrics.averageCharWidth());
    for (int width = box.width(); !fits(text) && width > 0; width -= step)
        text = before + metrics.elidedText(middle, Qt::ElideMiddle, width) + after;
    return text;
}

// The length of the UTF-8 sequence that `lead` starts; 0 when no sequence starts with it.
int sequenceLength(uchar lead)
{
    // Only bytes that can start a UTF-8 sequence get a length: 0xC0, 0xC1 and 0xF5 and above never
    // start one, and continuation bytes 0x80 to 0xBF answer 0 as well.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    return lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

bool breaksTheLine(char32_t code)
{
    // This covers controls such as U+0085 (next line) and format marks such as U+202E, which would
    // reorder or hide the text around them.
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

// The input is walked once. ASCII is handled byte by byte; anything above 0x7F is taken as a whole
// UTF-8 sequence or, when it is not one, escaped as a single byte. The output stays UTF-8 apart
// from the escapes, so `shownText` can read it back.
QByteArray oneLine(const QByteArray &bytes)
{
    QByteArray out;
    // Appends the prefix and then the value in lowercase hex, zero-padded to `digits`; ("\x",
    // 0x1B, 2) gives \x1b.
    const auto escape = [&out](const char *prefix, uint value, int digits) {
        out.append(prefix).append(QByteArray::number(value, 16).rightJustified(digits, '0'));
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const auto byte = static_cast<uchar>(bytes[i]);
        if (byte < 0x80) {
            // The backslash is doubled so an escape in the output can't be mistaken for a
            // backslash that was in the input.
            if (byte == '\\')
                out.append("\\\\");
            else if (byte == '\n')
                out.append("\\n");
            else if (byte == '\r')
                out.append("\\r");
            else if (byte == '\t')
                out.append("\\t");
            else if (byte < 0x20 || byte == 0x7F)
                escape("\\x", byte, 2);
            else
                out.append(char(byte));
            ++i;
            continue;
        }
        // A whole UTF-8 sequence is kept, unless its character would break or hide the line;
        // a byte that starts none is shown by its value.
        const int length = sequenceLength(byte);
        // At the end of the input, `mid` can return fewer than `length` bytes; the size check
        // below catches that truncated sequence.
        const QByteArray sequence = bytes.mid(i, length);
        const QString character = QString::fromUtf8(sequence);
        // The round trip through `QString` rejects what the lead byte alone does not: bad
        // continuation bytes, overlong forms and encoded surrogates decode to replacement
        // characters and no longer match. E0 80 80 is overlong, so it becomes \xe0, then \x80
        // twice as each later byte is taken alone.
        if (length == 0 || sequence.size() < length || character.toUtf8() != sequence) {
            escape("\\x", byte, 2);
            ++i;
            continue;
        }
        // Exactly one character was decoded, so the first UCS-4 value is that character.
        const char32_t code = character.toUcs4().value(0);
        if (!breaksTheLine(code))
            out.append(sequence);
        else if (code > 0xFFFF)
            escape("\\U", uint(code), 8);
        else
            escape("\\u", uint(code), 4);
        i += length;
    }
    return out;
}

// `oneLine` keeps only ASCII and whole valid UTF-8 sequences, so this decoding loses nothing.
QString shownText(const QByteArray &bytes)
{
    return QString::fromUtf8(oneLine(bytes));
}

// Only a reference to `failures` is kept, and it is read when Details is clicked. The lists may
// still be filled after construction, but they must outlive the window.
ProgressWindow::ProgressWindow(const FailureLists &failures) : m_failures(failures)
{
    setObjectName(QStringLiteral("progressWindow"));
    const Units units(*this);
    frame(*this, caption, units.size(334, 218));

    // The white panel is created before the widgets that overlap it, so those are drawn over it.
    auto *panel = place<QLabel>(this, units, QRect(110, 0, 223, 185));
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);

    // Close starts disabled; `complete` enables it at the end of the run.
    m_close = button(this, units, QRect(278, 196, 50, 14), QStringLiteral("Close"),
                     QStringLiteral("closeButton"));
    m_close->setDefault(true);
    m_close->setEnabled(false);
    // Details stays hidden and disabled unless `complete` is called with `details` set.
    m_details = button(this, units, QRect(206, 196, 50, 14), QStringLiteral("Details..."),
                       QStringLiteral("detailsButton"));
    m_details->setEnabled(false);
    m_details->hide();

    // The result line starts empty and is bold; `complete` fills it.
    m_result = text(this, units, QRect(132, 155, 192, 17), QString(), QStringLiteral("resultText"));
    QFont bold = m_result->font();
    bold.setWeight(QFont::Bold);
    m_result->setFont(bold);

    // The picture is drawn at the pixel size of its placed label, so the gradient fills it
    // exactly.
    auto *side = place<QLabel>(this, units, QRect(0, 0, 111, 186));
    side->setPixmap(sidePicture(side->size()));
    icon(this, units, QRect(132, 13, 20, 20), QStyle::SP_TrashIcon);
    m_title = text(this, units, QRect(164, 15, 162, 16), QString(), QStringLiteral("titleLine"));

    // The three arrays run in parallel: entry i holds step i's label, that label's top and its
    // marker's top, in the step order that `showMarker` uses.
    const char *const labels[] = {"Removing shared files", "Restoring backup files",
                                  "Removing standard files", "Removing directories",
                                  "Removing registry entries"};
    const int labelY[] = {48, 64, 81, 97, 113};
    const int markerY[] = {43, 60, 76, 92, 109};
    // Each marker is named marker0 to marker4 and stays hidden until `showMarker`.
    for (int i = 0; i < 5; ++i) {
        text(this, units, QRect(164, labelY[i], 132, 9), QString::fromLatin1(labels[i]));
        m_markers[std::size_t(i)] =
            icon(this, units, QRect(132, markerY[i], 20, 20), QStyle::SP_DialogApplyButton,
                 QStringLiteral("marker%1").arg(i));
        m_markers[std::size_t(i)]->hide();
    }
    auto *line = place<QFrame>(this, units, QRect(0, 185, 334, 1));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    // Each click builds a new `DetailsDialog` from the current lists and shows it modally; the
    // dialog is destroyed when the lambda returns.
    connect(m_details, &QPushButton::clicked, this, [this] {
        DetailsDialog details(m_failures, this);
        platform::forms::showModal(details);
    });
    // Close does not close the window; it only reports the request.
    connect(m_close, &QPushButton::clicked, this, &ProgressWindow::closeRequested);
}

void ProgressWindow::setTitleLine(const QString &text)
{
    m_title->setText(text);
}

void ProgressWindow::setTitleLine(const QString &before, const QString &name, const QString &after)
{
    // The name is elided against the title label's current size and font.
    m_title->setText(fittedText(*m_title, before, name, after));
}

void ProgressWindow::showMarker(int step)
{
    // `step` must be 0 to 4, because `std::array`'s `operator[]` does not check bounds.
    m_markers[std::size_t(step)]->show();
}

void ProgressWindow::complete(const QString &result, bool details)
{
    m_result->setText(result);
    m_close->setEnabled(true);
    m_close->setDefault(true);
    // Focus moves to Close, so a key press at the end of the run acts on it.
    m_close->setFocus();
    // Without `details`, the Details button stays hidden.
    if (details) {
        m_details->setEnabled(true);
        m_details->show();
    }
}

void ProgressWindow::reject()
{
    // Esc is neither Close nor the close box: it does nothing, also while the steps run.
}

void ProgressWindow::closeEvent(QCloseEvent *event)
{
    // The window is never closed here: the event is ignored and whoever handles `closeRequested`
    // decides.
    event->ignore();
    emit closeRequested();
}

// Each nonempty list gets its heading, its entries (each already ending in CR LF) and one more CR
// LF, which leaves an empty line between blocks. The final `chop` removes the CR LF after the last
// block; with every list empty, the text is empty and `chop` does nothing.
QByteArray DetailsDialog::detailsText(const FailureLists &failures)
{
    QByteArray text;
    // The order of this table is the order of the blocks in the text.
    const std::pair<const char *, const QByteArray *> blocks[] = {
        {"Couldn't delete following files:\r\n", &failures.files},
        {"Couldn't remove following directories:\r\n", &failures.directories},
        {"Couldn't delete following registry keys:\r\n", &failures.registryKeys},
        {"Not loaded or run, as someone else could change them (a shared file is not "
         "unregistered):\r\n",
         &failures.notLoaded},
        {"Couldn't read following files (nothing was removed):\r\n", &failures.unread},
    };
    for (const auto &[heading, list] : blocks)
        if (!list->isEmpty())
            text.append(heading).append(*list).append("\r\n");
    text.chop(2);
    return text;
}

DetailsDialog::DetailsDialog(const FailureLists &failures, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("detailsDialog"));
    const Units units(*this);
    frame(*this, QStringLiteral("Details"), units.size(258, 159));
    auto *close = button(this, units, QRect(103, 140, 50, 14), QStringLiteral("Close"),
                         QStringLiteral("closeButton"));
    close->setDefault(true);
    // With no wrapping and both scroll bars always shown, each path stays on one line and is
    // reached by scrolling.
    m_edit =
        place<QPlainTextEdit>(this, units, QRect(3, 4, 250, 130), QStringLiteral("detailsEdit"));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The edit shows lines; CR LF becomes its line break.
    m_edit->setPlainText(QString::fromUtf8(detailsText(failures))
                             .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_edit->setReadOnly(true);
    // Close ends the dialog with Accepted; the close box ends it with Rejected.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void DetailsDialog::reject()
{
    // Esc is neither the Close button nor the close box: it does nothing.
}

void DetailsDialog::closeEvent(QCloseEvent *event)
{
    event->accept();
    // `done` is called directly because `reject` no longer ends the dialog.
    done(QDialog::Rejected);
}

// The dialog's result is the chosen `Answer` id, not Accepted or Rejected.
SharedFileDialog::SharedFileDialog(const QString &path, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("sharedFileDialog"));
    const Units units(*this);
    frame(*this, QStringLiteral("Remove shared file"), units.size(232, 68));
    // The buttons sit 56 dialog units apart, in this left-to-right order.
    const std::tuple<int, int, const char *, const char *> buttons[] = {
        {YesToAll, 7, "Yes to all", "yesToAllButton"},
        {Yes, 63, "Yes", "yesButton"},
        {No, 119, "No", "noButton"},
        {NoToAll, 175, "No to all", "noToAllButton"},
    };
    for (const auto &[id, x, label, name] : buttons) {
        QPushButton *b = button(this, units, QRect(x, 47, 50, 14), QString::fromLatin1(label),
                                QString::fromLatin1(name));
        // Yes is the default and holds the focus, so Enter answers Yes.
        if (id == Yes) {
            b->setDefault(true);
            b->setFocus();
        }
        // The id is captured by value, so each button ends the dialog with its own answer.
        connect(b, &QPushButton::clicked, this, [this, answer = id] { done(answer); });
    }
    // The label is placed with empty text first, so `fittedText` can measure against its geometry.
    m_question = text(this, units, QRect(7, 7, 218, 28), QString(), QStringLiteral("question"));
    m_question->setText(fittedText(*m_question, QStringLiteral("Shared file "), path,
                                   QStringLiteral(" doesn't seem to be used by any programs. Do "
                                                  "you want to remove this file?")));
}

void SharedFileDialog::reject()
{
    // Esc has no effect: the user has to answer.
}

void SharedFileDialog::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the dialog open; only its four buttons end it.
    event->ignore();
}

} // namespace uninstaller
