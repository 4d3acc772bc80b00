/*
 * Supplies the fixed option lists and validation messages of the Pareto options in English or
 * Spanish, picked by language id. Each list has the same number of entries in the same order in
 * both languages, so an entry's index means the same whichever language is shown.
 */
#include "Control/dimension-options/ParetoTexts.h"

namespace pelmora::pareto {

namespace {

// Id 0 picks English, and any other id, not only 1, picks Spanish.
QStringList byLanguage(int language, QStringList english, QStringList spanish)
{
    return language == 0 ? english : spanish;
}

} // namespace

QStringList elementTypes(int language)
{
    return byLanguage(language,
                      {"N level hierarchy", "Field's list", "Final nodes", "Complete hierarchy",
                       "Only me", "Only my sons", "Level's nodes"},
                      {"Jerarquia N niveles", "Lista de campos", "Nodos finales",
                       "Jerarquia completa", "Solo yo", "Solo mis hijos", "Nodos de un nivel"});
}

// Uses the same rule as byLanguage for a single text: 0 gives English, anything else gives
// Spanish.
QString headingFieldType(int language)
{
    return language == 0 ? QStringLiteral("Heading field") : QStringLiteral("Campo del encabezado");
}

// Four kinds: all elements, then limits by count, by sum of values and by percentage, the last of
// which validationTexts bounds to 1 to 100.
QStringList rankingKinds(int language)
{
    return byLanguage(
        language, {"All elements", "Number of elements", "Sum of values", "Percentage of values"},
        {"Todos los elementos", "Número de elementos", "Suma de valores", "Porcentaje de valores"});
}

QStringList rankingDirections(int language)
{
    return byLanguage(language, {"Greater values", "Lesser values"},
                      {"Valores superiores", "Valores inferiores"});
}

QStringList orderKinds(int language)
{
    return byLanguage(language,
                      {"Hierarchy", "Ascending by hierarchy", "Descending by hierarchy",
                       "Ascending by value", "Descending by value"},
                      {"Jerarquía", "Ascendente por jerarquía", "Descendente por jerarquía",
                       "Ascendente por valores", "Descendente por valores"});
}

// Nine messages, in the same order in both languages. The upper bound 2147483647 in the last two
// is the largest 32-bit signed int.
QStringList validationTexts(int language)
{
    return byLanguage(
        language,
        {"A cube element must be chosen", "The option's value must be greater than zero",
         "The percentage's value must be between 1 and 100", "An order field must be chosen",
         "A dimension's filed must be chosen", "Can't be empty the list of fields to show",
         "The hierarchy level must be a value grater than one",
         "The option's value must be between 1 and 2147483647",
         "The hierarchy level must be between 1 and 2147483647"},
        {"Debe escoger un elemento del cubo", "El valor de la opción debe ser mayor a cero",
         "El valor del porcentaje debe estar entre 1 y 100", "Debe escoger un campo de orden",
         "Debe escoger un campo de alguna dimension",
         "No puede estar vacia la lista de campos a mostrar",
         "El nivel de jerarquias debe ser un valor mayor a 1",
         "El valor de la opción debe estar entre 1 y 2147483647",
         "El nivel de jerarquias debe estar entre 1 y 2147483647"});
}

} // namespace pelmora::pareto
