/*
 * Builds the dimension options dialog, keeps one ParetoRecord per dimension in vPareto, and moves
 * values between the shown dimension's record and the controls. traeValoresPareto fills the
 * controls from a record and ponValoresPareto writes them back. cmbDimension_Click first checks
 * the dimension being left, then saves it and loads the newly chosen one, with vDim naming the
 * shown record. Form_Load runs its body once: it sets English texts when vLanguageId is 0, centres
 * the dialog and fills the ranking and order lists. OK checks the shown dimension and then every
 * other stored ranking before it stores the controls and accepts. Most handlers run through
 * pelmora::trapped under a label that names them.
 */
#include "Control/dimension-options/frmPareto.h"

#include "Control/core/ErrorTrap.h"
#include "Control/core/LayoutRecords.h"
#include "Control/dimension-options/ParetoTexts.h"
#include "platform/forms/MsgBox.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Numbers.h"
#include "platform/widgets/TabStrip.h"
#include "platform/widgets/TreeView.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

using platform::widgets::TreeNode;
using platform::widgets::TreeView;
namespace runtime = platform::runtime;

namespace {

// These tags mark the cube root and the dimension nodes of the trees. Member nodes carry a level
// depth or a dimension name instead, so comparing a node's tag against these tells the node kinds
// apart.
const QString cuboTag = QStringLiteral("<Cubo>");
const QString dimensionTag = QStringLiteral("<Dimension>");

// Raised for any index past a collection's bounds; record(), itemOf and textoValidacion all use
// it.
[[noreturn]] void outOfRange()
{
    throw platform::Error(QStringLiteral("Subscript out of range"));
}

// Gives a new widget its parent and object name and returns it with its own type, so the caller
// can store it in a typed member directly.
template <typename T>
T *named(QWidget *parent, const char *name, T *widget)
{
    widget->setParent(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// With auto-default off, a focused button does not take over Enter; only cmdPareto, made default
// in buildControls, answers it.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named(parent, name, new QPushButton(text));
    b->setAutoDefault(false);
    return b;
}

// The buddy lets the label's & mnemonic move focus to the control it names.
QLabel *label(QWidget *parent, const char *name, const QString &text, QWidget *buddy)
{
    auto *l = named(parent, name, new QLabel(text));
    // Dimension and member names come from the cube: shown as written.
    l->setTextFormat(Qt::PlainText);
    l->setBuddy(buddy);
    return l;
}

// Refills a list without running its selection handler; nothing is selected afterwards, so
// the next selection by code runs the handler.
void fillCombo(QComboBox *combo, const QStringList &items)
{
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
}

// The item of a collection counted from 1.
QString itemOf(const std::optional<QStringList> &list, int k)
{
    // Example: for a list of 3 items, k from 1 to 3 returns at(0) to at(2), and k of 0 or 4 raises
    // subscript out of range; an unset list raises too.
    if (!list || k < 1 || k > list->size())
        outOfRange();
    return list->at(k - 1);
}

int countOf(const std::optional<QStringList> &list)
{
    // An unset list is an error, while a set but empty list counts 0.
    if (!list)
        throw platform::Error(QStringLiteral("Object variable or With block variable not set"));
    return int(list->size());
}

// Every row's text in order, which is the form the record stores for the element and order lists.
QStringList rows(const QListWidget *list)
{
    QStringList texts;
    for (int r = 0; r < list->count(); ++r)
        texts << list->item(r)->text();
    return texts;
}

// Takes row `row` out of the list and puts it back at the place `move` names, selected. Up from
// the first row and down from the last have no place to go: the list stays as it is.
void moveRow(QListWidget *list, int row, frmPareto::Move move)
{
    if (row < 0 || row >= list->count())
        return;
    const int last = list->count() - 1; // the end, once the row is taken out
    int target = 0;
    switch (move) {
    case frmPareto::Move::First:
        target = 0;
        break;
    case frmPareto::Move::Up:
        target = row - 1;
        break;
    case frmPareto::Move::Down:
        target = row + 1;
        break;
    case frmPareto::Move::Last:
        target = last;
        break;
    }
    // Example with 4 rows: row 0 Up gives target -1 and returns, and row 3 Down gives 4, past last
    // 3, and returns. Row 1 Last gives 3: the item is taken out, leaving 3 rows, and goes back in
    // at 3, the end.
    if (target < 0 || target > last)
        return;
    // takeItem removes the item without deleting it, and insertItem hands it back to the list.
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentRow(target);
}

// The stretches above and below centre the buttons vertically between the tree and the list beside
// them.
QVBoxLayout *column(std::initializer_list<QWidget *> widgets)
{
    auto *layout = new QVBoxLayout;
    layout->addStretch(1);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    layout->addStretch(1);
    return layout;
}

} // namespace

// Only builds and connects the controls; the language texts, list choices and validation texts are
// set later, in Form_Load.
frmPareto::frmPareto(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPareto"));
    buildControls();
    connectHandlers();
}

frmPareto::~frmPareto() = default;

// --- the controls, with their Spanish design texts ---

void frmPareto::buildControls()
{
    // The Spanish texts are the design defaults; Form_Load replaces them when vLanguageId is 0.
    setWindowTitle(QStringLiteral("Opciones de dimensión"));
    cmbDimension = named(this, "cmbDimension", new QComboBox);
    lblDimension = label(this, "lblDimension", QStringLiteral("&Dimensión"), cmbDimension);
    TabOne1 = named(this, "TabOne1", new platform::widgets::TabStrip);
    // Pages 0 to 3 are used below as Elements, Options, Order and Empty, and Form_Load's
    // setTabCaption calls use the same indices.
    TabOne1->setCaptions(QStringLiteral("&Elementos|&Opciones|&Orden|&Vacio"));

    // Elements.
    QWidget *elements = TabOne1->page(0);
    cmbElementosTipo = named(elements, "cmbElementosTipo", new QComboBox);
    lblElementosTipo =
        label(elements, "lblElementosTipo", QStringLiteral("&Tipo"), cmbElementosTipo);
    txtElementosNivel = named(elements, "txtElementosNivel", new QLineEdit("1"));
    lblElementosNivel =
        label(elements, "lblElementosNivel", QStringLiteral("&Nivel"), txtElementosNivel);
    trvElementosCampos = named(elements, "trvElementosCampos", new TreeView);
    const char *listNames[] = {"lstElementosCampos0", "lstElementosCampos1", "lstElementosCampos2"};
    // Three parallel lists: a row holds an element's caption, its unique name and its tag in the
    // three lists. ponValoresPareto reads only the first row of the third list, as the depth.
    for (int k = 0; k < 3; ++k) {
        lstElementosCampos[k] = named(elements, listNames[k], new QListWidget);
        lstElementosCampos[k]->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // Only the captions are shown; the unique names and depths run parallel to them.
    lstElementosCampos[1]->hide();
    lstElementosCampos[2]->hide();
    cmdElementosPasa = button(elements, "cmdElementosPasa", QStringLiteral("&>"));
    cmdElementosRegresa = button(elements, "cmdElementosRegresa", QStringLiteral("&<"));
    cmdElementosPrimero = button(elements, "cmdElementosPrimero", QStringLiteral("&Primero"));
    cmdElementosArriba = button(elements, "cmdElementosArriba", QStringLiteral("&Arriba"));
    cmdElementosAbajo = button(elements, "cmdElementosAbajo", QStringLiteral("A&bajo"));
    cmdElementosUltimo = button(elements, "cmdElementosUltimo", QStringLiteral("&Ultimo"));
    {
        auto *top = new QHBoxLayout;
        top->addWidget(lblElementosTipo);
        top->addWidget(cmbElementosTipo, 1);
        top->addWidget(lblElementosNivel);
        top->addWidget(txtElementosNivel);
        txtElementosNivel->setMaximumWidth(60);
        auto *lists = new QHBoxLayout;
        lists->addWidget(trvElementosCampos, 3);
        lists->addLayout(column({cmdElementosPasa, cmdElementosRegresa}));
        lists->addWidget(lstElementosCampos[0], 2);
        lists->addWidget(lstElementosCampos[1]);
        lists->addWidget(lstElementosCampos[2]);
        lists->addLayout(column(
            {cmdElementosPrimero, cmdElementosArriba, cmdElementosAbajo, cmdElementosUltimo}));
        auto *layout = new QVBoxLayout(elements);
        layout->addLayout(top);
        layout->addLayout(lists, 1);
    }

    // Options (the ranking).
    QWidget *options = TabOne1->page(1);
    // The ranking kind heads its page without a caption of its own (the tab names it), as the
    // order kind does on the Order page.
    cmbOpcionTipo = named(options, "cmbOpcionTipo", new QComboBox);
    txtOpcionValor = named(options, "txtOpcionValor", new QLineEdit);
    lblOpcionValor = label(options, "lblOpcionValor", QStringLiteral("&Valor"), txtOpcionValor);
    cmbOpcionTipoReg = named(options, "cmbOpcionTipoReg", new QComboBox);
    lblOpcionTipoReg =
        label(options, "lblOpcionTipoReg", QStringLiteral("&Tipo"), cmbOpcionTipoReg);
    trvOpcionCampo = named(options, "trvOpcionCampo", new TreeView);
    lblOpcionCampo =
        label(options, "lblOpcionCampo", QStringLiteral("&Campo de orden"), trvOpcionCampo);
    {
        auto *top = new QHBoxLayout;
        top->addWidget(cmbOpcionTipo, 1);
        top->addWidget(lblOpcionValor);
        top->addWidget(txtOpcionValor);
        top->addWidget(lblOpcionTipoReg);
        top->addWidget(cmbOpcionTipoReg, 1);
        auto *layout = new QVBoxLayout(options);
        layout->addLayout(top);
        layout->addWidget(lblOpcionCampo);
        layout->addWidget(trvOpcionCampo, 1);
    }

    // Order.
    QWidget *order = TabOne1->page(2);
    cmbOrdenTipo = named(order, "cmbOrdenTipo", new QComboBox);
    trvOrdenCampos = named(order, "trvOrdenCampos", new TreeView);
    lblOrdenCampos =
        label(order, "lblOrdenCampos", QStringLiteral("&Campos de orden"), trvOrdenCampos);
    lstOrdenCampos = named(order, "lstOrdenCampos", new QListWidget);
    lstOrdenCampos->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdOrdenPasa = button(order, "cmdOrdenPasa", QStringLiteral("&>"));
    cmdOrdenRegresa = button(order, "cmdOrdenRegresa", QStringLiteral("&<"));
    cmdOrdenPrimero = button(order, "cmdOrdenPrimero", QStringLiteral("&Primero"));
    cmdOrdenArriba = button(order, "cmdOrdenArriba", QStringLiteral("A&rriba"));
    cmdOrdenAbajo = button(order, "cmdOrdenAbajo", QStringLiteral("A&bajo"));
    cmdOrdenUltimo = button(order, "cmdOrdenUltimo", QStringLiteral("&Ultimo"));
    {
        auto *lists = new QHBoxLayout;
        lists->addWidget(trvOrdenCampos, 3);
        lists->addLayout(column({cmdOrdenPasa, cmdOrdenRegresa}));
        lists->addWidget(lstOrdenCampos, 2);
        lists->addLayout(column({cmdOrdenPrimero, cmdOrdenArriba, cmdOrdenAbajo, cmdOrdenUltimo}));
        auto *layout = new QVBoxLayout(order);
        layout->addWidget(cmbOrdenTipo);
        layout->addWidget(lblOrdenCampos);
        layout->addLayout(lists, 1);
    }

    // Empty cells: the two options sit in containers of their own and exclude each other by
    // code (opcVacio_Click).
    QWidget *empty = TabOne1->page(3);
    lblVacio = named(empty, "lblVacio",
                     new QLabel(QStringLiteral("Se muestran las celdas vacias de la consulta?")));
    {
        auto *layout = new QVBoxLayout(empty);
        layout->addWidget(lblVacio);
        const char *names[] = {"opcVacio0", "opcVacio1"};
        const QString captions[] = {QStringLiteral("Si"), QStringLiteral("No")};
        for (int k = 0; k < 2; ++k) {
            // Each radio button gets a container of its own, so Qt's auto-exclusivity, which
            // groups buttons sharing a parent, does not tie them together.
            auto *box = new QWidget(empty);
            opcVacio[k] = named(box, names[k], new QRadioButton(captions[k]));
            auto *inner = new QHBoxLayout(box);
            inner->setContentsMargins(0, 0, 0, 0);
            inner->addWidget(opcVacio[k]);
            layout->addWidget(box);
        }
        layout->addStretch(1);
    }

    // OK runs cmdPareto_Click, which checks the records before it accepts.
    cmdPareto = button(this, "cmdPareto", QStringLiteral("&Aceptar"));
    cmdPareto->setDefault(true);
    cmdCancelar = button(this, "cmdCancelar", QStringLiteral("&Cancelar"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblDimension);
    top->addWidget(cmbDimension, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdPareto);
    buttons->addWidget(cmdCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TabOne1, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

// Runs a member handler through pelmora::trapped, passing the label that names the handler.
void frmPareto::handle(const char *label, void (frmPareto::*handler)())
{
    pelmora::trapped(QLatin1String(label), [this, handler] { (this->*handler)(); });
}

void frmPareto::connectHandlers()
{
    // Only a real selection runs the handler: an index of -1, from an emptied list or one left
    // with nothing selected, is ignored.
    const auto onIndex = [this](QComboBox *combo, const char *label, void (frmPareto::*handler)()) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, this,
                         [this, label, handler](int index) {
                             if (index >= 0)
                                 handle(label, handler);
                         });
    };
    onIndex(cmbDimension, "cmbDimension_Click: ", &frmPareto::cmbDimension_Click);
    onIndex(cmbElementosTipo, "cmbElementosTipo_Click: ", &frmPareto::cmbElementosTipo_Click);
    onIndex(cmbOpcionTipo, "cmbOpcionTipo_Click: ", &frmPareto::cmbOpcionTipo_Click);
    onIndex(cmbOrdenTipo, "cmbOrdenTipo_Click: ", &frmPareto::cmbOrdenTipo_Click);

    const auto onClick = [this](QPushButton *b, const char *label, void (frmPareto::*handler)()) {
        QObject::connect(b, &QPushButton::clicked, this,
                         [this, label, handler] { handle(label, handler); });
    };
    onClick(cmdPareto, "cmdPareto_Click: ", &frmPareto::cmdPareto_Click);
    onClick(cmdCancelar, "cmdCancelar_Click: ", &frmPareto::cmdCancelar_Click);
    onClick(cmdElementosPasa, "cmdElementosPasa_Click: ", &frmPareto::cmdElementosPasa_Click);
    onClick(cmdElementosRegresa,
            "cmdElementosRegresa_Click: ", &frmPareto::cmdElementosRegresa_Click);
    onClick(cmdElementosPrimero,
            "cmdElementosPrimero_Click: ", &frmPareto::cmdElementosPrimero_Click);
    onClick(cmdElementosArriba, "cmdElementosArriba_Click: ", &frmPareto::cmdElementosArriba_Click);
    onClick(cmdElementosAbajo, "cmdElementosAbajo_Click: ", &frmPareto::cmdElementosAbajo_Click);
    onClick(cmdElementosUltimo, "cmdElementosUltimo_Click: ", &frmPareto::cmdElementosUltimo_Click);
    onClick(cmdOrdenPasa, "cmdOrdenPasa_Click: ", &frmPareto::cmdOrdenPasa_Click);
    onClick(cmdOrdenRegresa, "cmdOrdenRegresa_Click: ", &frmPareto::cmdOrdenRegresa_Click);
    onClick(cmdOrdenPrimero, "cmdOrdenPrimero_Click: ", &frmPareto::cmdOrdenPrimero_Click);
    onClick(cmdOrdenArriba, "cmdOrdenArriba_Click: ", &frmPareto::cmdOrdenArriba_Click);
    onClick(cmdOrdenAbajo, "cmdOrdenAbajo_Click: ", &frmPareto::cmdOrdenAbajo_Click);
    onClick(cmdOrdenUltimo, "cmdOrdenUltimo_Click: ", &frmPareto::cmdOrdenUltimo_Click);

    // The radio clicks go straight to opcVacio_Click, not through handle.
    for (int k = 0; k < 2; ++k)
        QObject::connect(opcVacio[k], &QRadioButton::clicked, this,
                         [this, k] { opcVacio_Click(k); });

    // A failed read in an expand handler is rethrown by readOrCollapse after the node is
    // collapsed, so it reaches trapped under the handler's label.
    QObject::connect(trvElementosCampos, &TreeView::expand, this, [this](TreeNode *node) {
        pelmora::trapped(QStringLiteral("trvElementosCampos_Expand: "),
                         [this, node] { trvElementosCampos_Expand(node); });
    });
    QObject::connect(trvOpcionCampo, &TreeView::expand, this, [this](TreeNode *node) {
        pelmora::trapped(QStringLiteral("trvOpcionCampo_Expand: "),
                         [this, node] { trvOpcionCampo_Expand(node); });
    });
    QObject::connect(trvOrdenCampos, &TreeView::expand, this, [this](TreeNode *node) {
        pelmora::trapped(QStringLiteral("trvOrdenCampos_Expand: "),
                         [this, node] { trvOrdenCampos_Expand(node); });
    });
    // A double click passes the selected node, as the > button does; trvOpcionCampo has no
    // double-click action.
    QObject::connect(trvElementosCampos, &TreeView::dblClick, this, [this] {
        handle("cmdElementosPasa_Click: ", &frmPareto::cmdElementosPasa_Click);
    });
    QObject::connect(trvOrdenCampos, &TreeView::dblClick, this,
                     [this] { handle("cmdOrdenPasa_Click: ", &frmPareto::cmdOrdenPasa_Click); });
}

// --- load ---

void frmPareto::Form_Load()
{
    // Later calls return at once, so texts and lists are not refilled on a second load.
    if (m_loaded)
        return;
    m_loaded = true;
    // The texts of both languages are kept; textoValidacion picks one by vLanguageId on each call.
    m_textosIngles = pelmora::pareto::validationTexts(0);
    m_textosEspanol = pelmora::pareto::validationTexts(1);
    // Only language 0 changes the texts; any other id keeps the Spanish design texts.
    if (vLanguageId == 0) {
        setWindowTitle(QStringLiteral("Dimension options"));
        lblDimension->setText(QStringLiteral("&Dimension"));
        TabOne1->setTabCaption(0, QStringLiteral("&Elements"));
        TabOne1->setTabCaption(1, QStringLiteral("&Options"));
        TabOne1->setTabCaption(2, QStringLiteral("O&rder"));
        TabOne1->setTabCaption(3, QStringLiteral("E&mpty"));
        lblElementosTipo->setText(QStringLiteral("&Type"));
        lblElementosNivel->setText(QStringLiteral("&Level"));
        cmdElementosPrimero->setText(QStringLiteral("&First"));
        cmdElementosArriba->setText(QStringLiteral("&Up"));
        cmdElementosAbajo->setText(QStringLiteral("&Down"));
        cmdElementosUltimo->setText(QStringLiteral("&Last"));
        lblOpcionValor->setText(QStringLiteral("&Value"));
        lblOpcionTipoReg->setText(QStringLiteral("&Type"));
        lblOpcionCampo->setText(QStringLiteral("&Order field"));
        lblOrdenCampos->setText(QStringLiteral("&Order field"));
        cmdOrdenPrimero->setText(QStringLiteral("&First"));
        cmdOrdenArriba->setText(QStringLiteral("&Up"));
        cmdOrdenAbajo->setText(QStringLiteral("&Down"));
        cmdOrdenUltimo->setText(QStringLiteral("&Last"));
        lblVacio->setText(QStringLiteral("Does empty cells should appear?"));
        opcVacio[0]->setText(QStringLiteral("Yes"));
        opcVacio[1]->setText(QStringLiteral("No"));
        cmdPareto->setText(QStringLiteral("&OK"));
        cmdCancelar->setText(QStringLiteral("&Cancel"));
    }
    // The dialog is centred on the primary screen's full geometry; with no screen its position is
    // left as it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + area.width() / 2 - width() / 2,
             area.top() + area.height() / 2 - height() / 2);
    }
    // Only the ranking and order lists are filled here; the element type list depends on each
    // dimension's lugar and is filled by cargaElementosTipo when a dimension is shown.
    cargaOpcion();
    cargaOrden();
    TabOne1->setCurrentTab(0);
}

void frmPareto::cargaOpcion()
{
    // fillCombo leaves nothing selected, so choosing 0 is a change that raises the signal, and
    // cmbOpcionTipo_Click then sets the ranking controls' enabled state.
    fillCombo(cmbOpcionTipo, pelmora::pareto::rankingKinds(vLanguageId));
    cmbOpcionTipo->setCurrentIndex(0);
    fillCombo(cmbOpcionTipoReg, pelmora::pareto::rankingDirections(vLanguageId));
    cmbOpcionTipoReg->setCurrentIndex(0);
}

void frmPareto::cargaOrden()
{
    fillCombo(cmbOrdenTipo, pelmora::pareto::orderKinds(vLanguageId));
    cmbOrdenTipo->setCurrentIndex(0);
}

// --- the record array ---

ParetoRecord &frmPareto::record(int pDim)
{
    // Valid indices run from 0 to vPareto.size()-1; -1, meaning no dimension is shown, raises
    // subscript out of range like any other bad index.
    if (pDim < 0 || pDim >= int(vPareto.size()))
        outOfRange();
    return vPareto[std::size_t(pDim)];
}

const ParetoRecord &frmPareto::record(int pDim) const
{
    if (pDim < 0 || pDim >= int(vPareto.size()))
        outOfRange();
    return vPareto[std::size_t(pDim)];
}

void frmPareto::redimVPareto(int n)
{
    // n is the highest index: n of 3 gives four records, 0 to 3, and n of -1 or less gives none.
    // Every record is reset to its defaults.
    vPareto.assign(std::size_t(std::max(n + 1, 0)), ParetoRecord());
}

void frmPareto::traePareto(int pDim, int lugar, int opcionTipo, int opcionValor,
                           const QString &opcionCampo, int opcionTipoReg, int ordenTipo,
                           const QStringList &ordenCampos, bool vacio,
                           const QStringList &padreTexto, const QStringList &padreLlave,
                           int jerarquia, int jerarquiaSalto, int profundidad,
                           const QString &nombre)
{
    ParetoRecord &r = record(pDim);
    r.lugar = lugar;
    r.opcionTipo = opcionTipo;
    // The ranking value, field and direction are copied only when a ranking kind is set; with kind
    // 0 the record keeps whatever it held before.
    if (opcionTipo != 0) {
        r.opcionValor = opcionValor;
        r.opcionCampo = opcionCampo;
        r.opcionTipoReg = opcionTipoReg;
    }
    r.ordenTipo = ordenTipo;
    // With order kind 0 the record keeps its previous order list, which may stay unset, and then
    // ordenCamposCount raises.
    if (ordenTipo != 0)
        r.ordenCampos = ordenCampos;
    r.vacio = vacio;
    // The parent lists are always set here, so after this call padreTextoCount and padreLlaveCount
    // count instead of raising.
    r.padreTexto = padreTexto;
    r.padreLlave = padreLlave;
    r.jerarquia = jerarquia;
    r.jerarquiaSalto = jerarquiaSalto;
    r.profundidad = profundidad;
    r.nombre = nombre;
}

// Each accessor goes through record(), so an index out of range raises instead of reading past the
// array.
int frmPareto::lugar(int pDim) const
{
    return record(pDim).lugar;
}
int frmPareto::orden(int pDim) const
{
    return record(pDim).orden;
}
QString frmPareto::nombre(int pDim) const
{
    return record(pDim).nombre;
}
bool frmPareto::vacio(int pDim) const
{
    return record(pDim).vacio;
}
int frmPareto::jerarquia(int pDim) const
{
    return record(pDim).jerarquia;
}
int frmPareto::jerarquiaSalto(int pDim) const
{
    return record(pDim).jerarquiaSalto;
}
int frmPareto::tipo(int pDim) const
{
    return record(pDim).tipo;
}
int frmPareto::opcionTipo(int pDim) const
{
    return record(pDim).opcionTipo;
}
QString frmPareto::opcionCampo(int pDim) const
{
    return record(pDim).opcionCampo;
}
int frmPareto::opcionValor(int pDim) const
{
    return record(pDim).opcionValor;
}
int frmPareto::opcionTipoReg(int pDim) const
{
    return record(pDim).opcionTipoReg;
}
int frmPareto::ordenTipo(int pDim) const
{
    return record(pDim).ordenTipo;
}
int frmPareto::profundidad(int pDim) const
{
    return record(pDim).profundidad;
}
// The list accessors count k from 1 and raise on an unset list, as countOf and itemOf do.
int frmPareto::ordenCamposCount(int pDim) const
{
    return countOf(record(pDim).ordenCampos);
}
QString frmPareto::ordenCampos(int pDim, int k) const
{
    return itemOf(record(pDim).ordenCampos, k);
}
int frmPareto::padreTextoCount(int pDim) const
{
    return countOf(record(pDim).padreTexto);
}
QString frmPareto::padreTexto(int pDim, int k) const
{
    return itemOf(record(pDim).padreTexto, k);
}
int frmPareto::padreLlaveCount(int pDim) const
{
    return countOf(record(pDim).padreLlave);
}
QString frmPareto::padreLlave(int pDim, int k) const
{
    return itemOf(record(pDim).padreLlave, k);
}

// --- record and controls ---

void frmPareto::traeValoresPareto(int pDim)
{
    // -1 means no dimension has been shown yet, so there is nothing to load.
    if (pDim == -1)
        return;
    ParetoRecord &r = record(pDim);
    // cargaElementosTipo runs first: it opens or closes tabs 1 to 3 by lugar, and the steps below
    // do not change that.
    cargaElementosTipo(pDim);

    // Setting the index runs cmbOpcionTipo_Click only when the index changes; the habilitaOpcion
    // calls below set the enabled state anyway, also when no signal fires.
    cmbOpcionTipo->setCurrentIndex(r.opcionTipo);
    if (r.opcionTipo != 0) {
        txtOpcionValor->setText(QString::number(r.opcionValor));
        cmbOpcionTipoReg->setCurrentIndex(r.opcionTipoReg);
        habilitaOpcion(true);
    } else {
        txtOpcionValor->setText(QString());
        habilitaOpcion(false);
    }
    // The tree is rebuilt before the stored field is selected, and seleccionaCampoOpcion expands
    // the path to that member, reading each level as it goes.
    cargaArbolOpcion();
    if (r.opcionTipo != 0)
        seleccionaCampoOpcion(r.opcionCampo);

    cmbOrdenTipo->setCurrentIndex(r.ordenTipo);
    lstOrdenCampos->clear();
    if (r.ordenTipo != 0) {
        // An unset list with an order kind other than 0 shows an empty list.
        if (r.ordenCampos)
            lstOrdenCampos->addItems(*r.ordenCampos);
        habilitaOrden(true);
    } else {
        habilitaOrden(false);
    }
    cargaArbolOrden();

    // Both buttons are set because they are not in one exclusive group.
    opcVacio[0]->setChecked(r.vacio);
    opcVacio[1]->setChecked(!r.vacio);
}

void frmPareto::ponValoresPareto(int pDim)
{
    if (pDim == -1)
        return;
    ParetoRecord &r = record(pDim);
    // A list without a selection (a stored value the list has no entry for) keeps the value.
    const auto indexOr = [](const QComboBox *combo, int previous) {
        return combo->currentIndex() >= 0 ? combo->currentIndex() : previous;
    };
    // Texts that are not whole numbers keep the previous value: only OK validates them.
    const auto longOr = [](const QString &text, int previous) {
        return runtime::fittingLong(text).value_or(previous);
    };
    // A dimension with lugar 0 always stores jerarquia 7, whatever its one-item type list shows.
    r.jerarquia = r.lugar != 0 ? indexOr(cmbElementosTipo, r.jerarquia) : 7;
    r.jerarquiaSalto = longOr(txtElementosNivel->text(), r.jerarquiaSalto);
    r.padreTexto = rows(lstElementosCampos[0]);
    r.padreLlave = rows(lstElementosCampos[1]);
    // The first two lists get their last row selected, while the depth is read from the first row
    // of the third list.
    for (int k = 0; k < 2; ++k) {
        if (lstElementosCampos[k]->count() > 0)
            lstElementosCampos[k]->setCurrentRow(lstElementosCampos[k]->count() - 1);
    }
    r.profundidad = 0;
    if (lstElementosCampos[2]->count() > 0) {
        lstElementosCampos[2]->setCurrentRow(0);
        // A depth text that is not a whole number stores 0. Example: rows '2' and '3' in the third
        // list store profundidad 2.
        r.profundidad = longOr(lstElementosCampos[2]->item(0)->text(), 0);
    }
    r.opcionTipo = indexOr(cmbOpcionTipo, r.opcionTipo);
    if (r.opcionTipo != 0) {
        r.opcionValor = longOr(txtOpcionValor->text(), r.opcionValor);
        r.opcionTipoReg = indexOr(cmbOpcionTipoReg, r.opcionTipoReg);
        // Without a selected node the previous field is kept.
        if (const TreeNode *node = trvOpcionCampo->selectedNode())
            r.opcionCampo = node->key();
    }
    r.ordenTipo = indexOr(cmbOrdenTipo, r.ordenTipo);
    // With order kind 0 the stored order list is left as it was.
    if (r.ordenTipo != 0)
        r.ordenCampos = rows(lstOrdenCampos);
    r.vacio = opcVacio[0]->isChecked();
}

// --- handlers ---

void frmPareto::cmbDimension_Click()
{
    // The record being left is checked as OK checks it, so that no half-set element list or
    // ranking is stored: a failure keeps the dialog on that dimension.
    if (vDim != -1 && cmbDimension->currentIndex() != vDim && !validaDimension()) {
        // The list goes back to vDim with its signals blocked, so this handler does not run again
        // for the restore.
        const QSignalBlocker quiet(cmbDimension);
        cmbDimension->setCurrentIndex(vDim);
        return;
    }
    // The order matters: the old record is saved under the old vDim before vDim moves on. Example:
    // going from 2 to 5 saves record 2, then loads record 5.
    ponValoresPareto(vDim);
    vDim = cmbDimension->currentIndex();
    traeValoresPareto(cmbDimension->currentIndex());
}

void frmPareto::cmbElementosTipo_Click()
{
    // Also runs during cargaElementosTipo's selection, while tipoAnterior still holds the type of
    // the dimension shown before; the loader then clears the lists, rebuilds the tree and sets
    // tipoAnterior itself.
    const ParetoRecord &r = record(vDim);
    if (r.lugar == 0) {
        habilitaNivel(false);
        return;
    }
    const int t = cmbElementosTipo->currentIndex();
    // tipoAnterior is the type the tree was last built for. Only a move to or from type 6, which
    // shows levels instead of members, rebuilds the tree and empties the element lists.
    if (t == tipoAnterior)
        return;
    if (tipoAnterior == 6) {
        clearElementLists();
        cargaArbolElementos(vDim);
    } else if (t == 6) {
        clearElementLists();
        cargaArbolNiveles(vDim);
    }
    // The level box is open only for type 0.
    habilitaNivel(t == 0);
    tipoAnterior = t;
}

void frmPareto::cmbOpcionTipo_Click()
{
    // Kinds 1 and up open the ranking controls; kind 0 closes them.
    habilitaOpcion(cmbOpcionTipo->currentIndex() >= 1);
}

void frmPareto::cmbOrdenTipo_Click()
{
    habilitaOrden(cmbOrdenTipo->currentIndex() >= 1);
}

void frmPareto::opcVacio_Click(int Index)
{
    // Index 1 selects No and any other index selects Yes; both buttons are set because they share
    // no exclusive group.
    opcVacio[Index == 1 ? 0 : 1]->setChecked(false);
    opcVacio[Index == 1 ? 1 : 0]->setChecked(true);
}

bool frmPareto::validaDimension()
{
    // Elements are checked before options; the first failure opens its tab, and the check has
    // already shown its message.
    if (!validaElementos()) {
        TabOne1->setCurrentTab(0);
        return false;
    }
    if (!validaOpciones()) {
        TabOne1->setCurrentTab(1);
        return false;
    }
    return true;
}

int frmPareto::rankingIncompleto()
{
    // True when any dimension of the cube has a member whose unique name is exactly key; the
    // search runs inside pelmora::valueOr with false as its other argument.
    const auto namesMember = [this](const QString &key) {
        return pelmora::valueOr(
            [&] {
                const int dimensions = cube().dimensions().count();
                for (int d = 0; d < dimensions; ++d) {
                    if (!findMemberExact(d, key).isNull())
                        return true;
                }
                return false;
            },
            false);
    };
    // Returns the first record other than the shown one that has lugar not 0 and a ranking kind
    // set, but whose ranking is not usable or whose field names no member; -1 when every such
    // record passes. The shown record is left to validaDimension.
    for (int j = 0; j < int(vPareto.size()); ++j) {
        const ParetoRecord &r = vPareto[std::size_t(j)];
        if (j == vDim || r.lugar == 0 || r.opcionTipo == 0)
            continue;
        if (!pelmora::rankingUsable(r.opcionTipo, r.opcionValor, r.opcionCampo)
            || !namesMember(r.opcionCampo))
            return j;
    }
    return -1;
}

void frmPareto::cmdPareto_Click()
{
    // The shown dimension must pass before the other records are looked at.
    if (!validaDimension())
        return;
    // A stored record with a ranking that lacks its value or field (from a view file, say)
    // would break every query: the dialog shows that dimension and its check's message.
    if (const int j = rankingIncompleto(); j >= 0) {
        // Selecting j runs cmbDimension_Click, which saves the shown record (it has just passed
        // its check) and loads record j. When the switch took place, vDim is j and the check runs
        // again to show that record's message and tab.
        cmbDimension->setCurrentIndex(j);
        if (vDim == j)
            validaDimension();
        return;
    }
    // Stores the shown dimension's controls before accepting; vOK is true only on this path and
    // false on Cancel.
    ponValoresPareto(cmbDimension->currentIndex());
    vOK = true;
    accept();
}

void frmPareto::cmdCancelar_Click()
{
    vOK = false;
    reject();
}

void frmPareto::habilitaNivel(bool flag)
{
    lblElementosNivel->setEnabled(flag);
    txtElementosNivel->setEnabled(flag);
}

void frmPareto::habilitaOpcion(bool flag)
{
    // Only the ranking's value, direction and field controls change; the kind list stays open so
    // that a kind can still be picked.
    for (QWidget *w :
         std::initializer_list<QWidget *>{cmbOpcionTipoReg, lblOpcionCampo, lblOpcionTipoReg,
                                          lblOpcionValor, txtOpcionValor, trvOpcionCampo})
        w->setEnabled(flag);
}

void frmPareto::habilitaOrden(bool flag)
{
    // Everything on the Order page except the kind list opens or closes together.
    for (QWidget *w : std::initializer_list<QWidget *>{
             cmdOrdenAbajo, cmdOrdenArriba, cmdOrdenPasa, cmdOrdenPrimero, cmdOrdenRegresa,
             cmdOrdenUltimo, lblOrdenCampos, lstOrdenCampos, trvOrdenCampos})
        w->setEnabled(flag);
}

void frmPareto::habilitaTabs(bool flag)
{
    // Tabs 1 to 3 (Options, Order, Empty) open or close together, and the Elements tab stays open.
    for (int tab = 1; tab <= 3; ++tab)
        TabOne1->setTabEnabled(tab, flag);
}

int frmPareto::findDimension(const QString &name)
{
    // Matches the name against the stored records, not the cube: k runs up to the smaller of the
    // cube's dimension count and vPareto's size, and the first match wins; -1 when there is none.
    const int n = cube().dimensions().count();
    for (int k = 0; k < n && k < int(vPareto.size()); ++k) {
        if (vPareto[std::size_t(k)].nombre == name)
            return k;
    }
    return -1;
}

// --- validation ---

QString frmPareto::textoValidacion(int code) const
{
    // Languages other than 0 and 1 get a code in place of a text. Example: language 2 with code 5
    // gives 'M: 5'.
    const QStringList *texts = vLanguageId == 0   ? &m_textosIngles
                               : vLanguageId == 1 ? &m_textosEspanol
                                                  : nullptr;
    if (!texts)
        return QStringLiteral("M: ") + QString::number(code);
    // A code outside the loaded list raises subscript out of range.
    if (code < 0 || code >= texts->size())
        outOfRange();
    return texts->at(code);
}

bool frmPareto::validaElementos()
{
    const ParetoRecord &r = record(vDim);
    // A dimension with lugar 0 needs no element check.
    if (r.lugar == 0)
        return true;
    int code = -1;
    const QString s = txtElementosNivel->text();
    // Checks run in order and the first failure wins: an empty element list, then a level text
    // that is empty, not numeric or below 1, then a level past a Long. Example: '0.5' fails as
    // below 1, and '3' passes.
    if (lstElementosCampos[0]->count() == 0)
        code = pelmora::pareto::EmptyFieldList;
    else if (s.isEmpty() || !runtime::isNumeric(s) || runtime::toDouble(s) < 1)
        code = pelmora::pareto::LevelNotAboveOne;
    else if (!runtime::fittingLong(runtime::toDouble(s)))
        code = pelmora::pareto::LevelOutOfRange;
    if (code < 0)
        return true;
    platform::forms::msgBox(textoValidacion(code), platform::forms::OkOnly);
    return false;
}

bool frmPareto::validaOpciones()
{
    const int kind = cmbOpcionTipo->currentIndex();
    // A header dimension's Options tab is closed: its ranking is not used.
    if (kind == 0 || record(vDim).lugar == 0)
        return true;
    const QString s = txtOpcionValor->text();
    const bool numeric = !s.isEmpty() && runtime::isNumeric(s);
    const double value = numeric ? runtime::toDouble(s) : 0;
    // A value that rounds to 0 would be stored as a ranking of 0 elements.
    const bool roundsToZero = numeric && runtime::fittingLong(value).value_or(1) == 0;
    const TreeNode *node = trvOpcionCampo->selectedNode();
    int code = -1;
    // Example: '0.4' is numeric and above 0 but rounds to 0, so it fails as not above zero; kind 3
    // with '150' fails as a percentage; kind 1 with '10' then needs a selected node that is
    // neither the cube, a dimension nor a placeholder.
    if (!numeric || value <= 0 || roundsToZero)
        code = pelmora::pareto::ValueNotAboveZero;
    else if (kind == 3 && value > 100)
        code = pelmora::pareto::PercentageOutOfRange;
    else if (!runtime::fittingLong(value)) // past a Long: the record could not store it
        code = pelmora::pareto::ValueOutOfRange;
    else if (!node)
        code = pelmora::pareto::NoOrderField;
    else if (node->tag() == cuboTag || node->tag() == dimensionTag || node->isPlaceholder())
        code = pelmora::pareto::NoDimensionField;
    if (code < 0)
        return true;
    platform::forms::msgBox(textoValidacion(code), platform::forms::OkOnly);
    return false;
}

// --- list moves ---

void frmPareto::clearElementLists()
{
    // All three lists are cleared together so that their rows stay parallel.
    for (QListWidget *list : lstElementosCampos)
        list->clear();
}

void frmPareto::cmdElementosPasa_Click()
{
    const TreeNode *n = trvElementosCampos->selectedNode();
    // Nothing selected, or a placeholder selected: nothing is passed.
    if (!n || n->isPlaceholder())
        return;
    QString text = n->text();
    QString key = n->key();
    QString tag = n->tag();
    if (record(vDim).lugar != 0) {
        // With lugar not 0 a dimension node cannot be passed. Type 1 adds to the lists; any other
        // type replaces them with this one node.
        if (n->tag() == dimensionTag)
            return;
        if (cmbElementosTipo->currentIndex() != 1)
            clearElementLists();
    } else {
        if (n->tag() == dimensionTag) {
            // With lugar 0 only one element is kept: a dimension node passes its first member with
            // tag '0', and a member node passes itself. Either way the lists end with one row.
            const TreeNode *first = n->firstChild();
            if (!first || first->isPlaceholder())
                return; // a dimension without members has nothing to pass
            text = first->text();
            key = first->key();
            tag = QStringLiteral("0");
        }
        clearElementLists();
    }
    lstElementosCampos[0]->addItem(text);
    lstElementosCampos[1]->addItem(key);
    // The third list gets the tag: for a member node, the level depth addMember stored, or '0' for
    // a dimension's first member.
    lstElementosCampos[2]->addItem(tag);
}

void frmPareto::cmdElementosRegresa_Click()
{
    const int s = lstElementosCampos[0]->currentRow();
    // The row selected in the captions list is removed from each list long enough to hold it,
    // since the third list may be shorter; with lugar 0 nothing is removed.
    if (s < 0 || record(vDim).lugar == 0)
        return;
    for (QListWidget *list : lstElementosCampos) {
        if (s < list->count())
            delete list->takeItem(s);
    }
}

void frmPareto::moveElementRow(Move move)
{
    const int p = lstElementosCampos[0]->currentRow();
    if (p < 0)
        return;
    // Selecting the same row in the unique-name list keeps both lists on one row before they move
    // in step.
    lstElementosCampos[1]->setCurrentRow(p);
    // Only the captions and unique names move: the depth row stays first.
    moveRow(lstElementosCampos[0], p, move);
    moveRow(lstElementosCampos[1], p, move);
}

void frmPareto::cmdElementosPrimero_Click()
{
    moveElementRow(Move::First);
}
void frmPareto::cmdElementosArriba_Click()
{
    moveElementRow(Move::Up);
}
void frmPareto::cmdElementosAbajo_Click()
{
    moveElementRow(Move::Down);
}
void frmPareto::cmdElementosUltimo_Click()
{
    moveElementRow(Move::Last);
}

void frmPareto::cmdOrdenPasa_Click()
{
    const TreeNode *n = trvOrdenCampos->selectedNode();
    if (!n || n->isPlaceholder())
        return;
    // Only member nodes can be order fields; the cube and dimension nodes show the NoCubeElement
    // message.
    if (n->tag() == cuboTag || n->tag() == dimensionTag) {
        platform::forms::msgBox(textoValidacion(pelmora::pareto::NoCubeElement),
                                platform::forms::OkOnly);
        return;
    }
    // The member's unique name is listed, and the same name can be added more than once.
    lstOrdenCampos->addItem(n->key());
}

void frmPareto::cmdOrdenRegresa_Click()
{
    // Any selected row goes, the first one included.
    const int s = lstOrdenCampos->currentRow();
    if (s >= 0)
        delete lstOrdenCampos->takeItem(s);
}

void frmPareto::cmdOrdenPrimero_Click()
{
    // moveRow returns at once when no row is selected, since currentRow is then -1.
    moveRow(lstOrdenCampos, lstOrdenCampos->currentRow(), Move::First);
}

void frmPareto::cmdOrdenArriba_Click()
{
    moveRow(lstOrdenCampos, lstOrdenCampos->currentRow(), Move::Up);
}

void frmPareto::cmdOrdenAbajo_Click()
{
    moveRow(lstOrdenCampos, lstOrdenCampos->currentRow(), Move::Down);
}

void frmPareto::cmdOrdenUltimo_Click()
{
    moveRow(lstOrdenCampos, lstOrdenCampos->currentRow(), Move::Last);
}
