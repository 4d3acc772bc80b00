/*
 * Fills the control's Spanish and English text tables and looks up one text by language and
 * number. fillMessageTables must run before messageText gives any text, because a table's entries
 * start empty. Both tables share the same numbering, so index i holds the same message in each
 * language. Entries 10 to 14 are never given text.
 */
#include "Control/core/Messages.h"

#include "Control/core/ControlState.h"
#include "platform/runtime/Error.h"

namespace pelmora {

void fillMessageTables(MessageTables &tables)
{
    auto &es = tables.msgSpanish;
    // Every entry is blanked first, so entries 10 to 14, which get no text below, read as empty.
    es.fill(QString());
    es[0] = QStringLiteral("Error en parametros: No se puede abrir el cubo deseado.");
    es[1] = QStringLiteral("Elija el nombre del archivo que contendra la vista");
    // The text is pairs of description and file pattern, separated by "|".
    es[2] = QStringLiteral("Vista Pelmora (*.vcg)|*.vcg");
    es[3] = QStringLiteral("Error al escribir la vista en archivo: ");
    es[4] = QStringLiteral(". Probablemente ya existe.");
    es[5] = QStringLiteral("Funcion no implementada.");
    es[6] = QStringLiteral("Error en conexión: ");
    es[7] = QStringLiteral("Imposible abrir la vista: ");
    es[8] = QStringLiteral("Error al ejecutar instrucción: ");
    es[9] = QStringLiteral("Solo se soportan dos dimensiones.");
    es[15] = QStringLiteral("Título nuevo:");
    es[16] = QStringLiteral("Cambiar el título de la vista");
    es[17] = QStringLiteral("Desea guardar este formato como predeterminado?");
    es[18] = QStringLiteral("Exportar vista");
    es[19] = QStringLiteral("HTML (*.htm)|*.htm|RTF (*.rtf)|*.rtf|RTF extendido (*.rtf)|*.rtf");
    es[20] =
        QStringLiteral("La gráfica no cabe bien en la página, desea crearla en una página nueva?");
    es[21] = QStringLiteral("No se pudieron guardar todos los valores predeterminados en el "
                            "registro: ");
    es[22] = QStringLiteral("El archivo del registro estaba dañado y se guardó aparte; los valores "
                            "predeterminados que tenía se perdieron. Archivo dañado: ");

    // Same numbering as the Spanish table: each index holds the same message in English.
    auto &en = tables.msgEnglish;
    en.fill(QString());
    en[0] = QStringLiteral("Parameter error: Can't open chosen cube.");
    en[1] = QStringLiteral("Choose a view file Name");
    en[2] = QStringLiteral("Pelmora view (*.vcg)|*.vcg");
    en[3] = QStringLiteral("Error while writing view in file: ");
    en[4] = QStringLiteral(". Probably it already exists.");
    en[5] = QStringLiteral("Function not implemented.");
    en[6] = QStringLiteral("Connection error: ");
    en[7] = QStringLiteral("Impossible to open view: ");
    en[8] = QStringLiteral("Error while executing: ");
    en[9] = QStringLiteral("Only two dimensiones are supported.");
    en[15] = QStringLiteral("New title:");
    en[16] = QStringLiteral("Change view´s title");
    en[17] = QStringLiteral("Would you like to keep this format as default?");
    en[18] = QStringLiteral("View export");
    en[19] = QStringLiteral("HTML (*.htm)|*.htm|RTF (*.rtf)|*.rtf|Extended RTF (*.rtf)|*.rtf");
    en[20] = QStringLiteral("There isn't enough space for the chart in the page, would you "
                            "like to print it in a new page?");
    en[21] = QStringLiteral("Couldn't save all the defaults in the registry: ");
    en[22] = QStringLiteral("The registry file was damaged and was kept aside; the defaults it "
                            "held are lost. Damaged file: ");
}

QString messageText(const MessageTables &tables, int languageId, int i)
{
    const std::array<QString, messageCount> *table = nullptr;
    // Only the English and Spanish ids have a table. Any other id answers "M: " and the number
    // before i is checked, so an id of 5 with i = -1 gives "M: -1" rather than an error.
    if (languageId == English)
        table = &tables.msgEnglish;
    else if (languageId == Spanish)
        table = &tables.msgSpanish;
    else
        return QStringLiteral("M: ") + QString::number(i);
    // This check comes after the language choice, so an unknown language never throws. An i from
    // 10 to 14 passes the check and returns an empty text.
    if (i < 0 || i >= messageCount)
        throw platform::Error(QStringLiteral("Subscript out of range"));
    // The conversion to size_t happens only after i is known to lie between 0 and 22.
    return (*table)[size_t(i)];
}

} // namespace pelmora
