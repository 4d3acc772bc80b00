/*
 * Holds helpers for a local cube. They decide whether a column of doubles can be summed exactly as
 * scaled whole numbers, and build and probe a case-insensitive hash index over member unique
 * names. They also resolve hierarchies, members and children by name, and allocate large column
 * buffers on huge-page-aligned mappings. CubeStore::findMember goes through findHierarchy to the
 * chosen hierarchy's NameIndex, which must be searched with the same uniqueNames vector it was
 * built from. Memory from allocateColumn must be released by freeColumn with the same byte count.
 */
#include "platform/olap/local/CubeStore.h"

#include "platform/olap/UniqueName.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>

#include <sys/mman.h>

namespace platform::olap::local {

namespace {

// The hash is taken of the case-folded name so that spellings differing only in case land in the
// same probe chain.
std::uint32_t foldedHash(const QString &name)
{
    return std::uint32_t(qHash(name.toCaseFolded()));
}

} // namespace

int valueDecimals(const Column<double> &values, std::int64_t &lo, std::int64_t &hi)
{
    // Returns the first decimal count from 0 to 4 at which every value round-trips bit for bit
    // through a scaled integer, with lo and hi the smallest and largest of those integers, or -1
    // if none fits. For 1.5 and 2.25 it fails at 0 and 1 and returns 2, with lo 150 and hi 225.
    for (int d = 0; d <= 4; ++d) {
        const double scale = std::pow(10.0, d);
        lo = std::numeric_limits<std::int64_t>::max();
        hi = std::numeric_limits<std::int64_t>::min();
        bool exact = true;
        for (std::size_t r = 0; r < values.size() && exact; ++r) {
            const double v = values[r];
            const double k = std::nearbyint(v * scale);
            // 9e15 is below 2^53, so k stays in the range where a double holds every integer
            // exactly.
            exact = std::fabs(k) < 9.0e15
                    && std::bit_cast<std::uint64_t>(k / scale) == std::bit_cast<std::uint64_t>(v);
            lo = std::min(lo, std::int64_t(k));
            hi = std::max(hi, std::int64_t(k));
        }
        if (exact)
            return d;
    }
    return -1;
}

// Returns 10^decimals, or 0 when no exact scaling was found, there are no rows, or sums could pass
// 2^53. With decimals 2, lo 150, hi 225 and 3 rows, 225 times 3 is far below the limit, so the
// scale is 100.
double wholeScaleOf(int decimals, std::int64_t lo, std::int64_t hi, std::size_t rows)
{
    if (decimals < 0 || rows == 0)
        return 0;
    // Every sum of the whole numbers, and every partial sum, stays below 2^53.
    const double largest = std::max(std::fabs(double(lo)), std::fabs(double(hi)));
    if (largest >= 0x1p51 || largest * double(rows) >= 0x1p53)
        return 0;
    return std::pow(10.0, decimals);
}

void findWholeScale(ValueColumn &column)
{
    column.wholeScale = 0;
    // Zero means no whole scale. Empty columns return here before valueDecimals, which would leave
    // lo and hi at their extreme starting values.
    if (!column.hasValues || column.values.empty())
        return;
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    const int decimals = valueDecimals(column.values, lo, hi);
    column.wholeScale = wholeScaleOf(decimals, lo, hi, column.values.size());
}

void NameIndex::build(const std::vector<QString> &uniqueNames)
{
    // Capacity is a power of two, at least 16 and at least twice the member count. The mask
    // therefore acts as a modulus, and at least half the slots stay empty, which ends every probe.
    std::size_t capacity = 16;
    while (capacity < uniqueNames.size() * 2)
        capacity *= 2;
    m_slots.assign(capacity, 0);
    m_hashes.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    // Every member goes in, in order, so that a probe meets earlier members first.
    for (std::size_t i = 0; i < uniqueNames.size(); ++i) {
        const std::uint32_t hash = foldedHash(uniqueNames[i]);
        std::size_t slot = hash & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        // Slots hold the member index plus one, so zero marks an empty slot.
        m_slots[slot] = std::int32_t(i + 1);
        m_hashes[slot] = hash;
    }
}

std::int32_t NameIndex::find(const QString &name, const std::vector<QString> &uniqueNames) const
{
    // An index that was never built has no slots and finds nothing.
    if (m_slots.empty())
        return -1;
    const std::uint32_t hash = foldedHash(name);
    const std::size_t mask = m_slots.size() - 1;
    std::int32_t found = -1;
    for (std::size_t slot = hash & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        const std::size_t member = std::size_t(m_slots[slot] - 1);
        // The stored hash rejects most other members without comparing strings.
        if (m_hashes[slot] != hash)
            continue;
        const QString &candidate = uniqueNames[member];
        if (candidate == name)
            return std::int32_t(member); // the same spelling wins over another case
        // Among case-insensitive matches the first one met is kept, unless an exact spelling turns
        // up further along the chain.
        if (found < 0 && candidate.compare(name, Qt::CaseInsensitive) == 0)
            found = std::int32_t(member);
    }
    return found;
}

std::int32_t HierarchyStore::findMember(QStringView uniqueName) const
{
    QStringList parts;
    // At least two parts are needed, the hierarchy and a member. The key passed to the index is
    // the rejoined parts, not the caller's text.
    if (!splitUniqueName(uniqueName, parts) || parts.size() < 2)
        return -1;
    return index.find(joinUniqueName(parts), uniqueNames);
}

std::int32_t HierarchyStore::findChild(std::int32_t parent, QStringView name) const
{
    std::int32_t first = 0;
    std::int32_t count = 0;
    // A negative parent means the top level, whose members are those of the first level, so levels
    // must not be empty then. A parent's children form a contiguous range starting at firstChild.
    if (parent < 0) {
        first = levels.front().firstMember;
        count = levels.front().memberCount;
    } else {
        first = members[std::size_t(parent)].firstChild;
        count = members[std::size_t(parent)].childCount;
    }
    for (std::int32_t m = first; m < first + count; ++m) {
        // The first case-insensitive match in the range wins.
        if (names[std::size_t(m)].compare(name, Qt::CaseInsensitive) == 0)
            return m;
    }
    return -1;
}

int CubeStore::findHierarchy(QStringView uniqueName) const
{
    QStringList parts;
    if (!splitUniqueName(uniqueName, parts) || parts.size() != 1)
        return -1;
    // The single part is quoted and compared case-insensitively with the stored names, in
    // hierarchy order.
    const QString canonical = quoteName(parts.front());
    for (std::size_t h = 0; h < hierarchies.size(); ++h) {
        if (hierarchies[h].uniqueName.compare(canonical, Qt::CaseInsensitive) == 0)
            return int(h);
    }
    return -1;
}

MemberRef CubeStore::findMember(QStringView uniqueName) const
{
    QStringList parts;
    if (!splitUniqueName(uniqueName, parts) || parts.size() < 2)
        return {};
    // The first part is quoted to form a one-part hierarchy name for findHierarchy.
    const int h = findHierarchy(quoteName(parts.front()));
    if (h < 0)
        return {};
    const std::int32_t m = hierarchies[std::size_t(h)].index.find(
        joinUniqueName(parts), hierarchies[std::size_t(h)].uniqueNames);
    if (m < 0)
        return {};
    return {h, m};
}

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;
// Blocks below 4 MiB come from operator new, and larger ones are mapped in whole 2 MiB pages.
constexpr std::size_t mappedFrom = std::size_t(4) << 20;

std::size_t mappedSize(std::size_t bytes)
{
    return (bytes + hugePage - 1) / hugePage * hugePage;
}

} // namespace

void *allocateColumn(std::size_t bytes)
{
    if (bytes < mappedFrom)
        return ::operator new(bytes);
    // Map one huge page more than needed and trim, so that the block starts on a huge page.
    const std::size_t size = mappedSize(bytes);
    // For 5 MiB, size is 6 MiB and 8 MiB is mapped. If the mapping starts 1 MiB past a boundary, 1
    // MiB is cut from the front and 1 MiB from the back, leaving 6 MiB aligned.
    void *raw = ::mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (address + hugePage - 1) / hugePage * hugePage;
    if (aligned > address)
        ::munmap(raw, aligned - address);
    // If the mapping was already aligned, the whole extra page is cut from the end.
    if (const std::size_t tail = address + hugePage - aligned)
        ::munmap(reinterpret_cast<void *>(aligned + size), tail);
    ::madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void freeColumn(void *p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    // bytes must equal the allocation's, so that the same branch and the same rounded size are
    // used.
    if (bytes < mappedFrom)
        ::operator delete(p);
    else
        ::munmap(p, mappedSize(bytes));
}

} // namespace platform::olap::local
