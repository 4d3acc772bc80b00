#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Geometry of the window arrangements the MDI area does not offer itself.
namespace pelmoraapp {

// `count` windows one above the other, each the area's full width; the area's height is
// shared out, the first windows taking the pixels left over.
QList<QRect> tileHorizontal(const QRect &area, int count);

// `count` windows side by side, each the area's full height.
QList<QRect> tileVertical(const QRect &area, int count);

// Minimised windows of these sizes in rows along the bottom of the area, left to right, a new
// row above the last one when a row is full.
QList<QRect> arrangeIcons(const QRect &area, const QList<QSize> &sizes);

// The area left for tiling above the rows of icons that arrangeIcons gives those sizes.
QRect areaAboveIcons(const QRect &area, const QList<QSize> &sizes);

// Where the window numbered `index` (from 0) of this size opens, cascaded as a multiple-
// document frame places new windows: `step` pixels right of and below the one before, from
// the area's top-left, and from the top-left again where a window would cross the area's
// right or bottom edge. A window larger than the area opens at its top-left.
QPoint cascadePlace(const QRect &area, const QSize &size, int index, int step);

// The windows of these sizes cascaded in list order: each `step` pixels right of and below the
// one before, from the area's top-left, each cut to the area's right and bottom edges but never
// below `least`; back at the top-left when a window would have less room than `least`. Stacked
// in list order (the last in front), every title bar `step` high stays in sight.
QList<QRect> cascade(const QRect &area, const QList<QSize> &sizes, int step, const QSize &least);

} // namespace pelmoraapp
