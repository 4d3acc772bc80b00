/*
 * Shows Qt's widget-based open, save, colour and font dialogs modally and moves their answers into
 * and out of CommonDialog's members. A file dialog takes its list from the pipe-separated filter
 * through nameFilters and preselects the filter index and file name. After OK it stores the first
 * selected file and the chosen filter's index, and a save then passes both through saveChoice to
 * add or match an extension. Colours travel as 0x00BBGGRR integers and fonts as FontAttributes. A
 * dialog ending without a choice leaves the members as they were and calls cancelled(), which
 * throws only when cancelError is set.
 */
#include "platform/widgets/CommonDialog.h"

#include "platform/forms/Modal.h"
#include "platform/runtime/Error.h"

#include <QAbstractFileIconProvider>
#include <QColorDialog>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDialog>

#include <vector>

namespace platform::widgets {

namespace {

// Icons and types of the files a file dialog lists, from their names alone: Qt's own provider
// reads each listed file's first bytes to tell its type, which the files layer never does
// without its checks (a file that blocks, a device).
class NamedFileIcons : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        // The icon depends only on whether the entry is a folder.
        return QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        // "report.csv" gives "CSV File"; a name with no suffix gives "File".
        return info.suffix().isEmpty() ? QStringLiteral("File")
                                       : info.suffix().toUpper() + QStringLiteral(" File");
    }
};

} // namespace

QString CommonDialog::cancelDescription()
{
    return QStringLiteral("Cancel was selected.");
}

// m_owner is a QPointer, so an owner destroyed later leaves the dialogs without a parent instead
// of a dangling one.
CommonDialog::CommonDialog(QWidget *owner) : QObject(owner), m_owner(owner) {}

QStringList CommonDialog::nameFilters(const QString &filter)
{
    QStringList result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts pair up as description then patterns; a trailing description without patterns falls
    // back to "*".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString();
        // "*.htm;*.html" becomes "*.htm *.html", the space-separated form the file dialog takes.
        patterns = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        patterns = patterns.simplified();
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        // "HTML (*.htm)" already shows its patterns; anything else gets them appended, since
        // the file dialog takes the patterns from the last parentheses.
        const QString shown = QStringLiteral("(") + patterns + QStringLiteral(")");
        // "HTML|*.htm" gives "HTML (*.htm)", "|*.txt" gives "*.txt (*.txt)", and "HTML
        // (*.htm)|*.htm" is kept as it is.
        if (description.endsWith(shown))
            result.append(description);
        else if (description.isEmpty())
            result.append(patterns + QLatin1Char(' ') + shown);
        else
            result.append(description + QLatin1Char(' ') + shown);
    }
    return result;
}

namespace {

// The extensions a filter choice offers, lower case and without the dot: "*.htm;*.html" gives
// "htm", "html"; patterns with wildcards in the extension ("*", "*.*") offer none.
QStringList offeredExtensions(const QString &patterns)
{
    QStringList result;
    for (const QString &pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = pattern.trimmed();
        // Only patterns of the form "*.ext" can offer an extension; "data*" offers none.
        if (!p.startsWith(QLatin1String("*.")))
            continue;
        const QString extension = p.mid(2);
        if (extension.isEmpty() || extension.contains(QLatin1Char('*'))
            || extension.contains(QLatin1Char('?')) || extension.contains(QLatin1Char('[')))
            continue;
        result.append(extension.toLower());
    }
    return result;
}

} // namespace

CommonDialog::SaveChoice CommonDialog::saveChoice(const QString &typed, const QString &filter,
                                                  int filterIndex)
{
    SaveChoice choice{typed, filterIndex};
    const QStringList parts = filter.split(QLatin1Char('|'));
    std::vector<QStringList> offered;
    // The odd parts hold the pattern lists, so offered[k] belongs to filter index k + 1.
    for (qsizetype i = 1; i < parts.size(); i += 2)
        offered.push_back(offeredExtensions(parts[i]));
    if (offered.empty() || typed.isEmpty())
        return choice;
    const QFileInfo info(typed);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    // An index outside 1 to the filter count is returned unchanged but never picks an extension.
    const bool known = filterIndex >= 1 && filterIndex <= int(offered.size());
    if (extension.isEmpty()) {
        // With "Chart|*.vcg;*.txt" and index 1, "report" becomes "report.vcg"; a name ending in
        // "." is left alone.
        if (known && !offered[std::size_t(filterIndex - 1)].isEmpty() && !name.isEmpty()
            && !name.endsWith(QLatin1Char('.')))
            choice.fileName = typed + QLatin1Char('.') + offered[std::size_t(filterIndex - 1)][0];
        return choice;
    }
    if (known && offered[std::size_t(filterIndex - 1)].contains(extension))
        return choice;
    // With "Chart|*.vcg|Text|*.txt" and index 1, "a.txt" moves the index to 2; an extension no
    // filter offers leaves the index as it was.
    for (std::size_t k = 0; k < offered.size(); ++k) {
        if (offered[k].contains(extension)) {
            choice.filterIndex = int(k) + 1;
            break;
        }
    }
    return choice;
}

void CommonDialog::showOpen()
{
    show(false);
}

void CommonDialog::showSave()
{
    show(true);
}

void CommonDialog::show(bool save)
{
    QFileDialog dialog(m_owner);
    dialog.setObjectName(save ? QStringLiteral("saveFileDialog")
                              : QStringLiteral("openFileDialog"));
    // The widget-based dialog runs in-process, so it can be scripted and behaves the same on
    // every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    NamedFileIcons icons;
    dialog.setIconProvider(&icons);
    dialog.setWindowTitle(m_dialogTitle);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    const QStringList filters = nameFilters(m_filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (m_filterIndex >= 1 && m_filterIndex <= filters.size())
            dialog.selectNameFilter(filters[m_filterIndex - 1]);
    }
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);

    const bool accepted = forms::showModal(dialog) == QDialog::Accepted;
    const QStringList files = accepted ? dialog.selectedFiles() : QStringList();
    // An OK with an empty selection counts as a cancel, so the members keep their values.
    if (files.isEmpty() || files.first().isEmpty()) {
        cancelled();
        return;
    }
    m_fileName = files.first();
    // The selected filter is looked up in the same list given to the dialog; if it is not found,
    // the old index stays.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        m_filterIndex = int(chosen) + 1;
    if (save) {
        // This runs after the index update, so the extension follows the filter chosen in the
        // dialog.
        const SaveChoice choice = saveChoice(m_fileName, m_filter, m_filterIndex);
        m_fileName = choice.fileName;
        m_filterIndex = choice.filterIndex;
    }
}

void CommonDialog::cancelled() const
{
    if (m_cancelError)
        throw platform::Error(cancelDescription());
}

void CommonDialog::showColor()
{
    QColorDialog dialog(m_owner);
    dialog.setObjectName(QStringLiteral("colorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(m_dialogTitle);
    const quint32 bits = quint32(m_color);
    // Any bit set in the top byte, as in a negative value, shows white; 0x0000FF00 shows as red 0,
    // green 255, blue 0.
    dialog.setCurrentColor((bits & 0xFF000000u) == 0 ? QColor(
                               int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF))
                                                     : QColor(Qt::white));
    if (forms::showModal(dialog) != QDialog::Accepted) {
        cancelled();
        return;
    }
    QColor chosen = dialog.selectedColor();
    // An invalid selection falls back to the colour the dialog currently shows.
    if (!chosen.isValid())
        chosen = dialog.currentColor();
    // Red 255, green 128, blue 0 gives 0x000080FF.
    m_color = qint32(quint32(chosen.red()) | (quint32(chosen.green()) << 8)
                     | (quint32(chosen.blue()) << 16));
}

void CommonDialog::showFont()
{
    QFontDialog dialog(m_owner);
    dialog.setObjectName(QStringLiteral("fontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowTitle(m_dialogTitle);
    // An empty name starts from the dialog's current font, and only the stored attributes below
    // are applied to it.
    QFont shown = m_font.name.isEmpty() ? dialog.currentFont() : QFont(m_font.name);
    // A size of zero or less keeps the starting font's size.
    if (m_font.size > 0)
        shown.setPointSizeF(m_font.size);
    shown.setBold(m_font.bold);
    shown.setItalic(m_font.italic);
    shown.setUnderline(m_font.underline);
    shown.setStrikeOut(m_font.strikethrough);
    dialog.setCurrentFont(shown);
    if (forms::showModal(dialog) != QDialog::Accepted) {
        cancelled();
        return;
    }
    // The dialog keeps its choice on OK; a dialog closed by other means has only its current
    // font.
    QFont chosen = dialog.selectedFont();
    if (chosen.family().isEmpty())
        chosen = dialog.currentFont();
    m_font.name = chosen.family();
    // A non-positive point size, as Qt reports for pixel-sized fonts, keeps the previous size.
    if (chosen.pointSizeF() > 0)
        m_font.size = float(chosen.pointSizeF());
    // Weights from DemiBold (600) up count as bold; Normal and Medium do not.
    m_font.bold = chosen.weight() >= QFont::DemiBold;
    m_font.italic = chosen.italic();
    m_font.underline = chosen.underline();
    m_font.strikethrough = chosen.strikeOut();
}

} // namespace platform::widgets
