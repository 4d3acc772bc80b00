// NON EMPTY over a crossjoin, found from the facts.
//
// The crossjoin of large sets (every product by every customer) has far more candidate tuples
// than tuples with a value, so listing the candidates and evaluating a cell for each is both
// slow and refused past the tuple limit. Instead one pass over the facts that the context keeps
// (the slicer, the other axes' members, the measures' non-NULL values) marks the combinations of
// the crossjoined sets' slots that hold a fact, and the tuples are read from those marks in the
// crossjoin's order. That is a superset of the non-empty tuples: a cell with no fact under it
// is empty for every stored measure and for a calculated measure that is empty whenever the
// measures it reads are (emptyWithoutFacts); the callers then evaluate the cells of these
// tuples as before and drop the empty ones, so the result is the same as that of the full list.
// Where the facts cannot decide (a calculated member that may have a value without facts, a
// set of tuples or calculated members among the crossjoined sets), the callers list every
// candidate as before.
//
// When each crossjoined set holds disjoint stored members and every other hierarchy stands at
// one stored member, a second pass adds up the stored measures of the cells too and puts them
// into the aggregate cache, so that evaluating the cells reads no fact again.

#include "platform/olap/local/Query.h"
#include "platform/runtime/Error.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <thread>

namespace platform::olap::local::engine {

namespace {

constexpr std::uint32_t outside = 0xFFFFFFFFu;
// Slot combinations, ascending. Large lists are written by several threads (see ZeroedVector).
using Keys = ZeroedVector<std::uint64_t>;
constexpr std::size_t blockRows = 1024;
// Nested formulas deeper than this are not looked into: the candidates are listed instead.
constexpr int maxFormulaDepth = 64;

// One crossjoined set: a slot per leaf, the slots' positions in the set.
struct JoinPart
{
    int hierarchy = 0;
    const LeafColumn *column = nullptr;
    std::vector<std::uint32_t> slotOf; // leaf -> slot, or `outside`
    std::uint32_t slotCount = 0;
    std::uint64_t stride = 1; // of the slot in a fact's key
    // One slot per position (disjoint members, none repeated): slot = position. Otherwise the
    // slots are the intervals between the members' leaf bounds, each in one or more positions:
    // those of slot s are positions[firstPosition[s], firstPosition[s + 1]).
    bool oneToOne = true;
    std::vector<std::uint32_t> firstPosition;
    std::vector<std::uint32_t> positions;
    std::uint64_t positionStride = 1; // of the position in a tuple's key
};

// Facts kept only within some leaves of a hierarchy.
struct JoinFilter
{
    const LeafColumn *column = nullptr;
    std::uint32_t lo = 0; // one range [lo, lo + width) when `keep` is empty
    std::uint32_t width = 0;
    std::vector<std::uint8_t> keep; // leaf -> 1 when kept
};

struct JoinPlan
{
    std::vector<JoinPart> parts;
    std::vector<JoinFilter> filters;
    // A fact counts when any of these columns has a value in it; none: every fact counts.
    std::vector<const ValueColumn *> valueColumns;
    std::uint64_t grid = 1; // slot combinations
    CancelFlag cancel;      // read once per block of facts
};

// The key of each fact of rows [row0, row0 + n) that the plan keeps, and its row in the block;
// returns how many.
std::size_t keysOfBlock(const JoinPlan &plan, std::size_t row0, std::size_t n, std::uint64_t *key,
                        std::uint32_t *pick)
{
    plan.cancel.check();
    // The filters first, over every fact of the block; then the slots of those they keep only.
    std::uint8_t ok[blockRows];
    std::size_t m = n;
    if (plan.filters.empty()) {
        for (std::size_t i = 0; i < n; ++i)
            pick[i] = std::uint32_t(i);
    } else {
        std::fill(ok, ok + n, std::uint8_t(1));
        for (const JoinFilter &f : plan.filters) {
            f.column->visit([&](auto column) {
                const auto *c = column.data() + row0;
                if (f.keep.empty()) {
                    for (std::size_t i = 0; i < n; ++i)
                        ok[i] &= std::uint8_t(std::uint32_t(c[i] - f.lo) < f.width);
                } else {
                    const std::uint8_t *keep = f.keep.data();
                    for (std::size_t i = 0; i < n; ++i)
                        ok[i] &= keep[c[i]];
                }
            });
        }
        m = 0;
        for (std::size_t i = 0; i < n; ++i) {
            pick[m] = std::uint32_t(i);
            m += ok[i];
        }
    }
    std::fill(ok, ok + m, std::uint8_t(1));
    std::fill(key, key + m, std::uint64_t(0));
    for (const JoinPart &p : plan.parts) {
        p.column->visit([&](auto column) {
            const auto *c = column.data() + row0;
            const std::uint32_t *slotOf = p.slotOf.data();
            for (std::size_t j = 0; j < m; ++j) {
                const std::uint32_t s = slotOf[c[pick[j]]];
                ok[j] &= std::uint8_t(s != outside);
                key[j] += std::uint64_t(s) * p.stride;
            }
        });
    }
    if (!plan.valueColumns.empty()) {
        for (std::size_t j = 0; j < m; ++j) {
            bool value = false;
            for (const ValueColumn *vc : plan.valueColumns)
                value = value || !vc->isNull(row0 + pick[j]);
            ok[j] &= std::uint8_t(value);
        }
    }
    std::size_t kept = 0;
    for (std::size_t j = 0; j < m; ++j) {
        key[kept] = key[j];
        pick[kept] = pick[j];
        kept += ok[j];
    }
    return kept;
}

// Calls f(row, key) for every fact of [begin, end) that the plan keeps.
template <typename F>
void forKeptFacts(const JoinPlan &plan, std::size_t begin, std::size_t end, F &&f)
{
    std::uint64_t key[blockRows];
    std::uint32_t pick[blockRows];
    for (std::size_t row0 = begin; row0 < end; row0 += blockRows) {
        const std::size_t n = std::min(blockRows, end - row0);
        const std::size_t kept = keysOfBlock(plan, row0, n, key, pick);
        for (std::size_t i = 0; i < kept; ++i)
            f(row0 + pick[i], key[i]);
    }
}

// The threads worth starting for `rows` facts.
std::size_t threadsFor(std::size_t rows, int threads, std::size_t rowsPerThread)
{
    return std::clamp<std::size_t>(rows / std::max<std::size_t>(1, rowsPerThread), 1,
                                   std::size_t(std::max(1, threads)));
}

// The largest grid whose combinations are marked in a bitmap (16 MB, or 2 bytes per fact).
std::uint64_t bitmapLimit(std::size_t rows)
{
    return std::max<std::uint64_t>(std::uint64_t(1) << 27, 16 * std::uint64_t(rows));
}

template <typename List>
void sortUnique(List &keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// The facts a pass keeps, recorded for the pass that adds up their cells: bucket b holds those
// with keys in [b * width, (b + 1) * width), each thread's in the order of its rows, so that the
// facts of a bucket, thread after thread, are in the order of their rows. A key is kept as its
// offset in its bucket (recorded only when a bucket is narrower than 2^32).
struct KeptFacts
{
    bool record = false;
    std::size_t buckets = 1;
    std::uint64_t width = 1;
    std::vector<std::vector<std::uint32_t>> keys; // [thread * buckets + bucket]
    std::vector<std::vector<std::uint32_t>> rows;

    // Room for a thread's facts of [begin, end) spread evenly over the buckets (only what is
    // written is touched).
    void reserve(std::size_t thread, std::size_t begin, std::size_t end)
    {
        if (!record)
            return;
        for (std::size_t b = 0; b < buckets; ++b) {
            keys[thread * buckets + b].reserve((end - begin) / buckets + blockRows);
            rows[thread * buckets + b].reserve((end - begin) / buckets + blockRows);
        }
    }

    void add(std::size_t thread, std::uint64_t key, std::size_t row)
    {
        const std::uint64_t bucket = key / width;
        const std::size_t at = thread * buckets + std::size_t(bucket);
        keys[at].push_back(std::uint32_t(key - bucket * width));
        rows[at].push_back(std::uint32_t(row));
    }
};

// The ascending keys of the slot combinations that hold a kept fact. A bitmap over the grid
// when it is small enough, else sorted lists per thread. With `ranked`, the bitmap's words with
// the count of keys before each, when there is a bitmap.
Keys factKeys(const JoinPlan &plan, const FactStore &facts, int threads, std::size_t rowsPerThread,
              KeptFacts &kept, ZeroedVector<JoinCells::Word> *ranked)
{
    const std::size_t rows = facts.rowCount;
    const std::size_t threadCount = threadsFor(rows, threads, rowsPerThread);
    kept.buckets = threadCount;
    kept.width = std::max<std::uint64_t>(1, (plan.grid + threadCount - 1) / threadCount);
    if (rows > std::numeric_limits<std::uint32_t>::max()
        || kept.width > std::numeric_limits<std::uint32_t>::max())
        kept.record = false;
    if (kept.record) {
        kept.keys.assign(threadCount * threadCount, {});
        kept.rows.assign(threadCount * threadCount, {});
    }
    Keys keys;
    if (plan.grid <= bitmapLimit(rows)) {
        const std::size_t words = std::size_t((plan.grid + 63) / 64);
        std::vector<std::uint64_t> bits(words, 0);
        // A bitmap per thread, OR-ed together after, when they take little memory: threads
        // marking one shared bitmap wait for each other's cache lines.
        const bool own = threadCount > 1 && words * threadCount <= (std::size_t(1) << 22);
        std::vector<std::vector<std::uint64_t>> owned(own ? threadCount : 0);
        parallelRanges(threadCount, rows, [&](std::size_t t, std::size_t begin, std::size_t end) {
            kept.reserve(t, begin, end);
            if (own && t > 0)
                owned[t].assign(words, 0);
            std::uint64_t *mine = own && t > 0 ? owned[t].data() : bits.data();
            forKeptFacts(plan, begin, end, [&](std::size_t row, std::uint64_t key) {
                if (kept.record)
                    kept.add(t, key, row);
                std::uint64_t &word = mine[std::size_t(key >> 6)];
                const std::uint64_t bit = std::uint64_t(1) << (key & 63);
                if (threadCount == 1 || own) {
                    word |= bit;
                    return;
                }
                std::atomic_ref<std::uint64_t> shared(word);
                if (!(shared.load(std::memory_order_relaxed) & bit))
                    shared.fetch_or(bit, std::memory_order_relaxed);
            });
        });
        if (own) {
            parallelRanges(threadCount, words,
                           [&](std::size_t, std::size_t begin, std::size_t end) {
                               for (std::size_t t = 1; t < threadCount; ++t) {
                                   for (std::size_t w = begin; w < end; ++w)
                                       bits[w] |= owned[t][w];
                               }
                           });
        }
        // The keys in parallel: each thread those of a range of words, at the count of bits
        // before it.
        const std::size_t listers = std::clamp<std::size_t>(words >> 14, 1, threadCount);
        std::vector<std::size_t> before(listers + 1, 0);
        parallelRanges(listers, words, [&](std::size_t t, std::size_t begin, std::size_t end) {
            std::size_t count = 0;
            for (std::size_t w = begin; w < end; ++w)
                count += std::size_t(std::popcount(bits[w]));
            before[t + 1] = count;
        });
        for (std::size_t t = 0; t < listers; ++t)
            before[t + 1] += before[t];
        keys.resize(before[listers]);
        if (ranked)
            ranked->resize(words);
        parallelRanges(listers, words, [&](std::size_t t, std::size_t begin, std::size_t end) {
            std::uint64_t *to = keys.data() + before[t];
            for (std::size_t w = begin; w < end; ++w) {
                if (ranked)
                    (*ranked)[w] = {bits[w], std::uint64_t(to - keys.data())};
                for (std::uint64_t b = bits[w]; b != 0; b &= b - 1)
                    *to++ = std::uint64_t(w) * 64 + std::uint64_t(std::countr_zero(b));
            }
        });
        return keys;
    }
    std::vector<Keys> lists(threadCount);
    parallelRanges(threadCount, rows, [&](std::size_t t, std::size_t begin, std::size_t end) {
        Keys &list = lists[t];
        std::size_t compacted = 0;
        kept.reserve(t, begin, end);
        forKeptFacts(plan, begin, end, [&](std::size_t row, std::uint64_t key) {
            if (kept.record)
                kept.add(t, key, row);
            list.push_back(key);
            if (list.size() >= 2 * compacted + (std::size_t(1) << 20)) {
                sortUnique(list);
                compacted = list.size();
            }
        });
        sortUnique(list);
    });
    // The threads' lists, each ascending, merged two by two, the pairs of a round in parallel.
    while (lists.size() > 1) {
        std::vector<Keys> merged((lists.size() + 1) / 2);
        parallelRanges(merged.size(), merged.size(),
                       [&](std::size_t, std::size_t b, std::size_t e) {
                           for (std::size_t i = b; i < e; ++i) {
                               Keys &a = lists[2 * i];
                               if (2 * i + 1 == lists.size()) {
                                   merged[i] = std::move(a);
                                   continue;
                               }
                               Keys &c = lists[2 * i + 1];
                               merged[i].reserve(a.size() + c.size());
                               std::set_union(a.begin(), a.end(), c.begin(), c.end(),
                                              std::back_inserter(merged[i]));
                               Keys().swap(a);
                               Keys().swap(c);
                           }
                       });
        lists = std::move(merged);
    }
    return std::move(lists[0]);
}

struct Expansion
{
    std::uint64_t count = 0; // distinct tuples
    bool finished = true;    // false: more than the limit, the count left unfinished
};

// The distinct tuples of positions that the slot combinations `keys` stand in, where some set
// repeats a member or holds a member and one of its descendants (a slot then stands in several
// positions). The tuples go to `out` in the crossjoin's order while there are at most `limit`;
// past it they are only counted. Everything is counted before memory is spent on it: when no
// position covers more than one slot, every choice of positions is a distinct tuple and the
// count is a sum of products; otherwise the tuples are made for one position of the first set
// at a time, and a count that would need more than about twice the limit in memory is left
// unfinished.
Expansion expandPositions(const JoinPlan &plan, const std::vector<TupleList> &parts,
                          const Keys &keys, std::uint64_t limit, TupleList &out)
{
    const std::size_t n = plan.parts.size();
    const auto slotAt = [&](std::size_t p, std::uint64_t key) {
        const JoinPart &part = plan.parts[p];
        return std::uint32_t((key / part.stride) % part.slotCount);
    };
    const auto positionsAt = [&](std::size_t p, std::uint32_t slot) -> std::uint64_t {
        const JoinPart &part = plan.parts[p];
        return part.oneToOne ? 1 : part.firstPosition[slot + 1] - part.firstPosition[slot];
    };
    // The slots each position covers: consecutive ones, since slots follow the leaves' order.
    std::vector<std::vector<std::uint32_t>> slotLo(n), slotHi(n);
    bool disjoint = true;
    for (std::size_t p = 0; p < n; ++p) {
        const JoinPart &part = plan.parts[p];
        const std::size_t size = parts[p].size();
        slotLo[p].assign(size, outside);
        slotHi[p].assign(size, 0);
        for (std::uint32_t s = 0; s < part.slotCount; ++s) {
            const auto cover = [&](std::uint32_t position) {
                slotLo[p][position] = std::min(slotLo[p][position], s);
                slotHi[p][position] = std::max(slotHi[p][position], s + 1);
            };
            if (part.oneToOne) {
                cover(s);
                continue;
            }
            for (std::uint32_t i = part.firstPosition[s]; i < part.firstPosition[s + 1]; ++i)
                cover(part.positions[i]);
        }
        for (std::size_t i = 0; i < size && disjoint; ++i)
            disjoint = slotHi[p][i] == slotLo[p][i] + 1;
    }
    Expansion result;
    if (disjoint) {
        // Each position of a tuple has one slot: a combination stands in the product of its
        // slots' positions, and no two combinations share a tuple. The total is at most the
        // crossjoin's size, which fits.
        for (std::uint64_t key : keys) {
            std::uint64_t product = 1;
            for (std::size_t p = 0; p < n; ++p)
                product *= positionsAt(p, slotAt(p, key));
            result.count += product;
        }
        if (result.count > limit)
            return result;
        result.count = 0;
    }

    // One position of the first set at a time: the combinations whose first slot it covers
    // are a range of the ascending keys; their tuples of the other sets' positions are made,
    // sorted and made unique.
    std::vector<std::uint64_t> rest;
    const auto expand = [&](const auto &self, std::size_t p, std::uint64_t key,
                            std::uint64_t sum) -> void {
        if (p == n) {
            rest.push_back(sum);
            return;
        }
        const JoinPart &part = plan.parts[p];
        const std::uint32_t slot = slotAt(p, key);
        if (part.oneToOne) {
            self(self, p + 1, key, sum + slot * part.positionStride);
            return;
        }
        for (std::uint32_t i = part.firstPosition[slot]; i < part.firstPosition[slot + 1]; ++i)
            self(self, p + 1, key, sum + part.positions[i] * part.positionStride);
    };
    const JoinPart &first = plan.parts[0];
    std::uint32_t madeLo = outside;
    std::uint32_t madeHi = outside;
    bool listing = true;
    for (std::size_t position = 0; position < parts[0].size(); ++position) {
        plan.cancel.check();
        const std::uint32_t lo = slotLo[0][position];
        const std::uint32_t hi = slotHi[0][position];
        if (lo == outside)
            continue;
        if (lo != madeLo || hi != madeHi) {
            // The same slots as the position before (a repeated member): the same tuples.
            madeLo = lo;
            madeHi = hi;
            rest.clear();
            const auto begin = std::lower_bound(keys.begin(), keys.end(), lo * first.stride);
            const auto end = std::lower_bound(begin, keys.end(), hi * first.stride);
            std::size_t compacted = 0;
            for (auto key = begin; key != end; ++key) {
                // One combination's tuples are distinct: more than the limit is a refusal.
                std::uint64_t product = 1;
                for (std::size_t p = 1; p < n; ++p)
                    product *= positionsAt(p, slotAt(p, *key));
                if (product > limit)
                    return {limit, false};
                expand(expand, 1, *key, 0);
                if (rest.size() >= 2 * compacted + (std::size_t(1) << 20)) {
                    sortUnique(rest);
                    compacted = rest.size();
                    if (compacted > limit)
                        return {limit, false};
                }
            }
            sortUnique(rest);
        }
        result.count += rest.size();
        if (listing && result.count > limit) {
            listing = false;
            TupleList::Members().swap(out.members());
        }
        if (!listing)
            continue;
        const Mem head = parts[0].member(position, 0);
        for (std::uint64_t key : rest) {
            out.appendMember(head);
            for (std::size_t p = 1; p < n; ++p) {
                const std::uint64_t stride = plan.parts[p].positionStride;
                out.appendMember(parts[p].member(std::size_t((key / stride) % parts[p].size()), 0));
            }
        }
    }
    return result;
}

using Sums = JoinCells::Sums;

struct Totals
{
    ZeroedVector<std::uint32_t> rows; // facts per cell
    std::vector<Sums> sums;
};

// Gives each measure of `to` the arrays of `n` empty cells that its aggregator needs, written
// by `threads` threads in order: pages first touched at random by the adding cost far more.
void sizeTotals(Totals &to, std::size_t n, std::size_t threads)
{
    to.rows = ZeroedVector<std::uint32_t>(n);
    for (Sums &s : to.sums) {
        if (s.aggregator == Aggregator::Sum || s.aggregator == Aggregator::Avg)
            s.sums = ZeroedVector<double>(n);
        if (s.aggregator == Aggregator::Min)
            s.lo = ZeroedVector<double>(n);
        if (s.aggregator == Aggregator::Max)
            s.hi = ZeroedVector<double>(n);
        if (!s.column->nullBits.empty())
            s.values = ZeroedVector<std::uint32_t>(n);
    }
    constexpr double infinity = std::numeric_limits<double>::infinity();
    parallelRanges(threads, n, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::fill(to.rows.begin() + begin, to.rows.begin() + end, 0);
        for (Sums &s : to.sums) {
            if (!s.sums.empty())
                std::fill(s.sums.begin() + begin, s.sums.begin() + end, 0.0);
            if (!s.lo.empty())
                std::fill(s.lo.begin() + begin, s.lo.begin() + end, infinity);
            if (!s.hi.empty())
                std::fill(s.hi.begin() + begin, s.hi.begin() + end, -infinity);
            if (!s.values.empty())
                std::fill(s.values.begin() + begin, s.values.begin() + end, 0);
        }
    });
}

// Adds cells [begin, end) of `from` into those of `to`.
void addTotals(const Totals &from, std::size_t begin, std::size_t end, Totals &to)
{
    for (std::size_t i = begin; i < end; ++i)
        to.rows[i] += from.rows[i];
    for (std::size_t m = 0; m < to.sums.size(); ++m) {
        Sums &t = to.sums[m];
        const Sums &f = from.sums[m];
        for (std::size_t i = begin; i < end && !t.sums.empty(); ++i)
            t.sums[i] += f.sums[i];
        for (std::size_t i = begin; i < end && !t.values.empty(); ++i)
            t.values[i] += f.values[i];
        for (std::size_t i = begin; i < end && !t.lo.empty(); ++i)
            t.lo[i] = std::min(t.lo[i], f.lo[i]);
        for (std::size_t i = begin; i < end && !t.hi.empty(); ++i)
            t.hi[i] = std::max(t.hi[i], f.hi[i]);
    }
}

// Adds the facts at rows base + `rows` (ascending) into the cells of `to` at their `cells`: each
// measure in a loop of its own.
void addKept(std::size_t base, const std::uint32_t *rows, const std::uint32_t *cells, std::size_t n,
             Totals &to)
{
    for (std::size_t j = 0; j < n; ++j)
        ++to.rows[cells[j]];
    for (Sums &s : to.sums) {
        const ValueColumn &column = *s.column;
        if (!s.values.empty()) {
            for (std::size_t j = 0; j < n; ++j)
                s.values[cells[j]] += column.isNull(base + rows[j]) ? 0 : 1;
        }
        if (column.values.empty())
            continue;
        const double *v = column.values.data();
        // A NULL is 0 in the column: it adds nothing.
        if (!s.sums.empty() && s.scale > 1) {
            for (std::size_t j = 0; j < n; ++j)
                s.sums[cells[j]] += wholeNumber(v[base + rows[j]], s.scale);
        } else if (!s.sums.empty()) {
            for (std::size_t j = 0; j < n; ++j)
                s.sums[cells[j]] += v[base + rows[j]];
        }
        if (s.lo.empty() && s.hi.empty())
            continue;
        const bool nulls = !column.nullBits.empty();
        for (std::size_t j = 0; j < n; ++j) {
            if (nulls && column.isNull(base + rows[j]))
                continue;
            if (!s.lo.empty())
                s.lo[cells[j]] = std::min(s.lo[cells[j]], v[base + rows[j]]);
            if (!s.hi.empty())
                s.hi[cells[j]] = std::max(s.hi[cells[j]], v[base + rows[j]]);
        }
    }
}

// Adds the facts of a bucket of `kept`, thread after thread, into `to`: in the order of their
// rows. The bucket's records are released as they are done with, by the thread adding them
// (rather than all at the end, on one thread).
template <typename IndexOf>
void addBucket(KeptFacts &kept, std::size_t bucket, std::size_t threads, const IndexOf &indexOf,
               Totals &to, const CancelFlag &cancel)
{
    std::uint32_t cells[blockRows];
    for (std::size_t t = 0; t < threads; ++t) {
        std::vector<std::uint32_t> keys = std::move(kept.keys[t * kept.buckets + bucket]);
        std::vector<std::uint32_t> rows = std::move(kept.rows[t * kept.buckets + bucket]);
        const std::uint64_t first = bucket * kept.width;
        for (std::size_t i = 0; i < keys.size(); i += blockRows) {
            cancel.check();
            const std::size_t n = std::min(blockRows, keys.size() - i);
            for (std::size_t j = 0; j < n; ++j)
                cells[j] = std::uint32_t(indexOf(first + keys[i + j]));
            addKept(0, rows.data() + i, cells, n, to);
        }
    }
}

// Adds the facts that the plan keeps with keys in [lo, hi) into `to`, reading every fact.
template <typename IndexOf>
void addRange(const JoinPlan &plan, std::size_t rowCount, std::uint64_t lo, std::uint64_t hi,
              const IndexOf &indexOf, Totals &to)
{
    std::uint64_t key[blockRows];
    std::uint32_t pick[blockRows];
    std::uint32_t cells[blockRows];
    for (std::size_t row0 = 0; row0 < rowCount; row0 += blockRows) {
        const std::size_t found =
            keysOfBlock(plan, row0, std::min(blockRows, rowCount - row0), key, pick);
        std::size_t n = 0;
        for (std::size_t j = 0; j < found; ++j) {
            pick[n] = pick[j];
            key[n] = key[j];
            n += key[j] >= lo && key[j] < hi;
        }
        for (std::size_t j = 0; j < n; ++j)
            cells[j] = std::uint32_t(indexOf(key[j]));
        addKept(row0, pick, cells, n, to);
    }
}

// The keys with a fact, and the totals of their cells into `totals` (whose measures are set),
// found in one pass over the facts for a small grid: each thread adds its range of facts into a
// cell for every combination, the threads' cells are added together and those with a fact kept.
Keys keysAndTotals(const JoinPlan &plan, std::size_t rowCount, std::size_t threads, Totals &totals)
{
    const std::size_t grid = std::size_t(plan.grid);
    std::vector<Totals> parts(threads);
    parallelRanges(threads, rowCount, [&](std::size_t t, std::size_t begin, std::size_t end) {
        Totals &part = parts[t];
        for (const Sums &s : totals.sums)
            part.sums.push_back({s.column, s.aggregator, s.scale, {}, {}, {}, {}});
        sizeTotals(part, grid, 1);
        std::uint64_t key[blockRows];
        std::uint32_t pick[blockRows];
        std::uint32_t cells[blockRows];
        for (std::size_t row0 = begin; row0 < end; row0 += blockRows) {
            const std::size_t kept =
                keysOfBlock(plan, row0, std::min(blockRows, end - row0), key, pick);
            for (std::size_t j = 0; j < kept; ++j)
                cells[j] = std::uint32_t(key[j]);
            addKept(row0, pick, cells, kept, part);
        }
    });
    Totals &all = parts[0];
    if (threads > 1) {
        parallelRanges(threads, grid, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t t = 1; t < threads; ++t)
                addTotals(parts[t], begin, end, all);
        });
    }
    Keys keys;
    for (std::size_t k = 0; k < grid; ++k) {
        if (all.rows[k] != 0)
            keys.push_back(k);
    }
    sizeTotals(totals, keys.size(), 1);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::size_t k = std::size_t(keys[i]);
        totals.rows[i] = all.rows[k];
        for (std::size_t m = 0; m < totals.sums.size(); ++m) {
            Sums &to = totals.sums[m];
            const Sums &from = all.sums[m];
            if (!to.sums.empty())
                to.sums[i] = from.sums[k];
            if (!to.values.empty())
                to.values[i] = from.values[k];
            if (!to.lo.empty())
                to.lo[i] = from.lo[k];
            if (!to.hi.empty())
                to.hi[i] = from.hi[k];
        }
    }
    return keys;
}

} // namespace

// The sets of a crossjoin written with CrossJoin or * (nested ones flattened, a set in braces
// looked into); false when `e` is no crossjoin.
bool Query::crossJoinParts(int e, std::vector<int> &parts) const
{
    const auto flatten = [&](const auto &self, int at) -> bool {
        const Expr &x = m_exprs[std::size_t(at)];
        const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
        if (x.type != Type::Set) {
            parts.push_back(at);
            return false;
        }
        if (x.op == Op::SetLiteral && x.count == 1
            && m_exprs[std::size_t(child(0))].type == Type::Set)
            return self(self, child(0));
        if (x.op != Op::CrossJoin) {
            parts.push_back(at);
            return false;
        }
        if (!x.chained) {
            for (std::uint32_t i = 0; i < x.count; ++i)
                self(self, child(int(i)));
            return true;
        }
        int first = at;
        while (m_exprs[std::size_t(first)].chained)
            --first;
        for (int link = first + 1; link <= at; ++link) {
            if (m_exprs[std::size_t(link)].op != Op::CrossJoin) {
                parts.push_back(at);
                return false;
            }
        }
        self(self, first);
        for (int link = first + 1; link <= at; ++link)
            self(self, int(m_children[m_exprs[std::size_t(link)].first + 1]));
        return true;
    };
    parts.clear();
    if (!flatten(flatten, e) || parts.size() < 2) {
        parts.clear();
        return false;
    }
    return true;
}

// Whether the value of `e` is empty whenever every stored measure it reads at the current
// cell is empty; those measures are added to `measures`. Empty cells go through + and - only
// when both operands are empty, through * and ^ when either is, through / when the numerator
// is (see Query::arithmetic).
bool Query::emptyWithoutFacts(int e, std::vector<std::int32_t> &measures, int depth) const
{
    if (depth > maxFormulaDepth)
        return false;
    const Expr &x = m_exprs[std::size_t(e)];
    if (x.type == Type::Member && x.op == Op::MemberRef) {
        const Mem m = x.member;
        if (m.hierarchy != 0)
            return false;
        if (m.isStored()) {
            measures.push_back(m.id);
            return true;
        }
        if (!m.isCalculated())
            return false;
        const CalcMember &calc = m_calcs[std::size_t(m.calcIndex())];
        return calc.error.isEmpty() && calc.formula >= 0
               && emptyWithoutFacts(calc.formula, measures, depth + 1);
    }
    if (x.type != Type::Value)
        return false;
    const auto right = [&](int link) {
        return int(m_children[m_exprs[std::size_t(link)].first + 1]);
    };
    // Combines the left operand's answer with operator `link`'s right operand.
    const auto combine = [&](int link, bool left, std::vector<std::int32_t> &leftMeasures) {
        std::vector<std::int32_t> rightMeasures;
        const bool r = emptyWithoutFacts(right(link), rightMeasures, depth + 1);
        switch (m_exprs[std::size_t(link)].op) {
        case Op::Add:
        case Op::Subtract:
            leftMeasures.insert(leftMeasures.end(), rightMeasures.begin(), rightMeasures.end());
            return left && r;
        case Op::Multiply:
        case Op::Power:
            if (!left) {
                leftMeasures = std::move(rightMeasures);
                return r;
            }
            if (r)
                leftMeasures.insert(leftMeasures.end(), rightMeasures.begin(), rightMeasures.end());
            return true;
        case Op::Divide:
            return left;
        default:
            return false;
        }
    };
    switch (x.op) {
    case Op::Negate:
    case Op::Plus:
        return emptyWithoutFacts(int(m_children[x.first]), measures, depth + 1);
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide:
    case Op::Power: {
        int first = e;
        while (m_exprs[std::size_t(first)].chained)
            --first;
        std::vector<std::int32_t> found;
        bool empty =
            emptyWithoutFacts(int(m_children[m_exprs[std::size_t(first)].first]), found, depth + 1);
        for (int link = first; link <= e; ++link)
            empty = combine(link, empty, found);
        if (empty)
            measures.insert(measures.end(), found.begin(), found.end());
        return empty;
    }
    default:
        return false;
    }
}

TupleList Query::crossJoinAll(const std::vector<TupleList> &parts, const Expr &at)
{
    TupleList result = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i)
        result = crossJoin(result, parts[i], at);
    return result;
}

// The tuples of the crossjoin of `parts` (in its order) that may hold a value in the current
// context where the hierarchies of `over` take any of their members: every tuple with a fact
// under it. False, with `out` untouched, when the facts cannot decide.
bool Query::nonEmptyJoin(const std::vector<TupleList> &parts,
                         const std::vector<const TupleList *> &over, const Expr &at, TupleList &out)
{
    if (!m_limits.factJoin || parts.empty())
        return false;
    std::vector<int> partOf(std::size_t(m_hierarchyCount), -1);
    std::vector<int> hierarchies;
    double candidates = 1;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const TupleList &set = parts[p];
        if (set.arity() != 1)
            return false;
        const int h = set.hierarchies()[0];
        if (h <= 0 || hier(h).isMeasures || hier(h).factColumn < 0 || partOf[std::size_t(h)] >= 0)
            return false;
        for (const Mem &m : set.members()) {
            if (!m.isStored())
                return false;
        }
        partOf[std::size_t(h)] = int(p);
        hierarchies.push_back(h);
        candidates *= double(set.size());
    }
    // Position keys must fit in 64 bits.
    if (candidates > double(std::uint64_t(1) << 62))
        return false;
    const auto emptyResult = [&] {
        out = TupleList(hierarchies);
        return true;
    };
    if (candidates == 0)
        return emptyResult();

    // The members each other hierarchy takes: from the sets of `over`, else the context's.
    std::vector<std::vector<Mem>> context(static_cast<std::size_t>(m_hierarchyCount));
    std::vector<bool> fromOver(std::size_t(m_hierarchyCount), false);
    for (const TupleList *set : over) {
        if (set->empty())
            return emptyResult(); // no cell at all
        for (int h : set->hierarchies()) {
            if (partOf[std::size_t(h)] >= 0)
                return false;
            fromOver[std::size_t(h)] = true;
        }
        for (std::size_t i = 0; i < set->size(); ++i) {
            const std::span<const Mem> tuple = set->tuple(i);
            if (std::any_of(tuple.begin(), tuple.end(), [](Mem m) { return m.isNull(); }))
                continue; // an empty cell
            for (const Mem &m : tuple)
                context[std::size_t(m.hierarchy)].push_back(m);
        }
    }
    for (int h = 0; h < m_hierarchyCount; ++h) {
        if (partOf[std::size_t(h)] >= 0)
            continue;
        std::vector<Mem> &members = context[std::size_t(h)];
        if (!fromOver[std::size_t(h)]) {
            Mem m = m_members[std::size_t(h)];
            if (m.isNull())
                return emptyResult(); // cellValue: a null member makes every cell empty
            // A calculated member whose formula is being evaluated stands aside: the cell is
            // read at the hierarchy's default member (see cellValue).
            if (m_consumed[std::size_t(h)] && m.isCalculated())
                m = defaultMember(h);
            members.push_back(m);
        }
        if (members.empty())
            return emptyResult(); // every tuple of `over` holds a null member
        std::sort(members.begin(), members.end(), [](Mem a, Mem b) { return a.id < b.id; });
        members.erase(std::unique(members.begin(), members.end()), members.end());
    }

    // The measures read, and whether the cells' values can be added up here.
    std::vector<std::int32_t> measures;
    bool prefill = true;
    for (const Mem &m : context[0]) {
        if (m.isStored()) {
            measures.push_back(m.id);
            continue;
        }
        const CalcMember &calc = m_calcs[std::size_t(m.calcIndex())];
        if (!calc.error.isEmpty() || calc.formula < 0
            || !emptyWithoutFacts(calc.formula, measures, 0))
            return false;
    }
    std::sort(measures.begin(), measures.end());
    measures.erase(std::unique(measures.begin(), measures.end()), measures.end());

    JoinPlan plan;
    plan.cancel = m_limits.cancel;
    const FactStore &facts = m_cube.facts;
    bool everyFact = measures.empty();
    for (std::int32_t id : measures) {
        const MeasureStore &measure = m_cube.measures[std::size_t(id)];
        const ValueColumn &column = facts.values[std::size_t(measure.valueColumn)];
        if (measure.aggregator == Aggregator::Count
            || measure.aggregator == Aggregator::DistinctCount || column.nullBits.empty())
            everyFact = true;
        else
            plan.valueColumns.push_back(&column);
    }
    if (everyFact)
        plan.valueColumns.clear();

    // A set in the slicer whose aggregate stands in the context: each of its hierarchies is a
    // filter of the facts under any of the set's members there, whatever the context holds
    // (the aggregate sets them all). Its cells are those of the set's coordinates when the set
    // is a crossjoin of stored members; for another set of tuples the filter keeps more facts
    // than the cells read, and the cells are evaluated afterwards.
    std::vector<int> slicerPosition(std::size_t(m_hierarchyCount), -1);
    if (m_slicerCalc >= 0) {
        const int at = m_calcs[std::size_t(m_slicerCalc)].hierarchy;
        const std::vector<Mem> &here = context[std::size_t(at)];
        if (std::any_of(here.begin(), here.end(), [&](Mem m) {
                return m.isCalculated() && m.calcIndex() == m_slicerCalc;
            })) {
            if (here.size() != 1)
                return false;
            for (std::size_t p = 0; p < m_slicer.hierarchies().size(); ++p) {
                const int h = m_slicer.hierarchies()[p];
                if (h == 0 || partOf[std::size_t(h)] >= 0 || (h != at && fromOver[std::size_t(h)]))
                    return false;
                slicerPosition[std::size_t(h)] = int(p);
            }
            if (m_slicerKey.empty())
                prefill = false;
        }
    }
    std::vector<std::int32_t> fixedAt(std::size_t(m_hierarchyCount), -1);

    // The other hierarchies' members as leaf filters.
    for (int h = 1; h < m_hierarchyCount; ++h) {
        if (partOf[std::size_t(h)] >= 0)
            continue;
        const HierarchyStore &hs = hier(h);
        std::vector<LeafRange> ranges;
        if (const int p = slicerPosition[std::size_t(h)]; p >= 0) {
            for (std::size_t i = 0; i < m_slicer.size(); ++i) {
                const Mem s = m_slicer.member(i, p);
                if (!s.isStored())
                    return false;
                const MemberNode &node = hs.members[std::size_t(s.id)];
                ranges.emplace_back(node.leafLo, node.leafHi);
            }
            for (const auto &[slicerHierarchy, id] : m_slicerKey) {
                if (slicerHierarchy == h)
                    fixedAt[std::size_t(h)] = id;
            }
        } else {
            for (const Mem &m : context[std::size_t(h)]) {
                if (!m.isStored())
                    return false; // a calculated member: the facts cannot decide
                const MemberNode &node = hs.members[std::size_t(m.id)];
                ranges.emplace_back(node.leafLo, node.leafHi);
            }
            if (context[std::size_t(h)].size() != 1)
                prefill = false;
            else
                fixedAt[std::size_t(h)] = context[std::size_t(h)][0].id;
        }
        ranges = mergedRanges(std::move(ranges));
        if (isFull(ranges, hs.leafCount()))
            continue;
        if (hs.factColumn < 0)
            return false;
        JoinFilter filter;
        filter.column = &facts.leaves[std::size_t(hs.factColumn)];
        if (ranges.size() == 1) {
            filter.lo = ranges[0].first;
            filter.width = ranges[0].second - ranges[0].first;
        } else {
            filter.keep.assign(hs.leafCount(), 0);
            for (const LeafRange &r : ranges)
                std::fill(filter.keep.begin() + r.first, filter.keep.begin() + r.second, 1);
        }
        plan.filters.push_back(std::move(filter));
    }

    // The crossjoined sets' slots.
    for (const TupleList &set : parts) {
        const int h = set.hierarchies()[0];
        const HierarchyStore &hs = hier(h);
        JoinPart part;
        part.hierarchy = h;
        part.column = &facts.leaves[std::size_t(hs.factColumn)];
        part.slotOf.assign(hs.leafCount(), outside);
        std::vector<LeafRange> ranges;
        for (const Mem &m : set.members()) {
            const MemberNode &node = hs.members[std::size_t(m.id)];
            ranges.emplace_back(node.leafLo, node.leafHi);
        }
        std::vector<LeafRange> sorted = ranges;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 1; i < sorted.size() && part.oneToOne; ++i)
            part.oneToOne = sorted[i - 1].second <= sorted[i].first;
        if (part.oneToOne) {
            part.slotCount = std::uint32_t(ranges.size());
            for (std::size_t p = 0; p < ranges.size(); ++p) {
                std::fill(part.slotOf.begin() + ranges[p].first,
                          part.slotOf.begin() + ranges[p].second, std::uint32_t(p));
            }
        } else {
            // Slots: the intervals between the members' bounds that some member covers.
            std::vector<std::uint32_t> bounds;
            for (const LeafRange &r : ranges) {
                bounds.push_back(r.first);
                bounds.push_back(r.second);
            }
            std::sort(bounds.begin(), bounds.end());
            bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
            const std::vector<LeafRange> covered = mergedRanges(ranges);
            std::vector<std::uint32_t> slotAt(bounds.size(), outside); // interval b -> slot
            std::uint32_t slotCount = 0;
            std::size_t c = 0;
            for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
                while (c < covered.size() && covered[c].second <= bounds[b])
                    ++c;
                if (c < covered.size() && covered[c].first <= bounds[b]) {
                    slotAt[b] = slotCount++;
                    std::fill(part.slotOf.begin() + bounds[b], part.slotOf.begin() + bounds[b + 1],
                              slotAt[b]);
                }
            }
            part.slotCount = slotCount;
            std::vector<std::vector<std::uint32_t>> of(slotCount);
            for (std::size_t p = 0; p < ranges.size(); ++p) {
                const auto b0 = std::lower_bound(bounds.begin(), bounds.end(), ranges[p].first);
                for (auto b = b0; b + 1 < bounds.end() && *b < ranges[p].second; ++b)
                    of[slotAt[std::size_t(b - bounds.begin())]].push_back(std::uint32_t(p));
            }
            part.firstPosition.push_back(0);
            for (const std::vector<std::uint32_t> &list : of) {
                part.positions.insert(part.positions.end(), list.begin(), list.end());
                part.firstPosition.push_back(std::uint32_t(part.positions.size()));
            }
        }
        plan.parts.push_back(std::move(part));
    }
    // Strides: the last set varies fastest, so that keys ascend in the crossjoin's order.
    double grid = 1;
    std::uint64_t positionStride = 1;
    for (std::size_t p = plan.parts.size(); p-- > 0;) {
        JoinPart &part = plan.parts[p];
        part.stride = plan.grid;
        part.positionStride = positionStride;
        grid *= double(std::max<std::uint32_t>(1, part.slotCount));
        plan.grid *= std::max<std::uint32_t>(1, part.slotCount);
        positionStride *= std::uint64_t(parts[p].size());
    }
    if (grid > double(std::uint64_t(1) << 62))
        return false;

    // The cells' stored measures are added up here when each crossjoined set holds disjoint
    // members and every other hierarchy stands at one member (distinct counts are left to the
    // aggregator).
    const bool oneToOne = std::all_of(plan.parts.begin(), plan.parts.end(),
                                      [](const JoinPart &p) { return p.oneToOne; });
    JoinCells cells;
    Totals totals;
    std::vector<Sums> &sums = totals.sums;
    for (std::int32_t id : measures) {
        const MeasureStore &measure = m_cube.measures[std::size_t(id)];
        if (measure.aggregator == Aggregator::DistinctCount)
            continue;
        cells.measures.push_back(id);
        const ValueColumn &column = facts.values[std::size_t(measure.valueColumn)];
        sums.push_back({&column, measure.aggregator, column.wholeScale, {}, {}, {}, {}});
    }
    prefill = prefill && oneToOne && !sums.empty();
    // A small grid: its cells are added up in the pass that finds them, a set of cells per
    // thread, added together afterwards. That keeps a sum the same on any number of threads
    // only when it adds whole numbers.
    const std::size_t threads =
        threadsFor(facts.rowCount, m_limits.threads, m_limits.rowsPerThread);
    const bool whole = std::all_of(sums.begin(), sums.end(), [](const Sums &s) {
        return s.scale > 0 || s.column->values.empty()
               || (s.aggregator != Aggregator::Sum && s.aggregator != Aggregator::Avg);
    });
    const bool onePass =
        prefill && plan.grid * threads <= (std::uint64_t(1) << 22) && (threads == 1 || whole);
    // Otherwise the facts kept are recorded for the second pass.
    KeptFacts kept;
    kept.record = prefill && !onePass;
    const Keys keys = onePass ? keysAndTotals(plan, facts.rowCount, threads, totals)
                              : factKeys(plan, facts, m_limits.threads, m_limits.rowsPerThread,
                                         kept, prefill ? &cells.words : nullptr);
    ++m_state.stats.passes;
    m_state.stats.factsRead += std::int64_t(facts.rowCount);

    out = TupleList(hierarchies);
    if (!oneToOne) {
        const Expansion found = expandPositions(
            plan, parts, keys, std::uint64_t(std::max<std::int64_t>(0, m_limits.cellLimit)), out);
        if (!found.finished)
            refuseSize(at);
        checkSize(found.count, at);
        return true;
    }
    checkSize(keys.size(), at);
    // The tuples in parallel, each thread those of a range of keys.
    const std::size_t arity = plan.parts.size();
    TupleList::Members &members = out.members();
    members.resize(keys.size() * arity);
    const std::size_t builders =
        threadsFor(keys.size(), m_limits.threads, m_limits.tuplesPerThread());
    parallelRanges(builders, keys.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        Mem *to = members.data() + begin * arity;
        for (std::size_t k = begin; k < end; ++k) {
            for (std::size_t p = 0; p < arity; ++p) {
                const JoinPart &part = plan.parts[p];
                *to++ = parts[p].member(std::size_t((keys[k] / part.stride) % part.slotCount), 0);
            }
        }
    });
    if (!prefill || keys.empty())
        return true;

    cells.fixed = std::move(fixedAt);
    cells.slicerSet = m_slicerCalc >= 0 && slicerPosition[std::size_t(
                          m_calcs[std::size_t(m_slicerCalc)].hierarchy)] >= 0;
    for (const JoinPart &part : plan.parts) {
        cells.hierarchies.push_back(part.hierarchy);
        cells.strides.push_back(part.stride);
        std::vector<std::uint32_t> slotOf(hier(part.hierarchy).members.size(), outside);
        const TupleList &set = parts[std::size_t(partOf[std::size_t(part.hierarchy)])];
        for (std::size_t p = 0; p < set.size(); ++p)
            slotOf[std::size_t(set.member(p, 0).id)] = std::uint32_t(p);
        cells.slotOf.push_back(std::move(slotOf));
    }
    if (onePass) {
        // A small grid: its bitmap from the keys.
        cells.words.assign(std::size_t((plan.grid + 63) / 64), {0, 0});
        for (std::uint64_t key : keys)
            cells.words[std::size_t(key >> 6)].bits |= std::uint64_t(1) << (key & 63);
        std::uint64_t before = 0;
        for (JoinCells::Word &word : cells.words) {
            word.before = before;
            before += std::uint64_t(std::popcount(word.bits));
        }
    } else if (cells.words.empty()) {
        cells.keys = keys;
    }
    if (!onePass) {
        // A second pass; a cell's facts are added in the order of their rows, whatever the
        // number of threads.
        sizeTotals(totals, keys.size(), m_limits.threadsForTuples(keys.size()));
        const auto indexOf = [&cells](std::uint64_t key) { return cells.indexOf(key); };
        if (kept.record) {
            // Each thread adds up the facts of one bucket of keys: cells of its own.
            parallelRanges(kept.buckets, kept.buckets,
                           [&](std::size_t, std::size_t begin, std::size_t end) {
                               for (std::size_t b = begin; b < end; ++b)
                                   addBucket(kept, b, kept.buckets, indexOf, totals,
                                             plan.cancel);
                           });
        } else {
            // Each thread adds up the cells of one range of keys, reading every fact.
            const std::size_t ranges = keys.size() < threads ? 1 : threads;
            parallelRanges(ranges, keys.size(),
                           [&](std::size_t, std::size_t first, std::size_t end) {
                               const std::uint64_t lo = keys[first];
                               const std::uint64_t hi = end < keys.size() ? keys[end] : plan.grid;
                               addRange(plan, facts.rowCount, lo, hi, indexOf, totals);
                           });
        }
        ++m_state.stats.passes;
        m_state.stats.factsRead += std::int64_t(facts.rowCount);
    }
    cells.rows = std::move(totals.rows);
    cells.sums = std::move(totals.sums);
    m_state.stats.cellsLoaded += std::int64_t(keys.size() * cells.sums.size());
    // A few recent ones: a crossjoin evaluated again and again (in Generate) keeps no more.
    if (m_joinCells.size() >= 4)
        m_joinCells.erase(m_joinCells.begin());
    m_joinCells.push_back(std::move(cells));
    ++m_joinCellsMade;
    return true;
}

std::size_t JoinCells::indexOf(std::uint64_t key) const
{
    if (!words.empty()) {
        const Word &word = words[std::size_t(key >> 6)];
        const std::uint64_t below = (std::uint64_t(1) << (key & 63)) - 1;
        return std::size_t(word.before) + std::size_t(std::popcount(word.bits & below));
    }
    return std::size_t(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
}

CellValue JoinCells::value(std::size_t m, std::size_t i) const
{
    const Sums &s = sums[m];
    const std::uint32_t count = s.values.empty() ? rows[i] : s.values[i];
    CellValue cell;
    switch (s.aggregator) {
    case Aggregator::Sum:
        cell = {s.scale > 0 ? s.sums[i] / s.scale : s.sums[i], count == 0};
        break;
    case Aggregator::Count:
        cell = {double(count), rows[i] == 0};
        break;
    case Aggregator::Min:
        cell = {s.lo[i], count == 0};
        break;
    case Aggregator::Max:
        cell = {s.hi[i], count == 0};
        break;
    case Aggregator::Avg: {
        const double sum = s.scale > 0 ? s.sums[i] / s.scale : s.sums[i];
        cell = {count == 0 ? 0.0 : sum / double(count), count == 0};
        break;
    }
    case Aggregator::DistinctCount:
        break;
    }
    if (cell.empty)
        cell.value = 0;
    return cell;
}

bool JoinCells::find(const std::int32_t *key, CellValue &cell) const
{
    const auto measure = std::find(measures.begin(), measures.end(), key[0]);
    if (measure == measures.end())
        return false;
    for (std::size_t h = 1; h < fixed.size(); ++h) {
        if (fixed[h] >= 0 && key[h] != fixed[h])
            return false;
    }
    std::uint64_t gridKey = 0;
    for (std::size_t p = 0; p < hierarchies.size(); ++p) {
        const std::int32_t id = key[hierarchies[p]];
        const std::vector<std::uint32_t> &slot = slotOf[p];
        if (id < 0 || std::size_t(id) >= slot.size() || slot[std::size_t(id)] == outside)
            return false;
        gridKey += std::uint64_t(slot[std::size_t(id)]) * strides[p];
    }
    // A combination without a fact is an empty cell.
    if (!words.empty()) {
        if (!((words[std::size_t(gridKey >> 6)].bits >> (gridKey & 63)) & 1)) {
            cell = CellValue();
            return true;
        }
    } else if (!std::binary_search(keys.begin(), keys.end(), gridKey)) {
        cell = CellValue();
        return true;
    }
    cell = value(std::size_t(measure - measures.begin()), indexOf(gridKey));
    return true;
}

} // namespace platform::olap::local::engine
