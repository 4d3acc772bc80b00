/*
 * Works out window rectangles from plain sizes, with no widgets involved. tileHorizontal and
 * tileVertical split the area's height or width through the shared helper `shares`. arrangeIcons
 * packs sizes into rows that grow up from the bottom edge, and areaAboveIcons reruns it to find
 * the highest icon top. cascadePlace and cascade shift windows diagonally by `step` and wrap back
 * to the top-left. QRect's right() and bottom() name the last pixel inside, so the code adds 1
 * wherever it needs the first pixel past an edge.
 */
#include "PelmoraApp/Arrange.h"

#include <algorithm>

namespace pelmoraapp {

namespace {

// Splits `length` into `count` parts; the first `length % count` parts get one pixel more.
QList<QPair<int, int>> shares(int start, int length, int count)
{
    QList<QPair<int, int>> parts;
    // A count of zero or less gives an empty list, which also keeps the division below from
    // dividing by zero.
    if (count <= 0)
        return parts;
    // A negative length counts as 0, so every part then has size 0. For example, length 10 and
    // count 3 give base 3 and extra 1, so the parts are (start, 4), (start+4, 3) and (start+7, 3).
    const int base = std::max(length, 0) / count;
    const int extra = std::max(length, 0) % count;
    int at = start;
    for (int i = 0; i < count; ++i) {
        const int size = base + (i < extra ? 1 : 0);
        parts.append({at, size});
        at += size;
    }
    return parts;
}

} // namespace

QList<QRect> tileHorizontal(const QRect &area, int count)
{
    QList<QRect> result;
    for (const auto &[top, height] : shares(area.top(), area.height(), count))
        result.append(QRect(area.left(), top, area.width(), height));
    return result;
}

QList<QRect> tileVertical(const QRect &area, int count)
{
    QList<QRect> result;
    for (const auto &[left, width] : shares(area.left(), area.width(), count))
        result.append(QRect(left, area.top(), width, area.height()));
    return result;
}

QList<QRect> arrangeIcons(const QRect &area, const QList<QSize> &sizes)
{
    QList<QRect> result;
    int x = area.left();
    // rowBottom is exclusive, so an icon of height h starts at rowBottom - h and ends on the row's
    // last pixel.
    int rowBottom = area.bottom() + 1; // one past the row's last pixel
    int rowHeight = 0;
    for (const QSize &size : sizes) {
        // A full row moves the next icons up by the height of the row they leave.
        if (x > area.left() && x + size.width() > area.right() + 1) {
            rowBottom -= rowHeight;
            x = area.left();
            rowHeight = 0;
        }
        result.append(QRect(QPoint(x, rowBottom - size.height()), size));
        x += size.width();
        // The row's height is that of its tallest icon, so the next row clears all of them.
        rowHeight = std::max(rowHeight, size.height());
    }
    return result;
}

QRect areaAboveIcons(const QRect &area, const QList<QSize> &sizes)
{
    if (sizes.isEmpty())
        return area;
    // sizes is not empty here, so at least one icon lowers top below this starting value.
    int top = area.bottom() + 1;
    for (const QRect &icon : arrangeIcons(area, sizes))
        top = std::min(top, icon.top());
    QRect above = area;
    // Clamping to area.top() keeps the rectangle from turning inverted when the icons reach the
    // top; the area then stays one pixel high.
    above.setBottom(std::max(top - 1, area.top()));
    return above;
}

QPoint cascadePlace(const QRect &area, const QSize &size, int index, int step)
{
    // The first window, or a step of zero or less, always opens at the top-left, and the divisions
    // below never divide by zero.
    if (step <= 0 || index <= 0)
        return area.topLeft();
    // How many steps fit before a window would cross an edge, the first place included.
    const int across = std::max(0, area.width() - size.width()) / step;
    const int down = std::max(0, area.height() - size.height()) / step;
    // For example, an 800×600 area, a 400×300 window and step 30 give across 13, down 10 and 11
    // places, so index 11 gives k 0 and opens at the top-left again.
    const int places = std::min(across, down) + 1;
    const int k = index % places;
    return area.topLeft() + QPoint(k * step, k * step);
}

QList<QRect> cascade(const QRect &area, const QList<QSize> &sizes, int step, const QSize &least)
{
    QList<QRect> result;
    // The room is measured against `least`, not against each window's own size, so every window in
    // the cycle shares one count of places. For example, a 500×400 area with least 100×50 and step
    // 25 gives room 350 and 15 places.
    const int room = std::min(area.width() - least.width(), area.height() - least.height());
    const int places = step > 0 ? std::max(0, room) / step + 1 : 1;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const int k = int(i % places);
        const QPoint at = area.topLeft() + QPoint(k * step, k * step);
        // Each size is cut to the pixels left right of and below its corner, then raised back to
        // `least`; a window can therefore reach past the area's edge only by what `least` demands.
        const QSize fits(
            std::max(least.width(), std::min(sizes[i].width(), area.right() + 1 - at.x())),
            std::max(least.height(), std::min(sizes[i].height(), area.bottom() + 1 - at.y())));
        result.append(QRect(at, fits));
    }
    return result;
}

} // namespace pelmoraapp
