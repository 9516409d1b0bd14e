/*
 * Keeps the fixed-length records of a stream in key order, doing as little as the changes since
 * the last sort allow. Sort renews the keys of changed records and takes the first way that fits:
 * nothing, AddPosted for one record put at the end, InsertOne for one changed key among distinct
 * ones, or a QuickSort. Keys, prefixes and ranks are parallel arrays that must move with the
 * records. TRunOrder leaves records in their slots and keeps their order in a tree, until the
 * stream lays them out and Permute does the same to the arrays.
 */
#include "recordmodel/RecordSort.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <span>

namespace {

// Bytes past the end of a record read as NUL, which counts as blank, so a short record compares as
// if padded.
unsigned char ByteAt(std::string_view record, size_t index) {
    return index < record.size() ? static_cast<unsigned char>(record[index]) : 0;
}

bool IsBlank(unsigned char c, char fill) {
    return c == 0 || c == static_cast<unsigned char>(fill);
}

// The field whose first blank comes earlier is the smaller; bytes decide only when both first
// blanks are at the same place. With fill ' ' and size 3, "B  " is less than "AA ", the blanks
// being at 1 and 2. BuildKey encodes this same order, so the two must change together.
int CompareField(std::string_view a, std::string_view b, const TSortKeyField& field) {
    for (uint32_t i = 0; i < field.size; ++i) {
        bool blankA = IsBlank(ByteAt(a, field.offset + i), field.fill);
        bool blankB = IsBlank(ByteAt(b, field.offset + i), field.fill);
        if (blankA && blankB)
            break;
        if (blankB)
            return 1;
        if (blankA)
            return -1;
    }
    for (uint32_t i = 0; i < field.size; ++i) {
        unsigned char x = ByteAt(a, field.offset + i), y = ByteAt(b, field.offset + i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

constexpr size_t kPrefixLength = sizeof(uint64_t);

// Beyond this many changed positions, ranges are checked whole.
constexpr size_t kMaxDirty = 32;

// Ranks of distinct keys are this far apart after a full ranking, so that
// later keys fit between them.
constexpr uint64_t kRankGap = uint64_t{1} << 32;
constexpr uint64_t kTopRank = ~uint64_t{0};

// The first index of [0, count) for which `before` is false; `before` holds
// for a leading run of indexes only.
template <typename Before> int64_t LowerBound(int64_t count, Before before) {
    int64_t low = 0, high = count;
    while (low < high) {
        int64_t mid = (low + high) / 2;
        if (before(mid))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Moves item `from` (of `unit` elements) to place `to`, the items between
// closing up behind it.
template <typename T> void MoveItem(T* base, size_t unit, int64_t from, int64_t to) {
    // Moving item 0 to place 2 in A B C D gives B C A D. The ranges overlap, hence memmove.
    std::vector<T> held(base + from * unit, base + (from + 1) * unit);
    if (from < to)
        std::memmove(base + from * unit, base + (from + 1) * unit,
                     static_cast<size_t>(to - from) * unit * sizeof(T));
    else
        std::memmove(base + (to + 1) * unit, base + to * unit,
                     static_cast<size_t>(from - to) * unit * sizeof(T));
    std::memcpy(base + to * unit, held.data(), unit * sizeof(T));
}

// Puts item order[i] (of `unit` bytes) at place i of each column, following
// each cycle of the order with one item held aside, so that every item moves
// once. The order is used up: it ends as the identity.
struct Column {
    char* base;
    size_t unit;
};

// With order {2, 0, 1}, A B C becomes C A B: A is held, C goes to 0, B to 2, and A to 1 when the
// cycle is back at its start.
void PermuteColumns(std::span<const Column> columns, std::vector<uint32_t>& order) {
    size_t heldSize = 0;
    for (const Column& c : columns)
        heldSize += c.unit;
    std::vector<char> held(heldSize);
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        char* h = held.data();
        for (const Column& c : columns) {
            std::memcpy(h, c.base + start * c.unit, c.unit);
            h += c.unit;
        }
        size_t to = start;
        for (;;) {
            size_t from = order[to];
            order[to] = static_cast<uint32_t>(to);
            if (from == start)
                break;
            for (const Column& c : columns)
                std::memcpy(c.base + to * c.unit, c.base + from * c.unit, c.unit);
            to = from;
        }
        h = held.data();
        for (const Column& c : columns) {
            std::memcpy(c.base + to * c.unit, h, c.unit);
            h += c.unit;
        }
    }
}

} // namespace

int CompareRecords(std::string_view a, std::string_view b, std::span<const TSortKeyField> fields,
                   bool descending) {
    for (const TSortKeyField& field : fields)
        if (int result = CompareField(a, b, field))
            return descending ? -result : result;
    return 0;
}

// One QuickSort over the sorter's keys: records are exchanged in an order
// array (position -> record), the stream is rewritten once at the end.
//
// Records are compared by rank: equal keys share a rank, and ranks rise in
// the set's order, so every comparison gives what the keys would.
class QuickSortRun {
public:
    // The ranks are held by reference and indexed by the records' places before the run, so they
    // may be permuted only after it.
    QuickSortRun(TRecordSorter& sorter, const std::vector<uint64_t>& ranks)
        : sorter_(sorter), ranks_(ranks), order(ranks.size()) {
        std::iota(order.begin(), order.end(), 0u);
    }

    void Run() { QuickSort(0, static_cast<int64_t>(order.size()) - 1); }
    bool Exchanged() const { return exchanged_; }

private:
    TRecordSorter& sorter_;
    const std::vector<uint64_t>& ranks_;
    bool exchanged_ = false;

public:
    std::vector<uint32_t> order;

private:
    uint32_t At(int64_t position) const { return order[static_cast<size_t>(position)]; }

    int Compare(uint32_t a, uint32_t b) const {
        return ranks_[a] < ranks_[b] ? -1 : ranks_[a] > ranks_[b] ? 1 : 0;
    }

    // True when no neighbouring pair of [l, r] is out of order; only pairs
    // next to a changed position can be.
    bool Ordered(int64_t l, int64_t r) const {
        if (sorter_.allDirty_) {
            // A record out of place at either end is the common case: look there first.
            if (l < r && (Compare(At(r - 1), At(r)) > 0 || Compare(At(l), At(l + 1)) > 0))
                return false;
            for (int64_t i = l + 1; i < r - 1; ++i)
                if (Compare(At(i), At(i + 1)) > 0)
                    return false;
            return true;
        }
        const auto& dirty = sorter_.dirty_;
        // A changed position can be out of order with the neighbour on either side; pairs that
        // reach outside [l, r] do not matter to this range.
        for (auto it = std::lower_bound(dirty.begin(), dirty.end(), l); it != dirty.end() && *it <= r; ++it) {
            int64_t d = *it;
            if (d > l && Compare(At(d - 1), At(d)) > 0)
                return false;
            if (d < r && Compare(At(d), At(d + 1)) > 0)
                return false;
        }
        return true;
    }

    // Marking both places lets later Ordered calls of this run look there. Past kMaxDirty marks,
    // they check whole ranges instead.
    void Exchange(int64_t i, int64_t j) {
        exchanged_ = true;
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
        sorter_.MarkDirty(i);
        sorter_.MarkDirty(j);
    }

    void QuickSort(int64_t l, int64_t r) {
        int64_t i, j;
        do {
            // The partition below never moves a record of an ordered range.
            if (Ordered(l, r))
                return;
            i = l;
            j = r;
            // The pivot's key stays with its record, wherever exchanges move it.
            const uint32_t pivot = At((l + r) / 2);
            do {
                while (Compare(At(i), pivot) < 0)
                    ++i;
                while (Compare(At(j), pivot) > 0)
                    --j;
                if (i <= j) {
                    // In an ordered range both scans can only stop at equal keys, so this test is
                    // what leaves such a range untouched, as the early return above relies on.
                    if (Compare(At(i), At(j)) != 0)
                        Exchange(i, j);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (l < j)
                QuickSort(l, j);
            l = i;
        } while (i < r);
    }
};

// DeferOrder gave the stream a pointer to runs_, so the order is laid out while runs_ still
// exists.
TRecordSorter::~TRecordSorter() { runs_.LayOut(); }

// Laying out comes before the arrays are cleared, since Permute works on them.
void TRecordSorter::Invalidate() {
    runs_.LayOut();
    valid_ = false;
    ordered_ = false;
    distinct_ = false;
    ranksValid_ = false;
    keys_.clear();
    prefixes_.clear();
    ranks_.clear();
    dirty_.clear();
    allDirty_ = true;
}

// The prefix is the first eight key bytes as a number, so most of the work is one integer
// comparison when keys differ early; otherwise the remaining bytes decide. keyLength_ is at least
// kPrefixLength, so the length passed to memcmp cannot wrap. The result is -1, 0 or 1 in the set's
// own direction.
int TRecordSorter::Compare(size_t a, size_t b) const {
    int result;
    if (prefixes_[a] != prefixes_[b]) {
        result = prefixes_[a] < prefixes_[b] ? -1 : 1;
    } else {
        result = std::memcmp(keys_.data() + a * keyLength_ + kPrefixLength,
                             keys_.data() + b * keyLength_ + kPrefixLength, keyLength_ - kPrefixLength);
        result = (result > 0) - (result < 0);
    }
    return descending_ ? -result : result;
}

int64_t TRecordSorter::Sort(TMemoryStream& stream, uint32_t recordLength,
                            std::span<const TSortKeyField> fields, bool descending, int64_t current) {
    if (recordLength == 0)
        return current;
    if (!valid_ || recordLength != recordLength_ || descending != descending_ ||
        !std::equal(fields.begin(), fields.end(), fields_.begin(), fields_.end())) {
        Invalidate();
        fields_.assign(fields.begin(), fields.end());
        recordLength_ = recordLength;
        descending_ = descending;
        keyLength_ = 0;
        // Each field takes two bytes for the place of its first blank and then its own size:
        // fields of 5 and 12 bytes give 7 + 14 = 21.
        for (const TSortKeyField& field : fields_)
            keyLength_ += 2 + field.size;
        // Room for the numeric prefix even with short keys; the padding is zero.
        keyLength_ = std::max(keyLength_, kPrefixLength);
    }
    int64_t count = stream.Size() / recordLength;
    Renew(stream, count);
    // With no key changed since the last sort every record is in its place.
    const bool unchanged = !allDirty_ && dirty_.empty();
    // AddPosted comes first because it can go on with a run order already in use; the ways below
    // need that order laid out.
    if (count >= 2 && !unchanged && !AddPosted(stream, current)) {
        // The other ways work on the records in their places.
        runs_.LayOut();
        if (!InsertOne(stream, current))
            current = QuickSortAll(stream, current);
    }
    // Drops what the stream may have noted during the sort itself, so the next Renew meets only
    // later changes.
    stream.TakeChanges();
    ordered_ = true;
    allDirty_ = false;
    dirty_.clear();
    return current;
}

// Works only when the last order had no equal keys and exactly one record changed. A false return
// has moved nothing, so the QuickSort starts from the same state.
bool TRecordSorter::InsertOne(TMemoryStream& stream, int64_t& current) {
    if (!distinct_ || allDirty_ || dirty_.size() != 1)
        return false;
    const int64_t moved = dirty_.front();
    const size_t record = static_cast<size_t>(moved);
    // Binary search among the others, which are in order and all different.
    auto other = [&](int64_t i) { return static_cast<size_t>(i < moved ? i : i + 1); };
    // The index skips the moved record, so the result is its final place. With keys 10 20 30 40 25
    // and moved 4, the search among the other four gives 2.
    const int64_t place = LowerBound(count_ - 1, [&](int64_t i) { return Compare(other(i), record) < 0; });
    if (place < count_ - 1 && Compare(other(place), record) == 0)
        return false; // an equal key: the QuickSort decides the order of the two
    if (place != moved) {
        MoveItem(stream.ContentToReorder().data(), recordLength_, moved, place);
        MoveItem(keys_.data(), keyLength_, moved, place);
        MoveItem(prefixes_.data(), 1, moved, place);
        MoveItem(ranks_.data(), 1, moved, place);
    }
    // The record takes the middle of the gap between its new neighbours, 150 between 100 and 200,
    // and no other rank changes. Without a number in between, the next QuickSort ranks everything
    // afresh.
    uint64_t below = place > 0 ? ranks_[static_cast<size_t>(place - 1)] : 0;
    uint64_t above = place + 1 < count_ ? ranks_[static_cast<size_t>(place + 1)] : kTopRank;
    if (above - below >= 2)
        ranks_[static_cast<size_t>(place)] = below + (above - below) / 2;
    else
        ranksValid_ = false;
    // Records between the two places shift by one: moving 4 to 2 sends current 3 to 4, and moving
    // 1 to 3 sends current 2 to 1.
    if (current == moved)
        current = place;
    else if (place < moved && current >= place && current < moved)
        ++current;
    else if (place > moved && current > moved && current <= place)
        --current;
    return true;
}

// Takes one record put at the end while the other keys stayed the same. The first such record
// starts the tree over the count_ - 1 sorted ones; later ones find it active and only join it. The
// arrays stay in slot order.
bool TRecordSorter::AddPosted(TMemoryStream& stream, int64_t& current) {
    if (!postedOne_ || allDirty_ || dirty_.size() != 1 || dirty_.front() != count_ - 1)
        return false;
    if (!runs_.Active())
        runs_.Follow(stream, count_ - 1, recordLength_);
    runs_.Add(static_cast<uint32_t>(count_ - 1), current);
    return true;
}

// Position i takes the item of slots[i]. Items beyond the run order keep their places: with slots
// {0, 2, 1} and four items, item 3 stays.
void TRecordSorter::Permute(const std::vector<uint32_t>& slots) {
    std::vector<unsigned char> keys(keys_.size());
    std::vector<uint64_t> prefixes(prefixes_.size()), ranks(ranks_.size());
    for (size_t i = 0; i < prefixes_.size(); ++i) {
        const size_t from = i < slots.size() ? slots[i] : i;
        std::memcpy(keys.data() + i * keyLength_, keys_.data() + from * keyLength_, keyLength_);
        prefixes[i] = prefixes_[from];
        ranks[i] = ranks_[from];
    }
    keys_ = std::move(keys);
    prefixes_ = std::move(prefixes);
    ranks_ = std::move(ranks);
}

int64_t TRecordSorter::QuickSortAll(TMemoryStream& stream, int64_t current) {
    if (!RankChanged())
        RankAll();
    QuickSortRun run(*this, ranks_);
    run.Run();
    std::vector<uint32_t>& order = run.order;
    distinct_ = true;
    for (size_t i = 0; i + 1 < order.size() && distinct_; ++i)
        distinct_ = ranks_[order[i]] != ranks_[order[i + 1]];
    // The new place of current is where its old index stands in the order. This must come before
    // PermuteColumns, which turns the order into the identity.
    if (current >= 0 && current < count_)
        current = std::find(order.begin(), order.end(), static_cast<uint32_t>(current)) - order.begin();
    if (run.Exchanged()) {
        const Column columns[] = {
            {stream.ContentToReorder().data(), recordLength_},
            {reinterpret_cast<char*>(keys_.data()), keyLength_},
            {reinterpret_cast<char*>(prefixes_.data()), sizeof(uint64_t)},
            {reinterpret_cast<char*>(ranks_.data()), sizeof(uint64_t)},
        };
        PermuteColumns(columns, order);
    }
    return current;
}

// Only indexes are sorted here. The order std::sort gives equal keys has no effect, as they get
// one rank: in ascending order, keys B A B get 2, 1 and 2 times kRankGap.
void TRecordSorter::RankAll() {
    std::vector<uint32_t> sorted(static_cast<size_t>(count_));
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(sorted.begin(), sorted.end(), [this](uint32_t a, uint32_t b) { return Compare(a, b) < 0; });
    uint64_t rank = kRankGap;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && Compare(sorted[i - 1], sorted[i]) != 0)
            rank += kRankGap;
        ranks_[sorted[i]] = rank;
    }
    ranksValid_ = true;
}

// A false return may leave some ranks already changed; RankAll then writes them all.
bool TRecordSorter::RankChanged() {
    if (!ranksValid_ || allDirty_)
        return false;
    // The unchanged records are still in order with their ranks; each changed
    // one takes the rank of an equal key among them, or a rank in the gap
    // where its key falls.
    const std::vector<int64_t>& dirty = dirty_;
    const int64_t unchangedCount = count_ - static_cast<int64_t>(dirty.size());
    // Turns the i-th unchanged record into its position, which needs dirty in ascending order:
    // with dirty {1, 3}, the indexes 0, 1, 2 give 0, 2, 4.
    auto unchanged = [&](int64_t i) {
        for (int64_t d : dirty)
            if (d <= i)
                ++i;
        return static_cast<size_t>(i);
    };
    std::vector<int64_t> changed = dirty;
    std::sort(changed.begin(), changed.end(), [this](int64_t a, int64_t b) {
        return Compare(static_cast<size_t>(a), static_cast<size_t>(b)) < 0;
    });
    size_t i = 0;
    while (i < changed.size()) {
        const size_t record = static_cast<size_t>(changed[i]);
        const int64_t low =
            LowerBound(unchangedCount, [&](int64_t k) { return Compare(unchanged(k), record) < 0; });
        if (low < unchangedCount && Compare(unchanged(low), record) == 0) {
            ranks_[record] = ranks_[unchanged(low)];
            ++i;
            continue;
        }
        // Every changed key of this gap, in order; equal keys share a rank.
        const uint64_t below = low > 0 ? ranks_[unchanged(low - 1)] : 0;
        const uint64_t above = low < unchangedCount ? ranks_[unchanged(low)] : kTopRank;
        size_t end = i + 1;
        // Later changed keys share this gap until one reaches the unchanged record at its upper
        // end. Past the last unchanged record they all belong to it.
        while (end < changed.size() &&
               (low == unchangedCount || Compare(static_cast<size_t>(changed[end]), unchanged(low)) < 0))
            ++end;
        uint64_t keys = 1;
        for (size_t k = i + 1; k < end; ++k)
            if (Compare(static_cast<size_t>(changed[k - 1]), static_cast<size_t>(changed[k])) != 0)
                ++keys;
        // Splits the gap evenly: between 100 and 200, two distinct keys get step 33 and ranks 133
        // and 166. A step of 0 means the gap has no room.
        const uint64_t step = (above - below) / (keys + 1);
        if (step == 0)
            return false;
        uint64_t rank = below + step;
        for (size_t k = i; k < end; ++k) {
            if (k > i && Compare(static_cast<size_t>(changed[k - 1]), static_cast<size_t>(changed[k])) != 0)
                rank += step;
            ranks_[static_cast<size_t>(changed[k])] = rank;
        }
        i = end;
    }
    return true;
}

// Brings the keys in line with the stream and marks the records whose keys changed. Keys are
// stored by slot but dirty_ holds positions, and the two differ while a run order is active.
void TRecordSorter::Renew(TMemoryStream& stream, int64_t count) {
    TMemoryStream::Changes changes = stream.TakeChanges();
    // By slot: records past the run order's lie in their own.
    const std::string& data = stream.StoredBytes();
    const auto slotOf = [&](int64_t record) {
        return runs_.Active() && record < runs_.Count() ? runs_.SlotOf(record) : record;
    };
    postedOne_ = false;
    if (!valid_ || changes.all) {
        keys_.assign(static_cast<size_t>(count) * keyLength_, 0);
        prefixes_.assign(static_cast<size_t>(count), 0);
        ranks_.assign(static_cast<size_t>(count), 0);
        count_ = count;
        for (int64_t r = 0; r < count; ++r)
            BuildKey(data, r);
        valid_ = true;
        ranksValid_ = false;
        allDirty_ = true;
        dirty_.clear();
        return;
    }
    // Without a finished sort behind it, no pair of neighbours can be taken as in order.
    if (!ordered_)
        allDirty_ = true;
    int64_t old = count_;
    count_ = count;
    keys_.resize(static_cast<size_t>(count) * keyLength_);
    prefixes_.resize(static_cast<size_t>(count));
    ranks_.resize(static_cast<size_t>(count));
    dirty_.erase(std::lower_bound(dirty_.begin(), dirty_.end(), count), dirty_.end());
    for (int64_t r = old; r < count; ++r) {
        BuildKey(data, r);
        MarkDirty(r);
    }
    bool keyChanged = false;
    // The ranges are half open and count bytes: with records of 100, [150, 200) touches record 1
    // and [150, 201) records 1 and 2. Records from old on already have new keys.
    for (const auto& [begin, end] : changes.ranges) {
        int64_t first = begin / recordLength_;
        int64_t last = std::min(count - 1, (end - 1) / recordLength_);
        for (int64_t r = first; r <= last && r < old; ++r)
            if (RenewKey(data, slotOf(r))) {
                // A change outside the key fields leaves the key equal and marks nothing.
                MarkDirty(r);
                keyChanged = true;
            }
    }
    postedOne_ = count == old + 1 && !keyChanged;
}

// Writes each field as the place of its first blank, high byte first, and then its bytes, so one
// memcmp gives the order of CompareField over all fields. With fill ' ', "B  " starts with 0 1 and
// "AA " with 0 2, so B comes first. A field without a blank gets its number of bytes as the place.
// Two bytes hold places up to 65535.
void TRecordSorter::BuildKey(const std::string& data, int64_t record) {
    unsigned char* start = keys_.data() + static_cast<size_t>(record) * keyLength_;
    unsigned char* key = start;
    std::string_view bytes(data.data() + static_cast<size_t>(record) * recordLength_, recordLength_);
    for (const TSortKeyField& field : fields_) {
        // The field's bytes the record has; those it lacks count as NUL.
        const std::string_view held =
            field.offset < bytes.size() ? bytes.substr(field.offset, field.size) : std::string_view();
        uint32_t firstBlank = static_cast<uint32_t>(held.size());
        for (uint32_t i = 0; i < held.size(); ++i)
            if (IsBlank(static_cast<unsigned char>(held[i]), field.fill)) {
                firstBlank = i;
                break;
            }
        *key++ = static_cast<unsigned char>(firstBlank >> 8);
        *key++ = static_cast<unsigned char>(firstBlank & 0xFF);
        if (!held.empty())
            std::memcpy(key, held.data(), held.size());
        std::fill(key + held.size(), key + field.size, 0);
        key += field.size;
    }
    std::fill(key, start + keyLength_, 0);
    // The first byte ends up highest, so comparing prefixes as numbers gives the same order as
    // comparing their bytes.
    uint64_t prefix = 0;
    for (size_t i = 0; i < kPrefixLength; ++i)
        prefix = prefix << 8 | start[i];
    prefixes_[static_cast<size_t>(record)] = prefix;
}

// BuildKey writes over the old key in place, so a copy is kept in heldKey_ to compare with. The
// prefix is renewed as well.
bool TRecordSorter::RenewKey(const std::string& data, int64_t record) {
    const unsigned char* key = keys_.data() + static_cast<size_t>(record) * keyLength_;
    heldKey_.assign(key, key + keyLength_);
    BuildKey(data, record);
    return std::memcmp(heldKey_.data(), key, keyLength_) != 0;
}

// dirty_ stays ascending and free of duplicates, as the binary searches and RankChanged need. The
// 33rd position gives up the list for allDirty_.
void TRecordSorter::MarkDirty(int64_t position) {
    if (allDirty_)
        return;
    auto at = std::lower_bound(dirty_.begin(), dirty_.end(), position);
    if (at == dirty_.end() || *at != position)
        dirty_.insert(at, position);
    if (dirty_.size() > kMaxDirty) {
        allDirty_ = true;
        dirty_.clear();
    }
}

// ---- TRunOrder ----

int TRunOrder::NewNode(uint32_t slot, int64_t start) {
    // xorshift: priorities only have to be spread.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // A node is one run of equal keys. Its ring holds the run's slots, read from ring[0] on when
    // the run starts at straightAt. Nodes refer to each other by index, with -1 for none.
    TNode node;
    node.priority = seed_;
    node.size = 1;
    node.straightAt = start;
    node.ring.push_back(slot);
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size() - 1);
}

void TRunOrder::Resize(int node) {
    TNode& n = nodes_[static_cast<size_t>(node)];
    n.size = Size(n.child[0]) + Size(n.child[1]) + static_cast<int64_t>(n.ring.size());
}

// Expects the first count records in order, each in the slot of its own position. Neighbours with
// equal keys then form one run, and each run becomes one node.
void TRunOrder::Follow(TMemoryStream& stream, int64_t count, uint32_t recordLength) {
    Clear();
    // A treap of the runs in order (a Cartesian tree of their priorities),
    // built along its right spine.
    std::vector<int> spine;
    for (int64_t first = 0; first < count;) {
        int64_t end = first + 1;
        while (end < count && sorter_.Compare(static_cast<size_t>(first), static_cast<size_t>(end)) == 0)
            ++end;
        const int node = NewNode(static_cast<uint32_t>(first), first);
        for (int64_t slot = first + 1; slot < end; ++slot)
            nodes_[static_cast<size_t>(node)].ring.push_back(static_cast<uint32_t>(slot));
        int below = -1;
        // Nodes of lower priority leave the spine and become the left child of the new one,
        // because their runs come before it. The last one popped is the top of that part.
        while (!spine.empty() && nodes_[static_cast<size_t>(spine.back())].priority <
                                     nodes_[static_cast<size_t>(node)].priority) {
            below = spine.back();
            spine.pop_back();
        }
        nodes_[static_cast<size_t>(node)].child[0] = below;
        if (!spine.empty())
            nodes_[static_cast<size_t>(spine.back())].child[1] = node;
        spine.push_back(node);
        first = end;
    }
    root_ = spine.empty() ? -1 : spine.front();
    // Sizes from the leaves up.
    std::vector<std::pair<int, bool>> pending{{root_, false}};
    // Each node is met twice: first it puts its children on the stack above itself, then, with
    // both done, its own size is added up.
    while (!pending.empty()) {
        const auto [node, childrenDone] = pending.back();
        pending.pop_back();
        if (node < 0)
            continue;
        if (childrenDone) {
            Resize(node);
        } else {
            pending.emplace_back(node, true);
            pending.emplace_back(nodes_[static_cast<size_t>(node)].child[0], false);
            pending.emplace_back(nodes_[static_cast<size_t>(node)].child[1], false);
        }
    }
    stream_ = &stream;
    stream.DeferOrder(this, recordLength);
}

TRunOrder::TPlace TRunOrder::Find(int64_t record) const {
    int node = root_;
    int64_t before = 0;
    while (node >= 0) {
        const TNode& n = nodes_[static_cast<size_t>(node)];
        const int64_t left = Size(n.child[0]);
        const int64_t length = static_cast<int64_t>(n.ring.size());
        if (record < before + left) {
            node = n.child[0];
        } else if (record < before + left + length) {
            return {node, before + left, record - before - left};
        } else {
            before += left + length;
            node = n.child[1];
        }
    }
    return {};
}

// A run turns by one for each record that enters ahead of it: its first record goes to its end and
// the others keep their positions. With ring {7, 8, 9}, straightAt 4 and start 5, the run reads 8,
// 9, 7. Adding length before the second remainder keeps the turn from being negative.
uint32_t TRunOrder::SlotAt(const TNode& node, int64_t start, int64_t offset) const {
    const int64_t length = static_cast<int64_t>(node.ring.size());
    const int64_t turn = ((start - node.straightAt) % length + length) % length;
    return node.ring[static_cast<size_t>((turn + offset) % length)];
}

// Only for records below Count(), where Find meets a node; slotOf in Renew keeps to this.
int64_t TRunOrder::SlotOf(int64_t record) const {
    const TPlace place = Find(record);
    return SlotAt(nodes_[static_cast<size_t>(place.node)], place.start, place.offset);
}

// Walks the tree in order with a stack, the number of slots gathered so far being the start of the
// next run. The result is kept until Add or Clear drops it.
const std::vector<uint32_t>& TRunOrder::Slots() const {
    if (slotsKnown_)
        return slots_;
    std::vector<uint32_t>& slots = slots_;
    slots.clear();
    slots.reserve(static_cast<size_t>(Count()));
    std::vector<int> path;
    int node = root_;
    while (node >= 0 || !path.empty()) {
        while (node >= 0) {
            path.push_back(node);
            node = nodes_[static_cast<size_t>(node)].child[0];
        }
        node = path.back();
        path.pop_back();
        const TNode& n = nodes_[static_cast<size_t>(node)];
        const int64_t start = static_cast<int64_t>(slots.size());
        for (int64_t offset = 0; offset < static_cast<int64_t>(n.ring.size()); ++offset)
            slots.push_back(SlotAt(n, start, offset));
        node = n.child[1];
    }
    slotsKnown_ = true;
    return slots_;
}

// A treap insertion: the new node goes in as a leaf by its key and rises while its priority is
// higher. Add calls this only when no run has the key. The return value is the subtree's root,
// which the caller must store. After a rotation the lower node is sized first.
int TRunOrder::Insert(int node, int fresh, uint32_t slot) {
    if (node < 0)
        return fresh;
    const size_t at = static_cast<size_t>(node);
    const int side = sorter_.Compare(slot, nodes_[at].ring.front()) < 0 ? 0 : 1;
    const int child = Insert(nodes_[at].child[side], fresh, slot);
    nodes_[at].child[side] = child;
    if (nodes_[static_cast<size_t>(child)].priority > nodes_[at].priority) {
        // The child rises above the node.
        nodes_[at].child[side] = nodes_[static_cast<size_t>(child)].child[1 - side];
        nodes_[static_cast<size_t>(child)].child[1 - side] = node;
        Resize(node);
        Resize(child);
        return child;
    }
    Resize(node);
    return node;
}

int64_t TRunOrder::Add(uint32_t slot, int64_t& current) {
    // The run of the record's key, or the place of a new run between the
    // runs before and after it.
    int node = root_, before = -1, after = -1, found = -1;
    int64_t ahead = 0, start = 0;
    std::vector<int> path;
    while (node >= 0) {
        const TNode& n = nodes_[static_cast<size_t>(node)];
        path.push_back(node);
        const int order = sorter_.Compare(slot, n.ring.front());
        if (order < 0) {
            after = node;
            node = n.child[0];
        } else if (order > 0) {
            before = node;
            ahead += Size(n.child[0]) + static_cast<int64_t>(n.ring.size());
            node = n.child[1];
        } else {
            found = node;
            start = ahead + Size(n.child[0]);
            break;
        }
    }
    // A known key puts the record at the end of its run; a new key starts a run after all the
    // records ahead.
    const int64_t place =
        found >= 0 ? start + static_cast<int64_t>(nodes_[static_cast<size_t>(found)].ring.size()) : ahead;
    // The current record goes where the order takes it: the posted one to
    // its place, one of a later run one place on and one turn round.
    if (current == Count()) {
        // The tree does not hold the new record yet, so Count() is the position it was posted at.
        current = place;
    } else if (current >= 0 && current < Count()) {
        const TPlace at = Find(current);
        const TNode& n = nodes_[static_cast<size_t>(at.node)];
        if (sorter_.Compare(n.ring.front(), slot) > 0) {
            const int64_t length = static_cast<int64_t>(n.ring.size());
            // The first record of the run goes to the run's new end and the others keep their
            // positions: with start 5 and length 3, places 5, 6, 7 become 8, 6, 7.
            current = at.start + 1 + (at.offset + length - 1) % length;
        }
    }
    // The stream is told while Slots and SlotOf still answer with the old order.
    stream_->OrderChanging(place);
    slotsKnown_ = false;
    std::vector<uint64_t>& ranks = sorter_.ranks_;
    if (found >= 0) {
        TNode& n = nodes_[static_cast<size_t>(found)];
        const int64_t length = static_cast<int64_t>(n.ring.size());
        const int64_t turn = ((start - n.straightAt) % length + length) % length;
        // Turns the ring so that it starts with the run's first record; only then does push_back
        // add at the run's end. {7, 8, 9} with turn 1 becomes {8, 9, 7}, then the new slot
        // follows.
        std::rotate(n.ring.begin(), n.ring.begin() + turn, n.ring.end());
        n.straightAt = start;
        n.ring.push_back(slot);
        for (int passed : path)
            ++nodes_[static_cast<size_t>(passed)].size;
        ranks[slot] = ranks[n.ring.front()];
        sorter_.distinct_ = false;
    } else {
        // before and after are the last nodes where the search turned right and left, so they are
        // the runs on either side of the new one.
        const uint64_t below = before >= 0 ? ranks[nodes_[static_cast<size_t>(before)].ring.front()] : 0;
        const uint64_t above = after >= 0 ? ranks[nodes_[static_cast<size_t>(after)].ring.front()] : kTopRank;
        const int fresh = NewNode(slot, place);
        root_ = Insert(root_, fresh, slot);
        if (above - below >= 2)
            ranks[slot] = below + (above - below) / 2;
        else
            sorter_.ranksValid_ = false;
    }
    return place;
}

// The arrays are reordered only when the records were. Slots must be read before Clear empties the
// tree.
void TRunOrder::Released(bool laidOut) {
    stream_ = nullptr;
    if (laidOut)
        sorter_.Permute(Slots());
    Clear();
}

void TRunOrder::LayOut() {
    if (stream_)
        stream_->LayOut();
}

void TRunOrder::Clear() {
    nodes_.clear();
    root_ = -1;
    slots_.clear();
    slotsKnown_ = false;
}
