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
// - while no two records have equal keys the sorted order is the only one
//   there is, so one changed or added record is put in its place by a binary
//   search.
// Between sorts only the changed records get new keys and ranks; a record
// whose bytes changed but whose key did not counts as unchanged.
class TRecordSorter {
public:
    // Forgets the keys (another stream).
    void Invalidate();
    // Sorts; returns the new record index of the record that was at index
    // `current` (unchanged when that is no whole record).
    int64_t Sort(TMemoryStream& stream, uint32_t recordLength, std::span<const TSortKeyField> fields,
                 bool descending, int64_t current);

private:
    friend class QuickSortRun;

    void Renew(TMemoryStream& stream, int64_t count);
    void BuildKey(const std::string& data, int64_t record);
    // BuildKey for a record that had a key; true when the key changed. A
    // record whose key stays is still in its place.
    bool RenewKey(const std::string& data, int64_t record);
    void MarkDirty(int64_t position);
    int Compare(size_t a, size_t b) const;
    bool InsertOne(TMemoryStream& stream, int64_t& current);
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
};
