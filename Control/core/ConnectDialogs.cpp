/*
 * Four modal dialogs lead the user to something to open. frmOpen picks the kind of source: a
 * remote cube, a cube file, a view file or a web address. frmConexion asks for a server name,
 * frmDb lists the catalogs of a connection, and frmCubo lists the cubes of a catalog. Each dialog
 * starts with Spanish captions, which its Form_Load switches to English when the language id is
 * zero, then centres the form before it is shown modally. The choice is left in a member
 * (vArchivo, vVista, vWWWDir, vConnInteractiva, vConexion, vDb or vCubo) for the caller to read
 * once the modal call returns.
 */
#include "Control/core/ConnectDialogs.h"

#include "Control/core/FormParts.h"

#include "platform/forms/Modal.h"
#include "platform/forms/MsgBox.h"
#include "platform/olap/Catalog.h"
#include "platform/olap/Connection.h"
#include "platform/widgets/CommonDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    return pelmora::formButton(parent, name, text);
}

// The text is never read as markup, and the buddy is the control the label names; every label made
// here gets the same object name.
QLabel *label(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("Label1"));
    l->setTextFormat(Qt::PlainText);
    l->setBuddy(buddy);
    return l;
}

void centre(QWidget &form)
{
    pelmora::centreOnScreen(form);
}

// The elastic part of the database and cube forms: the prompt, the list that grows with the
// form, and the two buttons below it.
QWidget *listForm(QDialog &form, QLabel *&prompt, QListWidget *&list, const char *listName,
                  QPushButton *&ok, const char *okName, QPushButton *&cancel,
                  const QString &promptText)
{
    // The sizer fills the whole form, and the list gets stretch factor 1, so any extra height the
    // dialog gains goes to the list.
    auto *sizer = new QWidget(&form);
    sizer->setObjectName(QStringLiteral("ElasticOne1"));
    list = new QListWidget(sizer);
    list->setObjectName(QLatin1String(listName));
    // Only a selected item is a choice: the list makes its first item current, unselected,
    // when it gets the focus.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The label is made after the list because it needs the list as its buddy.
    prompt = label(sizer, promptText, list);
    ok = button(sizer, okName, QStringLiteral("&Aceptar"));
    // With OK as the default button, Enter goes through the same selection check as a click on OK.
    ok->setDefault(true);
    cancel = button(sizer, "cmdCancelar", QStringLiteral("&Cancelar"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(sizer);
    layout->addWidget(prompt);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);

    // The outer layout has zero margins so that the sizer fills the form; the caller keeps the
    // returned sizer in ElasticOne1.
    auto *outer = new QVBoxLayout(&form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sizer);
    return sizer;
}

} // namespace

// frmOpen

frmOpen::frmOpen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOpen"));
    setWindowTitle(QStringLiteral("Escoger conexión"));
    cmdConexion = button(this, "cmdConexion", QStringLiteral("Cubo &Remoto"));
    cmdCubo = button(this, "cmdCubo", QStringLiteral("Cubo &Local"));
    cmdVista = button(this, "cmdVista", QStringLiteral("&Vista"));
    cmdWWW = button(this, "cmdWWW", QStringLiteral("&Direccion WEB"));
    cmdCancelar = button(this, "cmdCancelar", QStringLiteral("&Cancelar"));
    // This one file dialog is reused by showOpenDialog for both the cube file and the view file.
    dlg = new platform::widgets::CommonDialog(this);
    dlg->setObjectName(QStringLiteral("dlg"));

    auto *layout = new QVBoxLayout(this);
    for (QPushButton *b : {cmdConexion, cmdCubo, cmdVista, cmdWWW, cmdCancelar})
        layout->addWidget(b);

    connect(cmdConexion, &QPushButton::clicked, this, &frmOpen::cmdConexion_Click);
    connect(cmdCubo, &QPushButton::clicked, this, &frmOpen::cmdCubo_Click);
    connect(cmdVista, &QPushButton::clicked, this, &frmOpen::cmdVista_Click);
    connect(cmdWWW, &QPushButton::clicked, this, &frmOpen::cmdWWW_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmOpen::cmdCancelar_Click);
}

// The caller must set vLanguageId first, because Form_Load reads it to choose the captions and
// also clears the earlier results before the form shows. The return value is whatever showModal
// returns.
int frmOpen::showModalForm()
{
    Form_Load();
    return platform::forms::showModal(*this);
}

void frmOpen::Form_Load()
{
    // The language arrives as text; "reads as the number 0" means any spelling of zero.
    bool isNumber = false;
    // For example, " 0 " and "0.0" both give English captions, while "1", an empty string or
    // non-numeric text keeps the Spanish ones.
    const double language = vLanguageId.trimmed().toDouble(&isNumber);
    if (isNumber && language == 0) {
        setWindowTitle(QStringLiteral("Choose conection"));
        cmdConexion->setText(QStringLiteral("&Remote cube"));
        cmdCubo->setText(QStringLiteral("&Local cube"));
        cmdVista->setText(QStringLiteral("&View"));
        cmdWWW->setText(QStringLiteral("&Web address"));
        cmdCancelar->setText(QStringLiteral("&Cancel"));
    }
    // The three file and address results are emptied, so a choice from an earlier showing is not
    // read again.
    vArchivo.clear();
    vWWWDir.clear();
    vVista.clear();
    centre(*this);
}

void frmOpen::cmdConexion_Click()
{
    // The remote choice carries no data: only the flag is set, and no server is asked for here.
    vConnInteractiva = true;
    accept();
}

void frmOpen::cmdCubo_Click()
{
    // This is an exact text comparison, unlike Form_Load: only "1" or "0" opens the file dialog. A
    // value such as "0.0" opens nothing, leaving vArchivo empty while the form is still accepted.
    if (vLanguageId == QLatin1String("1"))
        vArchivo = showOpenDialog(QStringLiteral("Elija un Cubo"),
                                  QStringLiteral("Todos los cubos (*.cub)|*.cub"));
    else if (vLanguageId == QLatin1String("0"))
        vArchivo = showOpenDialog(QStringLiteral("Choose a cube"),
                                  QStringLiteral("All cubes (*.cub)|*.cub"));
    // The form is accepted whatever showOpenDialog returned, so vArchivo may be empty.
    accept();
}

void frmOpen::cmdVista_Click()
{
    if (vLanguageId == QLatin1String("1"))
        vVista = showOpenDialog(QStringLiteral("Escoja una vista"),
                                QStringLiteral("Todas las vistas (*.vcg)|*.vcg"));
    else if (vLanguageId == QLatin1String("0"))
        vVista = showOpenDialog(QStringLiteral("Choose an Pelmora view"),
                                QStringLiteral("All views (*.vcg)|*.vcg"));
    accept();
}

void frmOpen::cmdWWW_Click()
{
    if (vLanguageId == QLatin1String("1"))
        vWWWDir = platform::forms::inputBox(QStringLiteral("Dirección WEB del cubo?"),
                                            QStringLiteral("Dirección WWW"));
    else if (vLanguageId == QLatin1String("0"))
        vWWWDir = platform::forms::inputBox(QStringLiteral("Cube WEB's address?"),
                                            QStringLiteral("WWW address"));
    accept();
}

void frmOpen::cmdCancelar_Click()
{
    reject();
}

// The file name is emptied before the dialog shows, so a name picked earlier is not returned
// again. The filter takes the form "description|pattern".
QString frmOpen::showOpenDialog(const QString &title, const QString &filter)
{
    dlg->setDialogTitle(title);
    dlg->setCancelError(false);
    dlg->setFilter(filter);
    dlg->setFileName(QString());
    dlg->showOpen();
    return dlg->fileName();
}

// frmConexion

frmConexion::frmConexion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConexion"));
    setWindowTitle(QStringLiteral("Conexión"));
    txtServer = new QLineEdit(this);
    txtServer->setObjectName(QStringLiteral("txtServer"));
    Label1 = label(this, QStringLiteral("&Servidor"), txtServer);
    cmdConexion = button(this, "cmdConexion", QStringLiteral("&Aceptar"));
    cmdConexion->setDefault(true);
    cmdCancelar = button(this, "cmdCancelar", QStringLiteral("&Cancelar"));

    auto *server = new QHBoxLayout;
    server->addWidget(Label1);
    server->addWidget(txtServer, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdConexion);
    buttons->addWidget(cmdCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(server);
    layout->addLayout(buttons);

    connect(cmdConexion, &QPushButton::clicked, this, &frmConexion::cmdConexion_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmConexion::cmdCancelar_Click);
}

// An empty server name is replaced by this machine's host name. The result of showModal is
// discarded, so the caller reads vConexion instead, which is empty after a cancel.
void frmConexion::traeConexion(int lang, const QString &vServer)
{
    vLanguageId = lang;
    txtServer->setText(vServer.isEmpty() ? computerName() : vServer);
    Form_Load();
    platform::forms::showModal(*this);
}

void frmConexion::Form_Load()
{
    if (vLanguageId == 0) {
        setWindowTitle(QStringLiteral("Connection"));
        Label1->setText(QStringLiteral("Server"));
        cmdConexion->setText(QStringLiteral("&OK"));
        cmdCancelar->setText(QStringLiteral("&Cancel"));
    }
    centre(*this);
}

void frmConexion::cmdConexion_Click()
{
    // The server name is taken as typed, neither trimmed nor checked, so it may be empty.
    vConexion = txtServer->text();
    accept();
}

void frmConexion::cmdCancelar_Click()
{
    // The name is cleared so that after a cancel the caller sees an empty server name.
    vConexion.clear();
    reject();
}

QString frmConexion::computerName()
{
    return trimAtNull(QSysInfo::machineHostName());
}

QString frmConexion::trimAtNull(const QString &text)
{
    // For example, "host\0abc" gives "host", and text with no NUL character comes back unchanged.
    const qsizetype end = text.indexOf(QChar(0));
    return end < 0 ? text : text.left(end);
}

// frmDb

frmDb::frmDb(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDb"));
    setWindowTitle(QStringLiteral("Bases de datos"));
    // listForm fills Label1, lstDb, cmdDb and cmdCancelar through its reference parameters.
    ElasticOne1 = listForm(*this, Label1, lstDb, "lstDb", cmdDb, "cmdDb", cmdCancelar,
                           QStringLiteral("&Escoja la Base de datos deseada:"));
    connect(cmdDb, &QPushButton::clicked, this, &frmDb::cmdDb_Click);
    // A double-click selects the item first, so it passes the same selection check as OK.
    connect(lstDb, &QListWidget::itemDoubleClicked, this, &frmDb::cmdDb_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmDb::cmdCancelar_Click);
}

// Every row of the catalogs schema adds its CATALOG_NAME to the list. On any exception a message
// is shown for language 0 or 1, and the method returns without showing the form; names added
// before the failure stay in the list, and vDb keeps its earlier value.
void frmDb::traeDb(int lang, const platform::olap::Connection &m_cn)
{
    vLanguageId = lang;
    lstDb->clear();
    try {
        platform::olap::Recordset catalogs =
            m_cn.openSchema(platform::olap::Connection::SchemaCatalogs);
        while (!catalogs.eof()) {
            lstDb->addItem(catalogs.fields(QStringLiteral("CATALOG_NAME")).value().toString());
            catalogs.moveNext();
        }
    } catch (...) {
        if (lang == 0)
            platform::forms::msgBox(QStringLiteral("The database connection can't be openned."));
        else if (lang == 1)
            platform::forms::msgBox(
                QStringLiteral("No se puede abrir la conexión a la base de datos."));
        return;
    }
    Form_Load();
    platform::forms::showModal(*this);
}

void frmDb::Form_Load()
{
    if (vLanguageId == 0) {
        setWindowTitle(QStringLiteral("Database"));
        Label1->setText(QStringLiteral("C&hoose a database before leaving."));
        cmdDb->setText(QStringLiteral("&OK"));
        cmdCancelar->setText(QStringLiteral("&Cancel"));
    }
    centre(*this);
}

void frmDb::cmdDb_Click()
{
    // Single selection means at most one item is returned, and the first one is the choice.
    const QList<QListWidgetItem *> chosen = lstDb->selectedItems();
    // With nothing selected, or an empty list, the user gets a message in language 0 or 1 (no
    // message in any other language) and the form stays open.
    if (chosen.isEmpty()) {
        if (vLanguageId == 0)
            platform::forms::msgBox(QStringLiteral("Choose a database before leaving."));
        else if (vLanguageId == 1)
            platform::forms::msgBox(QStringLiteral("Seleccione una base de datos antes de salir."));
        return;
    }
    // vDb is written only here, so a cancel leaves it as it was.
    vDb = chosen.first()->text();
    accept();
}

void frmDb::cmdCancelar_Click()
{
    reject();
}

// frmCubo

frmCubo::frmCubo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCubo"));
    setWindowTitle(QStringLiteral("Cubos"));
    ElasticOne1 = listForm(*this, Label1, lstCubo, "lstCubo", cmdCubo, "cmdCubo", cmdCancelar,
                           QStringLiteral("&Escoja el cubo deseado:"));
    connect(cmdCubo, &QPushButton::clicked, this, &frmCubo::cmdCubo_Click);
    connect(lstCubo, &QListWidget::itemDoubleClicked, this, &frmCubo::cmdCubo_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmCubo::cmdCancelar_Click);
}

void frmCubo::traeCubo(int lang, const platform::olap::Catalog &m_ctActiveCatalog)
{
    vLanguageId = lang;
    lstCubo->clear();
    // Cubes are listed by index from 0 to count()-1, in the order the catalog holds them.
    const platform::olap::CubeDefs cubes = m_ctActiveCatalog.cubeDefs();
    for (int i = 0; i < cubes.count(); ++i)
        lstCubo->addItem(cubes.item(i).name());
    Form_Load();
    platform::forms::showModal(*this);
}

void frmCubo::Form_Load()
{
    if (vLanguageId == 0) {
        setWindowTitle(QStringLiteral("Cubes"));
        Label1->setText(QStringLiteral("C&hoose the cube desired."));
        cmdCubo->setText(QStringLiteral("&OK"));
        cmdCancelar->setText(QStringLiteral("&Cancel"));
    }
    centre(*this);
}

void frmCubo::cmdCubo_Click()
{
    const QList<QListWidgetItem *> chosen = lstCubo->selectedItems();
    if (chosen.isEmpty()) {
        if (vLanguageId == 0)
            platform::forms::msgBox(QStringLiteral("Choose a cube before leaving."));
        else if (vLanguageId == 1)
            platform::forms::msgBox(QStringLiteral("Seleccione un cubo antes de salir."));
        return;
    }
    // vCubo is set on accept and cleared on cancel, so after the modal call it is either the
    // chosen name or empty.
    vCubo = chosen.first()->text();
    accept();
}

void frmCubo::cmdCancelar_Click()
{
    vCubo.clear();
    reject();
}
