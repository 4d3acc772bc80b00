#pragma once

#include "Control/core/LayoutRecords.h"

#include <QStringList>

#include <array>
#include <functional>
#include <utility>

// The layout dialog's three lists of dimension names (the header, the columns, the rows) made
// from the layout records, and written back into them.
namespace pelmora {

// Indexed by place: Slicer, Columns, Rows.
using AxisLists = std::array<QStringList, 3>;

// Each record's name (`names[i]` for record i) in the list of its place, in the order of the
// records' positions there (records that share a position in record order).
AxisLists axisListsOf(const LayoutState &layout, const QStringList &names);

// What the header's rule reads of the open cube about record i's dimension (the cube's
// dimension i).
struct DimensionLookup
{
    // The unique name and the caption of the dimension's top member.
    std::function<std::pair<QString, QString>(int i)> topMember;
    // Whether `key` is the unique name of one of the dimension's levels rather than a member.
    std::function<bool(int i, const QString &key)> isLevel;
};

// Record i made to hold one member, as the header's WHERE clause takes it: its start member, or
// the top member when it has none or its start is a level (a "Level's nodes" record, or one of
// any element type that a view file or an older layout dialog left holding a level); a record
// that lists several members keeps the first. A record changed so gets element type 7; one
// holding one member already is left as it is.
void holdOneMember(LayoutState &layout, int i, const DimensionLookup &cube);

// holdOneMember for every record on the header.
void headerOnOneMember(LayoutState &layout, const DimensionLookup &cube);

// For item k of each list, the first record of that name takes the list's place and position
// k. A record that changes place to the header holds one member (holdOneMember) and gets
// element type 7; one that leaves the header gets 0 (its start member alone); any other record
// keeps its element type, so confirming the lists unchanged changes nothing. Items that name no
// record are skipped.
void applyAxisLists(LayoutState &layout, const AxisLists &lists, const DimensionLookup &cube);

} // namespace pelmora
