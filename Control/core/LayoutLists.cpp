/*
 * Converts between the layout records and the dialog's three name lists, and enforces the header's
 * one-member rule. axisListsOf reads the lists out, and applyAxisLists writes them back, calling
 * holdOneMember on records that move to the header; headerOnOneMember applies that rule to every
 * record already on it.
 */
#include "Control/core/LayoutLists.h"

#include <algorithm>
#include <vector>

namespace pelmora {

AxisLists axisListsOf(const LayoutState &layout, const QStringList &names)
{
    AxisLists lists;
    // The loop relies on Slicer, Columns and Rows being 0, 1 and 2, the indexes of AxisLists.
    for (int lugar = Slicer; lugar <= Rows; ++lugar) {
        std::vector<int> records;
        // Records past the end of names are left out of every list.
        for (int i = 0; i < layout.NumDims && i < names.size(); ++i) {
            if (orderDimAt(layout, i).lugar == lugar)
                records.push_back(i);
        }
        std::stable_sort(records.begin(), records.end(), [&layout](int a, int b) {
            return orderDimAt(layout, a).orden < orderDimAt(layout, b).orden;
        });
        for (int i : records)
            lists[size_t(lugar)].append(names[i]);
    }
    return lists;
}

void holdOneMember(LayoutState &layout, int i, const DimensionLookup &cube)
{
    OrderDim &d = orderDimAt(layout, i);
    const bool levels =
        d.jerarquia == 6 || d.padreLlave.isEmpty() || cube.isLevel(i, d.padreLlave.first());
    if (!levels && d.padreLlave.size() == 1)
        return;
    const auto [name, caption] =
        levels ? cube.topMember(i) : std::pair(d.padreLlave.first(), d.padreTexto.value(0));
    d.padreLlave = QStringList{name};
    d.padreTexto = QStringList{caption};
    d.jerarquia = 7;
}

void headerOnOneMember(LayoutState &layout, const DimensionLookup &cube)
{
    for (int i = 0; i < layout.NumDims; ++i) {
        if (orderDimAt(layout, i).lugar == Slicer)
            holdOneMember(layout, i, cube);
    }
}

void applyAxisLists(LayoutState &layout, const AxisLists &lists, const DimensionLookup &cube)
{
    for (int lugar = Slicer; lugar <= Rows; ++lugar) {
        const QStringList &list = lists[size_t(lugar)];
        for (int k = 0; k < list.size(); ++k) {
            for (int i = 0; i < layout.NumDims; ++i) {
                OrderDim &d = orderDimAt(layout, i);
                if (d.nombre != list[k])
                    continue;
                if (d.lugar != lugar && lugar == Slicer) {
                    holdOneMember(layout, i, cube);
                    // Set again here because holdOneMember leaves a record already holding one
                    // non-level member untouched.
                    d.jerarquia = 7;
                } else if (d.lugar == Slicer && lugar != Slicer)
                    d.jerarquia = 0;
                d.lugar = lugar;
                d.orden = k;
                // Only the first record of a name is moved; later records of the same name keep
                // their place.
                break;
            }
        }
    }
}

} // namespace pelmora
