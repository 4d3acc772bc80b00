/*
 * Builds and runs the format dialog of a cube view. It covers colours, fonts, the number format,
 * grid style, and value colouring by sign or by threshold band, next to the sample grid fg. The
 * constructor builds the controls with Spanish design texts and wires each one to its handler.
 * Form_Load switches the texts to English for language 0, and ponElementos fills the lists. Most
 * handlers store the user's choice in a v* member and then call actualizaFormato. Colours and
 * fonts are chosen through the common dialog dlg. The six threshold slots are shared by the sign
 * page and the threshold page, so either page's button edits the same slot.
 */
#include "Control/presentation/FormatDialog.h"

#include "Control/core/ControlState.h"
#include "Control/core/ErrorTrap.h"
#include "Control/core/FormParts.h"
#include "platform/forms/FontObject.h"
#include "platform/forms/MsgBox.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Numbers.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/TabStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using platform::forms::FontObject;
using platform::grid::CellSetting;
namespace runtime = platform::runtime;

namespace {

// Gives the widget its parent and object name and returns it, so that a control can be created,
// owned and assigned in one expression; Qt deletes it with its parent.
template <typename T>
T *named(QWidget *parent, const QString &name, T *widget)
{
    widget->setParent(parent);
    widget->setObjectName(name);
    return widget;
}

// The text is shown as plain text, so a '<' as in "<= mínimo" is never read as markup. With a
// buddy, the label's & mnemonic moves the focus to that control.
QLabel *label(QWidget *parent, const char *name, const QString &text, QWidget *buddy = nullptr)
{
    auto *l = named(parent, QLatin1String(name), new QLabel(text));
    l->setTextFormat(Qt::PlainText);
    l->setBuddy(buddy);
    return l;
}

// Lays the widgets out left to right. The trailing stretch keeps them packed at the left edge. The
// layout has no parent until the caller adds it.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets, bool stretch = true)
{
    auto *layout = new QHBoxLayout;
    for (QWidget *w : widgets)
        layout->addWidget(w);
    if (stretch)
        layout->addStretch(1);
    return layout;
}

// The English and Spanish entries of one list, at matching positions. The position is the row
// number that the list's handler uses, so both lists must keep the same order.
struct ListTexts
{
    QStringList english;
    QStringList spanish;
};

// Row k names the member at position k of the array in lstColor_Click. For example, row 2
// ("Subtotal back color") edits vBackColorDataSubtotal. Both languages have ten entries.
const ListTexts colorTexts{
    {"Data back color", "Title back color", "Subtotal back color", "Subtotal title back color",
     "Data fore color", "Title fore color", "Subtotal fore color", "Subtotal title fore color",
     "Data grid color", "Title grid color"},
    {"Fondo de los datos", "Fondo de los titulos", "Fondo de los subtotales",
     "Fondo de los titulos en subtotal", "Color de los datos", "Color de los titulos",
     "Color de los subtotales", "Color de los titulos en subtotal", "Cuadricula de los datos",
     "Cuadricula de los titulos"}};

// Row k matches fontCells[k] and the targets array in lstFont_Click. For example, row 1 ("Title
// font") preloads the dialog from sample cell (2,0) and writes windowFont.
const ListTexts fontTexts{{"Data font", "Title font", "Subtotal font", "Subtotal title font"},
                          {"Fuente de los datos", "Fuente de los titulos",
                           "Fuente de los subtotales", "Fuente de los titulos en subtotal"}};

// The chosen row is stored as vAppearance.
const ListTexts appearanceTexts{{"Flat", "3D", "3D Light"}, {"Aplanado", "3D", "3D Ligero"}};

// The chosen index is stored as vGridLines or vGridLinesData, so both languages list the same 14
// styles in the same order.
const ListTexts gridLineTexts{
    {"None", "Flat", "Inset", "Raised", "Flat horizontal", "Inset horizontal", "Raised horizontal",
     "Skipped horizontal", "Flat vertical", "Inset vertical", "Raised vertical", "Skipped vertical",
     "Explorer", "Excel"},
    {"Ninguna", "Plana", "Hacia adentro", "Levantada", "Plano horizontal",
     "Hacia adentro horizontal", "Levantado horizontal", "Saltando horizontal", "Plana vertical",
     "Hacia adentro vertical", "Levantada vertical", "Saltando vertical", "Explorer", "Excel"}};

// clang-format off
const QStringList formatTexts{"0",         "0.00",       "#,##0",     "(#,##0)",
                              "#,##0.00",  "(#,##0.00)", "$#,##0",    "($#,##0)",
                              "$#,##0.00", "($#,##0.00)", "0%",       "00%",
                              "0.00%",     "00.00%",     "#,##0,.",   "(#,##0,.)",
                              "#,##0,.00", "(#,##0,.00)"};
// clang-format on

// The sample cell whose font preloads the font dialog, by lstFont position.
constexpr std::array<std::pair<int, int>, 4> fontCells{{{2, 2}, {2, 0}, {1, 1}, {1, 0}}};

// A list's click: a change of its selection (by the user or by code) and a click on the entry
// already selected, so that the same colour or font can be chosen again.
class ListClick : public QObject
{
public:
    // The object is parented to the list, so it is deleted with the list. If the user clicks
    // another row, the handler runs once, through the selection change; the click check does not
    // match. If the user clicks the row already selected (say row 2), the selection does not
    // change, but the row recorded at the press equals the clicked row, so the handler runs once.
    ListClick(QListWidget *list, std::function<void()> handler)
        : QObject(list), m_list(list), m_handler(std::move(handler))
    {
        // The viewport, not the list, receives the mouse presses on the items.
        list->viewport()->installEventFilter(this);
        // The selection, not the current row: a list that takes the focus by a key gets a
        // current row without a choice.
        QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this] {
            // A cleared selection runs nothing.
            if (selectedRow() >= 0)
                m_handler();
        });
        QObject::connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
            if (m_list->row(item) == m_rowAtPress)
                m_handler();
        });
    }

protected:
    // Records the selected row before the press can change it. The event still goes on to the
    // list.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_rowAtPress = selectedRow();
        return QObject::eventFilter(watched, event);
    }

private:
    // The row of the first selected item, or -1 when nothing is selected.
    int selectedRow() const
    {
        const QList<QListWidgetItem *> items = m_list->selectedItems();
        return items.isEmpty() ? -1 : m_list->row(items.first());
    }

    QListWidget *m_list;
    std::function<void()> m_handler;
    // Starts at -1, which matches no item's row, so a first click counts only as a selection
    // change.
    int m_rowAtPress = -1;
};

} // namespace

// The controls must exist before their signals are connected. The English texts and the list
// entries are not set here; Form_Load and ponElementos set them.
frmFormato::frmFormato(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFormato"));
    buildControls();
    connectHandlers();
}

frmFormato::~frmFormato() = default;

// --- the controls, with their Spanish design texts ---

void frmFormato::buildControls()
{
    // TabOne1's first page holds TabOne2 with the colour, font, format and style pages. Its second
    // page holds chkVN and TabOne3.
    setWindowTitle(QStringLiteral("Formato de cubo"));
    dlg = new platform::widgets::CommonDialog(this);
    TabOne1 = named(this, "TabOne1", new platform::widgets::TabStrip);
    TabOne1->setCaptions(QStringLiteral("&Formato|&Valores"));
    QWidget *formatPage = TabOne1->page(0);
    TabOne2 = named(formatPage, "TabOne2", new platform::widgets::TabStrip);
    TabOne2->setCaptions(QStringLiteral("&Color|&Fuente|F&ormato|&Estilo"));
    (new QVBoxLayout(formatPage))->addWidget(TabOne2);

    // Colour page.
    QWidget *page = TabOne2->page(0);
    lstColor = named(page, "lstColor", new QListWidget);
    chkSubtotal1 = named(page, "chkSubtotal1", new QCheckBox("Aplicar formato a sub&totales"));
    txtSubtotalNivel = named(page, "txtSubtotalNivel", new QLineEdit);
    Label13 = label(page, "Label13", QStringLiteral("Nivel:"), txtSubtotalNivel);
    {
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(lstColor, 1);
        layout->addLayout(row({chkSubtotal1, Label13, txtSubtotalNivel}));
    }

    // Font page.
    page = TabOne2->page(1);
    lstFont = named(page, "lstFont", new QListWidget);
    chkSubtotal = named(page, "chkSubtotal", new QCheckBox("Aplicar formato a sub&totales"));
    txtSubtotalNivel1 = named(page, "txtSubtotalNivel1", new QLineEdit);
    Label14 = label(page, "Label14", QStringLiteral("Nivel:"), txtSubtotalNivel1);
    {
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(lstFont, 1);
        layout->addLayout(row({chkSubtotal, Label14, txtSubtotalNivel1}));
    }
    // Each level box sits on its own page. The two boxes are kept in step by their handlers.
    for (QLineEdit *box : {txtSubtotalNivel, txtSubtotalNivel1})
        box->setMaximumWidth(60);

    // Number format page.
    page = TabOne2->page(2);
    lstFormat = named(page, "lstFormat", new QListWidget);
    txtCustom = named(page, "txtCustom", new QLineEdit);
    lblCustom = label(page, "lblCustom", QStringLiteral("Custom:"), txtCustom);
    {
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(lstFormat, 1);
        auto *custom = new QHBoxLayout;
        custom->addWidget(lblCustom);
        custom->addWidget(txtCustom, 1);
        layout->addLayout(custom);
    }

    // Style page.
    page = TabOne2->page(3);
    lstAppearance = named(page, "lstAppearance", new QListWidget);
    Label9 = label(page, "Label9", QStringLiteral("E&stilo:"), lstAppearance);
    cmbGridLinesData = named(page, "cmbGridLinesData", new QComboBox);
    Label10 = label(page, "Label10", QStringLiteral("Cuadrícula de los &datos"), cmbGridLinesData);
    cmbGridLines = named(page, "cmbGridLines", new QComboBox);
    Label12 = label(page, "Label12", QStringLiteral("Cuadrícula de los &títulos:"), cmbGridLines);
    txtGridLinesWidth = named(page, "txtGridLinesWidth", new QLineEdit("1"));
    txtGridLinesWidth->setMaximumWidth(60);
    Label11 =
        label(page, "Label11", QStringLiteral("&Ancho de la cuadricula: "), txtGridLinesWidth);
    {
        auto *layout = new QGridLayout(page);
        layout->addWidget(Label9, 0, 0, Qt::AlignTop);
        layout->addWidget(lstAppearance, 0, 1);
        layout->addWidget(Label10, 1, 0);
        layout->addWidget(cmbGridLinesData, 1, 1);
        layout->addWidget(Label12, 2, 0);
        layout->addWidget(cmbGridLines, 2, 1);
        layout->addWidget(Label11, 3, 0);
        layout->addWidget(txtGridLinesWidth, 3, 1, Qt::AlignLeft);
        lstAppearance->setMaximumHeight(70);
    }

    // Values tab: normal values, or the sign and the threshold pages.
    QWidget *values = TabOne1->page(1);
    chkVN = named(values, "chkVN", new QCheckBox("&Valores normales"));
    TabOne3 = named(values, "TabOne3", new platform::widgets::TabStrip);
    TabOne3->setCaptions(QStringLiteral("&Positivo / Negativo|&Semaforo"));
    {
        auto *layout = new QVBoxLayout(values);
        layout->addWidget(chkVN);
        layout->addWidget(TabOne3, 1);
    }
    // Each of the three buttons in a column marks a different letter, so all six buttons on a page
    // have distinct mnemonics.
    const QStringList pnTexts{"&Back", "B&ack", "Ba&ck", "&Front", "F&ront", "Fr&ont"};
    const QStringList semaforoTexts{"&Back", "B&ack", "Ba&ck", "&Fore", "F&ore", "Fo&re"};
    page = TabOne3->page(0);
    auto *pnGrid = new QGridLayout(page);
    const QStringList signs{"# < 0", "# = 0", "# > 0"};
    // k%3 gives the sign row and 1+k/3 the column. Slots 0-2 are back colours and slots 3-5 are
    // fore colours, matching thresholdColor. For example, k=4 lands on row 1 ("# = 0"), column 2,
    // which is vThresholdMedForeColor.
    for (int k = 0; k < 6; ++k) {
        cmdPN[k] = pelmora::formButton(page, "", pnTexts[k]);
        cmdPN[k]->setObjectName(QStringLiteral("cmdPN%1").arg(k));
        cmdPN[k]->setCheckable(true);
        pnGrid->addWidget(cmdPN[k], k % 3, 1 + k / 3);
    }
    for (int r = 0; r < 3; ++r) {
        lblPN[r] = label(page, "", signs[r]);
        lblPN[r]->setObjectName(QStringLiteral("Label%1").arg(r + 1));
        pnGrid->addWidget(lblPN[r], r, 0);
    }
    // The empty column after the buttons takes the spare width, so the buttons stay at their
    // natural size.
    pnGrid->setColumnStretch(3, 1);

    page = TabOne3->page(1);
    auto *semGrid = new QGridLayout(page);
    const QStringList valTexts{"Valor mínimo", "Valor máximo"};
    // Both labelled boxes share row 0: the minimum in columns 0-1 and the maximum in columns 2-3.
    for (int i = 0; i < 2; ++i) {
        txtVal[i] = named(page, QStringLiteral("txtVal%1").arg(i), new QLineEdit);
        lblVal[i] = label(page, "", valTexts[i], txtVal[i]);
        lblVal[i]->setObjectName(QStringLiteral("Label%1").arg(i + 4));
        semGrid->addWidget(lblVal[i], 0, 2 * i);
        semGrid->addWidget(txtVal[i], 0, 2 * i + 1);
    }
    const QStringList bands{"<= mínimo", "enmedio", ">= máximo"};
    for (int r = 0; r < 3; ++r) {
        lblSemaforo[r] = label(page, "", bands[r]);
        lblSemaforo[r]->setObjectName(QStringLiteral("Label%1").arg(r + 6));
        semGrid->addWidget(lblSemaforo[r], r + 1, 0);
    }
    // The same slot layout as the sign page, one row lower because of the value boxes. For
    // example, k=5 is row 3 (">= máximo"), column 2, which is vThresholdMaxForeColor.
    for (int k = 0; k < 6; ++k) {
        cmdSemaforo[k] = pelmora::formButton(page, "", semaforoTexts[k]);
        cmdSemaforo[k]->setObjectName(QStringLiteral("cmdSemaforo%1").arg(k));
        cmdSemaforo[k]->setCheckable(true);
        semGrid->addWidget(cmdSemaforo[k], 1 + k % 3, 1 + k / 3);
    }

    // The sample grid: 15 rows, 4 columns, one fixed row and one fixed column.
    fg = named(this, "fg", new platform::grid::FlexGrid);
    fg->setRows(15);
    fg->setCols(4);
    fg->setFixedRows(1);
    fg->setFixedCols(1);
    fg->setMinimumSize(380, 330);

    chkSave = named(this, "chkSave", new QCheckBox("&Guardar como predeterminado"));
    // Saving as the default is proposed unless the user clears it.
    chkSave->setChecked(true);
    cmdAceptar = pelmora::formButton(this, "cmdAceptar", QStringLiteral("&Aceptar"));
    cmdCancelar = pelmora::formButton(this, "cmdCancelar", QStringLiteral("&Cancelar"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TabOne1);
    layout->addWidget(fg, 1);
    // The save check box goes to the left of the OK and Cancel buttons.
    QHBoxLayout *buttons = pelmora::buttonRow({cmdAceptar, cmdCancelar});
    buttons->insertWidget(0, chkSave);
    layout->addLayout(buttons);
}

// Each wrapped handler runs under pelmora::trapped with the label "name: ". The name is a string
// literal, so the stored pointer stays valid for the dialog's life.
void frmFormato::connectHandlers()
{
    // A handler run by a user's action reports its own error and leaves the dialog usable.
    auto on = [this](const char *name, auto handler) {
        return [this, name, handler] {
            pelmora::trapped(QLatin1String(name) + QStringLiteral(": "), [&] { handler(); });
        };
    };
    // Each ListClick belongs to its list, so nothing here needs to be freed.
    new ListClick(lstColor, on("lstColor_Click", [this] { lstColor_Click(); }));
    new ListClick(lstFont, on("lstFont_Click", [this] { lstFont_Click(); }));
    new ListClick(lstFormat, on("lstFormat_Click", [this] { lstFormat_Click(); }));
    new ListClick(lstAppearance, on("lstAppearance_Click", [this] { lstAppearance_Click(); }));
    // currentIndexChanged also fires for changes made by code; ponElementos blocks the combos'
    // signals while it fills them.
    connect(cmbGridLines, &QComboBox::currentIndexChanged, this,
            on("cmbGridLines_Click", [this] { cmbGridLines_Click(); }));
    connect(cmbGridLinesData, &QComboBox::currentIndexChanged, this,
            on("cmbGridLinesData_Click", [this] { cmbGridLinesData_Click(); }));
    connect(txtCustom, &QLineEdit::textChanged, this,
            on("txtCustom_Change", [this] { txtCustom_Change(); }));
    connect(txtGridLinesWidth, &QLineEdit::textChanged, this,
            on("txtGridLinesWidth_Change", [this] { txtGridLinesWidth_Change(); }));
    connect(txtSubtotalNivel, &QLineEdit::textChanged, this,
            on("txtSubtotalNivel_Change", [this] { txtSubtotalNivel_Change(); }));
    connect(txtSubtotalNivel1, &QLineEdit::textChanged, this,
            on("txtSubtotalNivel1_Change", [this] { txtSubtotalNivel1_Change(); }));
    connect(chkSubtotal, &QCheckBox::toggled, this,
            on("chkSubtotal_Click", [this] { chkSubtotal_Click(); }));
    connect(chkSubtotal1, &QCheckBox::toggled, this,
            on("chkSubtotal1_Click", [this] { chkSubtotal1_Click(); }));
    connect(chkVN, &QCheckBox::toggled, this, on("chkVN_Click", [this] { chkVN_Click(); }));
    connect(TabOne3, &platform::widgets::TabStrip::tabSwitch, this,
            on("TabOne3_TabSwitch", [this] { TabOne3_TabSwitch(); }));
    // Each value box reports its own index, so the handler knows which kept value to use.
    for (int i = 0; i < 2; ++i) {
        connect(txtVal[i], &QLineEdit::textChanged, this,
                on("txtVal_Change", [this, i] { txtVal_Change(i); }));
    }
    // Leaving the maximum box runs the minimum check that txtVal_Change postpones while the user
    // types.
    connect(txtVal[1], &QLineEdit::editingFinished, this,
            on("txtVal_Change", [this] { keepMaximumAboveMinimum(); }));
    // The sign button and the threshold button with the same k both go to slot k.
    for (int k = 0; k < 6; ++k) {
        connect(cmdPN[k], &QPushButton::clicked, this,
                on("cmdPN_Click", [this, k] { cmdPN_Click(k); }));
        connect(cmdSemaforo[k], &QPushButton::clicked, this,
                on("cmdSemaforo_Click", [this, k] { cmdSemaforo_Click(k); }));
    }
    // OK and Cancel are connected without the error-reporting wrapper.
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
}

// Only language 0 gets new texts; every other language keeps the Spanish design texts. The sign
// labels, the colour button captions and the "Custom:" label are not changed for any language.
void frmFormato::Form_Load()
{
    if (vLanguageId != 0)
        return;
    setWindowTitle(QStringLiteral("View format"));
    TabOne1->setCaptions(QStringLiteral("&Format|&Values"));
    TabOne2->setCaptions(QStringLiteral("&Color|&Font|&Format|&Style"));
    for (QCheckBox *box : {chkSubtotal1, chkSubtotal})
        box->setText(QStringLiteral("&Apply subtotal format"));
    for (QLabel *level : {Label13, Label14})
        level->setText(QStringLiteral("&Level:"));
    Label9->setText(QStringLiteral("S&tyle"));
    Label10->setText(QStringLiteral("&Data Grid Lines"));
    Label12->setText(QStringLiteral("&Grid Lines"));
    Label11->setText(QStringLiteral("Grid &Width: "));
    chkVN->setText(QStringLiteral("&Normal values"));
    TabOne3->setCaptions(QStringLiteral("&Positive / Negative|&Semaphore"));
    lblVal[0]->setText(QStringLiteral("Minimum value"));
    lblVal[1]->setText(QStringLiteral("Maximum value"));
    lblSemaforo[0]->setText(QStringLiteral("<= minimum"));
    lblSemaforo[1]->setText(QStringLiteral("in between"));
    lblSemaforo[2]->setText(QStringLiteral(">= maximum"));
    chkSave->setText(QStringLiteral("&Save as default"));
    cmdAceptar->setText(QStringLiteral("&OK"));
    cmdCancelar->setText(QStringLiteral("&Cancel"));
}

// Only languages 0 and 1 get colour, font, style and grid line entries. Any other language gets
// just the number formats, which are the same in every language.
void frmFormato::ponElementos()
{
    if (vLanguageId == 0 || vLanguageId == 1) {
        const bool spanish = vLanguageId == 1;
        auto texts = [spanish](const ListTexts &t) { return spanish ? t.spanish : t.english; };
        lstColor->addItems(texts(colorTexts));
        lstFont->addItems(texts(fontTexts));
        lstAppearance->addItems(texts(appearanceTexts));
        for (QComboBox *combo : {cmbGridLinesData, cmbGridLines}) {
            const QSignalBlocker quiet(combo);
            combo->clear();
            combo->addItems(texts(gridLineTexts));
            // With the signals blocked, no handler runs and no grid line style is shown as chosen.
            combo->setCurrentIndex(-1);
        }
    }
    lstFormat->addItems(formatTexts);
    for (QListWidget *list : {lstColor, lstFont, lstAppearance, lstFormat}) {
        const QSignalBlocker quiet(list);
        // No row is selected, so the first click on any entry is a selection change and opens its
        // picker.
        list->setCurrentRow(-1);
    }
}

// The title font is windowFont, the same object that row 1 of lstFont edits, reached through
// pelmora::fontOf.
FontObject &frmFormato::titleFont()
{
    return pelmora::fontOf(windowFont);
}

// Maps slot k to its colour member: 0-2 are the back colours for the minimum, middle and maximum
// bands, and 3-5 are the fore colours. The reference points to the member itself. Any k outside
// 0-5 throws.
int &frmFormato::thresholdColor(int k)
{
    std::array<int *, 6> members{&vThresholdMinBackColor, &vThresholdMedBackColor,
                                 &vThresholdMaxBackColor, &vThresholdMinForeColor,
                                 &vThresholdMedForeColor, &vThresholdMaxForeColor};
    if (k < 0 || k > 5)
        throw platform::Error(QStringLiteral("Subscript out of range"));
    return *members[size_t(k)];
}

// The on/off flag of slot k, in the same order as thresholdColor.
bool &frmFormato::thresholdOn(int k)
{
    std::array<bool *, 6> members{&vActThresholdMinBackColor, &vActThresholdMedBackColor,
                                  &vActThresholdMaxBackColor, &vActThresholdMinForeColor,
                                  &vActThresholdMedForeColor, &vActThresholdMaxForeColor};
    if (k < 0 || k > 5)
        throw platform::Error(QStringLiteral("Subscript out of range"));
    return *members[size_t(k)];
}

// --- handlers ---

void frmFormato::lstColor_Click()
{
    // clang-format off
    std::array<int *, 10> members{&vBackColorData,         &vBackColor,
                                  &vBackColorDataSubtotal, &vBackColorSubtotal,
                                  &vForeColorData,         &vForeColor,
                                  &vForeColorDataSubtotal, &vForeColorSubtotal,
                                  &vGridColorData,         &vGridColor};
    // clang-format on
    const int entry = lstColor->currentRow();
    // With no row selected (-1), nothing is asked and nothing is redrawn.
    if (entry < 0 || entry >= int(members.size()))
        return;
    // Writing through this reference stores the chosen colour in the dialog's own member.
    int &member = *members[size_t(entry)];
    dlg->setColor(member);
    dlg->setFlags(3);
    dlg->setDialogTitle(QStringLiteral("Color"));
    dlg->showColor();
    if (!dlg->cancelError())
        member = dlg->color();
    actualizaFormato();
}

// Both pages' buttons for k act on the same slot.
void frmFormato::cmdPN_Click(int Index)
{
    slotToggle(Index);
}

void frmFormato::cmdSemaforo_Click(int Index)
{
    slotToggle(Index);
}

// A slot that is on is turned off without opening the dialog. A slot that is off opens the colour
// dialog, preloaded with its stored colour, and turns on only if a colour is chosen.
void frmFormato::slotToggle(int k)
{
    bool &on = thresholdOn(k);
    if (on) {
        on = false;
    } else {
        dlg->setColor(thresholdColor(k));
        dlg->setFlags(3);
        dlg->setDialogTitle(QStringLiteral("Color"));
        // A cancelled colour dialog leaves the slot off: the user chose no colour.
        dlg->setCancelError(true);
        bool chosen = true;
        try {
            dlg->showColor();
        } catch (const platform::Error &) {
            chosen = false; // cancelled: nothing to report
        }
        // Set back to false, which is the setting that lstColor_Click and lstFont_Click run under;
        // they open the dialog without a catch.
        dlg->setCancelError(false);
        if (chosen) {
            thresholdColor(k) = dlg->color();
            on = true;
        }
    }
    // Both pages edit the same slots; their buttons show the slot's state.
    cmdPN[size_t(k)]->setChecked(on);
    cmdSemaforo[size_t(k)]->setChecked(on);
    actualizaFormato();
}

// Preloads the font dialog from the font settings of sample cell (row, col) of fg.
void frmFormato::ponFontDlg(int row, int col)
{
    dlg->setFontBold(fg->cell(CellSetting::FontBold, row, col).toBool());
    dlg->setFontItalic(fg->cell(CellSetting::FontItalic, row, col).toBool());
    dlg->setFontName(fg->cell(CellSetting::FontName, row, col).toString());
    dlg->setFontSize(float(fg->cell(CellSetting::FontSize, row, col).toDouble()));
    dlg->setFontStrikethrough(fg->cell(CellSetting::FontStrikethrough, row, col).toBool());
    dlg->setFontUnderline(fg->cell(CellSetting::FontUnderline, row, col).toBool());
}

// Entry k reads sample cell fontCells[k] and writes targets[k]. For example, row 2 ("Subtotal
// font") reads cell (1,1) and writes vFontDataSubtotal. A row outside the four entries does
// nothing.
void frmFormato::lstFont_Click()
{
    const int entry = lstFont->currentRow();
    if (entry < 0 || entry >= int(fontCells.size()))
        return;
    ponFontDlg(fontCells[size_t(entry)].first, fontCells[size_t(entry)].second);
    // For a language other than 0 and 1, the dialog keeps the title it was last given.
    if (vLanguageId == 1)
        dlg->setDialogTitle(QStringLiteral("Fuente"));
    else if (vLanguageId == 0)
        dlg->setDialogTitle(QStringLiteral("Font"));
    dlg->setFlags(3);
    dlg->showFont();
    if (!dlg->cancelError()) {
        // Same order as fontTexts and fontCells.
        std::array<std::shared_ptr<FontObject> *, 4> targets{&vFontData, &windowFont,
                                                             &vFontDataSubtotal, &vFontSubtotal};
        FontObject &font = pelmora::fontOf(*targets[size_t(entry)]);
        font.setBold(dlg->fontBold());
        font.setItalic(dlg->fontItalic());
        font.setName(dlg->fontName());
        font.setSize(dlg->fontSize());
        font.setStrikethrough(dlg->fontStrikethrough());
        font.setUnderline(dlg->fontUnderline());
    }
    actualizaFormato();
}

// The row index of the style, or -1 when there is no current row.
void frmFormato::lstAppearance_Click()
{
    vAppearance = lstAppearance->currentRow();
    actualizaFormato();
}

void frmFormato::cmbGridLines_Click()
{
    vGridLines = cmbGridLines->currentIndex();
    actualizaFormato();
}

void frmFormato::cmbGridLinesData_Click()
{
    vGridLinesData = cmbGridLinesData->currentIndex();
    actualizaFormato();
}

// Stores the text of the chosen entry, for example "#,##0.00". With no current item, vDataFormat
// is kept but the format is still applied.
void frmFormato::lstFormat_Click()
{
    if (QListWidgetItem *item = lstFormat->currentItem())
        vDataFormat = item->text();
    actualizaFormato();
}

// Every keystroke replaces vDataFormat, so whichever changed last, the list or this box, sets the
// format.
void frmFormato::txtCustom_Change()
{
    vDataFormat = txtCustom->text();
    actualizaFormato();
}

// The box's value as a 16-bit integer. Non-numeric text is replaced by "1" first. A numeric text
// out of range, such as "40000", makes toInteger throw, so the box is also set to "1" and 1 is
// returned.
qint16 frmFormato::numericBox(QLineEdit *box)
{
    // Setting "1" runs the box's handler again, which stores 1 and repaints.
    if (!runtime::isNumeric(box->text()))
        box->setText(QStringLiteral("1"));
    try {
        return runtime::toInteger(box->text());
    } catch (const platform::Error &) {
        // Beyond the 16-bit range: no usable width or level either, so "1" as for a text.
        box->setText(QStringLiteral("1"));
        return 1;
    }
}

void frmFormato::txtGridLinesWidth_Change()
{
    vGridLinesWidth = numericBox(txtGridLinesWidth);
    actualizaFormato();
}

void frmFormato::txtSubtotalNivel_Change()
{
    // The level is read, and the box possibly corrected, before the text is copied, so both boxes
    // end up showing the corrected text.
    const qint16 level = numericBox(txtSubtotalNivel);
    txtSubtotalNivel1->setText(txtSubtotalNivel->text());
    vFormatSubtotalLevel = level;
    actualizaFormato();
}

void frmFormato::txtSubtotalNivel1_Change()
{
    const qint16 level = numericBox(txtSubtotalNivel1);
    txtSubtotalNivel->setText(txtSubtotalNivel1->text());
    vFormatSubtotalLevel = level;
    actualizaFormato();
}

void frmFormato::chkSubtotal_Click()
{
    // Mirrors the state onto the colour page's box. setChecked with an unchanged state does
    // nothing, so the echo through chkSubtotal1_Click stops after one round.
    vFormatSubtotal = chkSubtotal->isChecked();
    chkSubtotal1->setChecked(chkSubtotal->isChecked());
    actualizaFormato();
}

void frmFormato::chkSubtotal1_Click()
{
    vFormatSubtotal = chkSubtotal1->isChecked();
    chkSubtotal->setChecked(chkSubtotal1->isChecked());
    actualizaFormato();
}

void frmFormato::chkVN_Click()
{
    // 0 means normal values. Otherwise the visible TabOne3 page decides: 1 for the sign page, 2
    // for the threshold page.
    if (chkVN->isChecked())
        vValueType = 0;
    else
        vValueType = TabOne3->currentTab() == 0 ? 1 : 2;
    actualizaFormato();
}

void frmFormato::TabOne3_TabSwitch()
{
    // Switching pages changes vValueType between 1 and 2 only while normal values is unchecked;
    // while it is checked, the type stays 0.
    chkVN_Click();
}

void frmFormato::txtVal_Change(int Index)
{
    // m_kept holds the last accepted value of each box; a refused text is replaced by it.
    QLineEdit *box = txtVal[size_t(Index)];
    qint32 &kept = m_kept[size_t(Index)];
    const std::optional<qint32> whole = runtime::fittingLong(box->text());
    // A typed number beyond the 32-bit range is refused as a text that is not a number is, its
    // message naming the range; a text set by code (a stored threshold) is kept as it is.
    const bool numeric = runtime::isNumeric(box->text());
    // If the user types "1x", the numeric message is shown and the box goes back to its kept
    // value, for example "15". If the user types "3000000000", the range message is shown and the
    // box is reset the same way. The same large text set by code is left as it is.
    if (!numeric || (!whole && box->isModified())) {
        if (vLanguageId == 0)
            platform::forms::msgBox(
                numeric ? QStringLiteral("The value must be between -2147483648 and 2147483647")
                        : QStringLiteral("The value must be numeric"));
        else if (vLanguageId == 1)
            platform::forms::msgBox(
                numeric ? QStringLiteral("El valor debe estar entre -2147483648 y 2147483647")
                        : QStringLiteral("El valor debe ser númerico"));
        // This setText reruns this handler with a numeric, unmodified text, which passes.
        box->setText(QString::number(kept));
    }
    // For a text that does not fit 32 bits, which only a text set by code can reach here, the
    // previous kept value stays.
    kept = runtime::fittingLong(box->text()).value_or(kept);
    // A maximum being typed is checked against the minimum only once the box is left (or on OK):
    // checked on every key, its first digit would already fall below the minimum and be
    // replaced. A text set by code is complete and is checked at once.
    if (Index == 1 && !box->isModified())
        keepMaximumAboveMinimum();
    actualizaFormato();
}

// Compares both texts as pelmora::thresholdNumber values. If the minimum "50" exceeds the maximum
// "20", the maximum becomes "50"; that setText runs txtVal_Change(1), which stores it.
void frmFormato::keepMaximumAboveMinimum()
{
    if (pelmora::thresholdNumber(txtVal[0]->text()) > pelmora::thresholdNumber(txtVal[1]->text()))
        txtVal[1]->setText(txtVal[0]->text());
}

void frmFormato::cmdAceptar_Click()
{
    // Checked once more on OK, so a maximum typed without leaving its box is still raised to the
    // minimum.
    keepMaximumAboveMinimum();
    // vOK tells the caller that the dialog ended with OK; Cancel clears it.
    vOK = true;
    accept();
}

void frmFormato::cmdCancelar_Click()
{
    vOK = false;
    reject();
}
