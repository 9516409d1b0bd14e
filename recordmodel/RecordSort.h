#pragma once
// The record order of a record set and its in-place QuickSort.
//
// Records compare field by field on their raw bytes. Within one field a byte
// is blank when it is NUL or the fill byte; the record whose first blank
// comes earlier sorts first, and when both have their first blank at the
// same place (or none) the bytes decide, unsigned, from the first. So a
// shorter left-aligned text sorts before a longer one whatever its letters.
#include "recordmodel/RecordStream.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct TSortKeyField {
    uint32_t offset = 0;
    uint32_t size = 0;
    char fill = ' ';
    friend bool operator==(const TSortKeyField&, const TSortKeyField&) = default;
};

// <0, 0 or >0 as record a sorts before, with or after record b; descending
// negates. Bytes a record lacks count as NUL.
int CompareRecords(std::string_view a, std::string_view b, std::span<const TSortKeyField> fields,
                   bool descending);

class TRecordSorter;

// The records of a sorted stream as runs of equal keys in the set's order,
// kept apart from the bytes, so that a record posted at the end reaches its
// place without a byte moving. Where the QuickSort puts such a record is
// known: after the records of its own key, while each run of a later key
// turns by one place (its first record goes to its end). So a run keeps its
// slots as a ring laid straight at some start place, and is turned by as
// many places as its start has moved since. Runs lie in a tree by their
// place (a treap counting the records below each node).
class TRunOrder final : public TRecordOrder {
public:
    explicit TRunOrder(TRecordSorter& sorter) : sorter_(sorter) {}
    TRunOrder(const TRunOrder&) = delete;
    TRunOrder& operator=(const TRunOrder&) = delete;

    int64_t Count() const override { return root_ < 0 ? 0 : nodes_[root_].size; }
    int64_t SlotOf(int64_t record) const override;
    // Kept until the order changes.
    const std::vector<uint32_t>& Slots() const override;
    void Released(bool laidOut) override;

    bool Active() const { return stream_ != nullptr; }
    // Takes the records 0 .. count - 1 of the laid-out stream, sorted, as
    // runs, and makes the stream follow the order.
    void Follow(TMemoryStream& stream, int64_t count, uint32_t recordLength);
    // Puts the record of `slot` (one past the ordered ones) in its place:
    // its new record index, with `current` (a record index before) moved to
    // where its record goes. The rank of the record is set.
    int64_t Add(uint32_t slot, int64_t& current);
    // Lays the stream out, which also releases the order.
    void LayOut();
    void Clear();

private:
    struct TNode {
        int child[2] = {-1, -1}; // the runs before and after
        uint32_t priority = 0;
        int64_t size = 0;           // records of the subtree
        int64_t straightAt = 0;     // the start place at which ring is straight
        std::vector<uint32_t> ring; // the run's slots
    };
    // A run found by its place: node, start place, and the record's offset.
    struct TPlace {
        int node = -1;
        int64_t start = 0;
        int64_t offset = 0;
    };
    TPlace Find(int64_t record) const;
    uint32_t SlotAt(const TNode& node, int64_t start, int64_t offset) const;
    int64_t Size(int node) const { return node < 0 ? 0 : nodes_[node].size; }
    void Resize(int node);
    int Insert(int node, int fresh, uint32_t slot);
    int NewNode(uint32_t slot, int64_t start);

    TRecordSorter& sorter_;
    TMemoryStream* stream_ = nullptr;
    std::vector<TNode> nodes_;
    int root_ = -1;
    uint32_t seed_ = 105;
    mutable std::vector<uint32_t> slots_;
    mutable bool slotsKnown_ = false;
};

// Sorts the whole records of a stream exactly as the QuickSort of the record
// set does (Hoare partition around the middle record, records that compare
// equal never exchanged), so that equal keys keep the order that the set has
// always given them.
//
// The sorter keeps one order key per record between sorts and learns from
// the stream which records changed since. Two shortcuts give the QuickSort's
// result without running all of it:
// - a range already in order is left alone: the QuickSort never moves a
//   record of an ordered range;
// - a record posted at the end goes to its place in the run order above,
//   which the stream follows until its bytes are read whole;
// - while no two records have equal keys the sorted order is the only one
//   there is, so one changed record is put in its place by a binary search.
// Between sorts only the changed records get new keys and ranks; a record
// whose bytes changed but whose key did not counts as unchanged.
class TRecordSorter {
public:
    TRecordSorter() = default;
    ~TRecordSorter();
    TRecordSorter(const TRecordSorter&) = delete;
    TRecordSorter& operator=(const TRecordSorter&) = delete;

    // Forgets the keys (another stream).
    void Invalidate();
    // Sorts; returns the new record index of the record that was at index
    // `current` (unchanged when that is no whole record).
    int64_t Sort(TMemoryStream& stream, uint32_t recordLength, std::span<const TSortKeyField> fields,
                 bool descending, int64_t current);

private:
    friend class QuickSortRun;
    friend class TRunOrder;

    void Renew(TMemoryStream& stream, int64_t count);
    void BuildKey(const std::string& data, int64_t record);
    // BuildKey for a record that had a key; true when the key changed. A
    // record whose key stays is still in its place.
    bool RenewKey(const std::string& data, int64_t record);
    void MarkDirty(int64_t position);
    int Compare(size_t a, size_t b) const;
    bool InsertOne(TMemoryStream& stream, int64_t& current);
    // The record posted at the end put in its place by the run order.
    bool AddPosted(TMemoryStream& stream, int64_t& current);
    // The order laid out: the keys, prefixes and ranks follow the records.
    void Permute(const std::vector<uint32_t>& slots);
    int64_t QuickSortAll(TMemoryStream& stream, int64_t current);
    // Ranks of every record from scratch, or of the changed ones only (false
    // when they do not fit between the ranks there are).
    void RankAll();
    bool RankChanged();

    std::vector<TSortKeyField> fields_;
    uint32_t recordLength_ = 0;
    bool descending_ = false;
    size_t keyLength_ = 0;
    // Per record in stream order: its order key, the key's first eight bytes
    // as a number for quick comparison, and its rank: equal keys share a
    // rank and ranks rise in the set's order, so the QuickSort compares ranks.
    std::vector<unsigned char> keys_;
    std::vector<unsigned char> heldKey_; // RenewKey's copy of the old key
    std::vector<uint64_t> prefixes_;
    std::vector<uint64_t> ranks_;
    bool ranksValid_ = false;
    int64_t count_ = 0;
    bool valid_ = false;
    // After a sort every neighbouring pair is in order except where a record
    // changed since: those positions are dirty.
    bool ordered_ = false;
    bool allDirty_ = true;
    std::vector<int64_t> dirty_; // ascending, at most a few dozen
    // No two records had equal keys after the last sort.
    bool distinct_ = false;
    // The last renewal added one record at the end and changed no other key.
    bool postedOne_ = false;
    // While the stream follows it, keys, prefixes and ranks are by slot.
    TRunOrder runs_{*this};
};
