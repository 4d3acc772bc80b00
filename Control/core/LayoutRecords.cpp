/*
 * Keeps the fixed array of per-dimension records behind index-checked accessors, and every
 * procedure here reaches a record through orderDimAt, so one bounds check covers them all.
 * newOrderDim gives a freshly opened cube its default placement, setOrderDim stores values
 * supplied field by field, and the searches and the count scan only the NumDims records in use.
 */
#include "Control/core/LayoutRecords.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/TextBounds.h"

namespace pelmora {

namespace {

void checkIndex(int i)
{
    // The check is against the capacity, not NumDims, so a record at NumDims or above but below
    // 129 is still reachable.
    if (i < 0 || i >= orderDimCapacity)
        throw platform::Error(QStringLiteral("Subscript out of range"));
}

} // namespace

OrderDim &orderDimAt(LayoutState &layout, int i)
{
    checkIndex(i);
    return layout.orderDim[size_t(i)];
}

const OrderDim &orderDimAt(const LayoutState &layout, int i)
{
    checkIndex(i);
    return layout.orderDim[size_t(i)];
}

void newOrderDim(LayoutState &layout, int i, const QString &uniqueName, const QString &caption,
                 const QString &dimName, int dimType)
{
    OrderDim &record = orderDimAt(layout, i);
    record.vacio = true;
    record.padreLlave = QStringList{uniqueName};
    record.padreTexto = QStringList{platform::runtime::boundedCaption(caption)};
    record.nombre = dimName;
    record.tipo = dimType;
    record.opcionTipo = 0;
    record.ordenTipo = 0;
    record.jerarquiaSalto = 1;
    record.profundidad = 0;
    // Slicer positions run from 0 in index order: record 2 is at 0, record 4 at 2.
    if (i == 0) {
        record.lugar = Columns;
        record.orden = 0;
        record.jerarquia = 0;
    } else if (i == 1) {
        record.lugar = Rows;
        record.orden = 0;
        record.jerarquia = 0;
    } else {
        record.lugar = Slicer;
        record.orden = i - 2;
        record.jerarquia = 7;
    }
}

bool rankingUsable(int opcionTipo, int opcionValor, const QString &opcionCampo)
{
    // For example kind 3 with value 100 and a field is usable while 101 is not; kind 1 or 2 has no
    // upper bound, so a count of 500 passes.
    return opcionTipo >= 1 && opcionTipo <= 3 && opcionValor > 0
           && (opcionTipo != 3 || opcionValor <= 100) && !opcionCampo.isEmpty();
}

void setOrderDim(LayoutState &layout, int i, int jerarquia, int jerarquiaSalto, int lugar,
                 const QString &nombre, const QString &opcionCampo, int opcionTipo,
                 int opcionTipoReg, int opcionValor, int orden, int ordenTipo, int profundidad,
                 int tipo, bool vacio)
{
    OrderDim &record = orderDimAt(layout, i);
    record.jerarquia = jerarquia;
    record.jerarquiaSalto = jerarquiaSalto;
    record.lugar = lugar;
    record.nombre = nombre;
    record.opcionCampo = opcionCampo;
    record.opcionTipo = opcionTipo;
    record.opcionTipoReg = opcionTipoReg;
    record.opcionValor = opcionValor;
    record.orden = orden;
    record.ordenTipo = ordenTipo;
    record.profundidad = profundidad;
    record.tipo = tipo;
    record.vacio = vacio;
}

void clearOrdenCampos(LayoutState &layout, int i)
{
    // Only the order fields are cleared; ordenTipo stays as it was.
    orderDimAt(layout, i).ordenCampos.clear();
}

void clearPadreLlave(LayoutState &layout, int i)
{
    orderDimAt(layout, i).padreLlave.clear();
}

void clearPadreTexto(LayoutState &layout, int i)
{
    orderDimAt(layout, i).padreTexto.clear();
}

// Records beyond the capacity raise the index error, as every loop over NumDims does.
int findOrderDim(const LayoutState &layout, int axis, int position)
{
    for (int i = 0; i < layout.NumDims; ++i) {
        const OrderDim &record = orderDimAt(layout, i);
        if (record.lugar == axis && record.orden == position)
            return i;
    }
    return 0;
}

int countOrderDims(const LayoutState &layout, int axis)
{
    int count = 0;
    for (int i = 0; i < layout.NumDims; ++i) {
        if (orderDimAt(layout, i).lugar == axis)
            ++count;
    }
    return count;
}

int findOrderDimByName(const LayoutState &layout, const QString &name)
{
    for (int i = 0; i < layout.NumDims; ++i) {
        if (orderDimAt(layout, i).nombre == name)
            return i;
    }
    return 0;
}

} // namespace pelmora
