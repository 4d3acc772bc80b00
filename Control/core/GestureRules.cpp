/*
 * Works out from the layout records alone how the data grid places its fixed cells, what a clicked
 * cell stands for, and how each gesture edits the records' lugar, orden and jerarquia. gridHit
 * builds on gridAxes, so both must agree with the layout the grid was painted from, and
 * headerMember reads the cell set at the coordinates gridHit stored. The place-changing edits keep
 * each place's positions running from 0 without gaps by shifting down the records behind one that
 * leaves.
 */
#include "Control/core/GestureRules.h"

#include "platform/olap/Metadata.h"
#include "platform/runtime/Error.h"

#include <algorithm>

namespace pelmora {

// For example 2 column and 1 row dimensions give {Columns, 2, 1}; no columns and 2 rows give
// {Rows, 2, 0}; an empty layout gives {Columns, 0, 0}.
GridAxes gridAxes(const LayoutState &layout)
{
    const int c = countOrderDims(layout, Columns);
    const int r = countOrderDims(layout, Rows);
    // Rows without columns are the statement's first axis, which the grid paints across the
    // top as it would paint columns.
    if (c == 0 && r > 0)
        return GridAxes{Rows, r, 0};
    return GridAxes{Columns, c, r};
}

// Example with h1 = 2, h2 = 1: (0,0) is Corner; (2,0) is SideTitle at position 0; (0,2) is
// TopTitle at position 1; (1,2) is TopHeader at cell set position 1, member 0; (3,0) is SideHeader
// at cell set position 0 with firstPosition set; (3,1) is a value cell and stays Nothing.
GridHit gridHit(const LayoutState &layout, int row, int col)
{
    const GridAxes axes = gridAxes(layout);
    const int h1 = axes.h1;
    const int h2 = axes.h2;
    GridHit hit;
    // The regions are tested in this order; the first that holds decides.
    if (row < h1 && col < h2) {
        hit.region = GridRegion::Corner;
    } else if (row == h1 && col < h2) {
        hit.region = GridRegion::SideTitle;
        hit.place = Rows;
        hit.position = col;
    } else if (row == 0 && col < h1 + h2) {
        hit.region = GridRegion::TopTitle;
        hit.place = axes.topPlace;
        hit.position = col - h2;
    } else if (row >= 1 && row <= h1) {
        hit.region = GridRegion::TopHeader;
        hit.place = axes.topPlace;
        hit.position = row - 1;
        hit.cellsetAxis = 0;
        hit.cellsetPosition = col - h2;
        hit.member = row - 1;
        hit.firstPosition = col == h2;
    } else if (row > h1 && col < h2) {
        hit.region = GridRegion::SideHeader;
        hit.place = Rows;
        hit.position = col;
        hit.cellsetAxis = 1;
        hit.cellsetPosition = row - h1 - 1;
        hit.member = col;
        hit.firstPosition = row == h1 + 1;
    }
    return hit;
}

platform::olap::CellsetMember headerMember(const std::optional<platform::olap::Cellset> &cellset,
                                           const GridHit &hit)
{
    if (!cellset)
        throw platform::Error(QStringLiteral("The cell set is not open"));
    // The three coordinates are the ones gridHit fills for a header; for any other hit they are
    // all still 0.
    return cellset->axes()
        .item(hit.cellsetAxis)
        .positions()
        .item(hit.cellsetPosition)
        .members()
        .item(hit.member);
}

Gesture gestureFor(bool movingDim, bool ctrlDown)
{
    if (movingDim)
        return ctrlDown ? Gesture::Nest : Gesture::Move;
    return ctrlDown ? Gesture::Unnest : Gesture::Drill;
}

// Unlike findOrderDim, a miss gives nullopt and cannot be mistaken for record 0.
std::optional<int> slicerRecordAt(const LayoutState &layout, int position)
{
    for (int i = 0; i < layout.NumDims; ++i) {
        const OrderDim &record = orderDimAt(layout, i);
        if (record.lugar == Slicer && record.orden == position)
            return i;
    }
    return std::nullopt;
}

void startFrom(LayoutState &layout, int d, const QString &text, const QString &uniqueName)
{
    // Both lists are cleared before the append so they stay parallel, each holding the one member.
    clearPadreTexto(layout, d);
    clearPadreLlave(layout, d);
    OrderDim &record = orderDimAt(layout, d);
    record.padreTexto.append(text);
    record.padreLlave.append(uniqueName);
    // A level's nodes are named by a level, which a member cannot stand for: the dimension
    // becomes an N level hierarchy from the member, showing it and at least the level below.
    // The measures read their one level whatever the record holds, and keep their type.
    if (record.jerarquia == 6 && record.tipo != platform::olap::MeasuresDimension) {
        record.jerarquia = 0;
        // For example a jerarquiaSalto of 0 becomes 1, and one of 3 stays 3.
        record.jerarquiaSalto = std::max(record.jerarquiaSalto, 1);
    }
}

void pivotAxes(LayoutState &layout)
{
    // orden is left alone: the two axes swap as wholes, so their positions stay as they were.
    for (int i = 0; i < layout.NumDims; ++i) {
        OrderDim &record = orderDimAt(layout, i);
        if (record.lugar == Columns)
            record.lugar = Rows;
        else if (record.lugar == Rows)
            record.lugar = Columns;
    }
}

void exchangePlaces(LayoutState &layout, int s, int t)
{
    OrderDim &slicer = orderDimAt(layout, s);
    OrderDim &axis = orderDimAt(layout, t);
    // Saved before they are overwritten just below; both places keep their counts, so nothing else
    // shifts.
    const int place = axis.lugar;
    const int position = axis.orden;
    axis.lugar = slicer.lugar;
    axis.orden = slicer.orden;
    axis.jerarquia = slicer.jerarquia;
    slicer.lugar = place;
    slicer.orden = position;
    slicer.jerarquia = 0;
}

void nestOn(LayoutState &layout, int s, int place)
{
    // Counted before the record moves, so it is the new end: with rows at 0 and 1 the record gets
    // 2.
    const int last = countOrderDims(layout, place);
    OrderDim &record = orderDimAt(layout, s);
    const int old = record.orden;
    record.jerarquia = 0;
    record.lugar = place;
    record.orden = last;
    for (int i = 0; i < layout.NumDims; ++i) {
        OrderDim &other = orderDimAt(layout, i);
        // Record s is no longer on the slicer, so only the others shift: slicer 0, 1, 2 with s at
        // 1 leaves the one at 2 as 1.
        if (other.lugar == Slicer && other.orden > old)
            --other.orden;
    }
}

void unnest(LayoutState &layout, int d)
{
    const int last = countOrderDims(layout, Slicer);
    OrderDim &record = orderDimAt(layout, d);
    // The old place and position are kept so the loop below closes the gap on the axis the record
    // left.
    const int place = record.lugar;
    const int old = record.orden;
    record.lugar = Slicer;
    record.orden = last;
    record.jerarquia = 7;
    for (int i = 0; i < layout.NumDims; ++i) {
        OrderDim &other = orderDimAt(layout, i);
        if (other.lugar == place && other.orden > old)
            --other.orden;
    }
}

} // namespace pelmora
