#pragma once
// An open-addressing hash map keyed by solver symbols. The solver breaks ties
// by "the first cell" or "the first row" it meets, so the order in which this
// map walks its entries is part of the solver's results, and that order is
// fixed here rather than left to a standard container:
//
// - the capacity is a power of two, 64 at first; a key's home slot is its
//   value modulo the capacity, so a symbol's two kind bits never count;
// - a collision takes the next slot (linear probing, wrapping at the end);
// - before a new key goes in, the capacity doubles when entries x 3 would
//   exceed capacity x 2, or when fewer than 4 slots are free; the old entries
//   are re-inserted in their old slot order;
// - erasing a key empties its slot and pulls later entries of the same probe
//   run back into the gap when their home slot allows it (backward shift, no
//   tombstones);
// - iteration walks the slots from 0 upwards.
//
// Symbol 0 is the solver's invalid symbol and is never stored, so it marks an
// empty slot. A map must not be changed while it is being walked, except for
// the values of its entries.
//
// The slots are allocated on the first insertion: a tableau row holds one of
// these maps, and rows are created and dropped by the thousand. A copy keeps
// the slot layout, so it walks its entries in the same order as the original.
//
// While the capacity is 64, a bit mask of the filled slots answers most
// lookups of absent keys (an empty home slot) without touching the slots:
// the solver asks every row of its tableau for one symbol at each pivot, and
// few rows hold it.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace solver {

using Symbol = std::uint32_t;

template <typename V>
class SymbolMap {
public:
    static constexpr std::size_t kInitialCapacity = 64;
    static_assert(kInitialCapacity == 64, "the mask of filled slots has 64 bits");

    // One slot of the table; `key` is 0 when the slot is empty. Code walking
    // the map may change `value` but never `key`.
    struct Slot {
        Symbol key = 0;
        V value{};
    };

    SymbolMap() = default;
    SymbolMap(const SymbolMap&) = default;
    SymbolMap& operator=(const SymbolMap&) = default;
    // A moved-from map is empty again.
    SymbolMap(SymbolMap&& other) noexcept
        : mSlots(std::exchange(other.mSlots, {})),
          mCount(std::exchange(other.mCount, 0)),
          mFilled(std::exchange(other.mFilled, 0)) {}
    SymbolMap& operator=(SymbolMap&& other) noexcept {
        mSlots = std::exchange(other.mSlots, {});
        mCount = std::exchange(other.mCount, 0);
        mFilled = std::exchange(other.mFilled, 0);
        return *this;
    }

    std::size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    std::size_t capacity() const { return mSlots.empty() ? kInitialCapacity : mSlots.size(); }

    bool contains(Symbol key) const { return findSlot(key) != kNotFound; }

    // The value stored for `key`, or null.
    V* find(Symbol key) {
        std::size_t slot = findSlot(key);
        return slot == kNotFound ? nullptr : &mSlots[slot].value;
    }
    const V* find(Symbol key) const {
        std::size_t slot = findSlot(key);
        return slot == kNotFound ? nullptr : &mSlots[slot].value;
    }

    // The value for `key`, inserted as V{} when absent.
    V& operator[](Symbol key) {
        std::size_t slot = findSlot(key);
        if (slot != kNotFound) return mSlots[slot].value;
        return mSlots[insertNew(key, V{})].value;
    }

    void insertOrAssign(Symbol key, V value) {
        std::size_t slot = findSlot(key);
        if (slot != kNotFound) {
            mSlots[slot].value = std::move(value);
        } else {
            insertNew(key, std::move(value));
        }
    }

    // Removes `key`; false when it was absent.
    bool erase(Symbol key) {
        std::size_t hole = findSlot(key);
        if (hole == kNotFound) return false;
        mSlots[hole] = Slot{};
        markEmpty(hole);
        --mCount;
        // Walk the rest of the probe run. An entry may fill the hole unless
        // its home slot lies cyclically in (hole, here]: then moving it back
        // would put it before its home, where lookups never reach.
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t here = (hole + 1) & mask; mSlots[here].key != 0; here = (here + 1) & mask) {
            std::size_t home = mSlots[here].key & mask;
            bool homeAfterHole = hole < here ? (hole < home && home <= here) : (hole < home || home <= here);
            if (!homeAfterHole) {
                mSlots[hole] = std::move(mSlots[here]);
                mSlots[here] = Slot{};
                markFilled(hole);
                markEmpty(here);
                hole = here;
            }
        }
        return true;
    }

    // Iteration in slot order over the filled slots.
    template <typename SlotT, typename Vec>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Slot;
        using difference_type = std::ptrdiff_t;
        using pointer = SlotT*;
        using reference = SlotT&;

        Iterator(Vec* slots, std::size_t index) : mSlots(slots), mIndex(index) { skipEmpty(); }
        SlotT& operator*() const { return (*mSlots)[mIndex]; }
        SlotT* operator->() const { return &(*mSlots)[mIndex]; }
        Iterator& operator++() {
            ++mIndex;
            skipEmpty();
            return *this;
        }
        bool operator==(const Iterator& other) const { return mIndex == other.mIndex; }
        bool operator!=(const Iterator& other) const { return mIndex != other.mIndex; }

    private:
        void skipEmpty() {
            while (mIndex < mSlots->size() && (*mSlots)[mIndex].key == 0) ++mIndex;
        }
        Vec* mSlots;
        std::size_t mIndex;
    };
    using iterator = Iterator<Slot, std::vector<Slot>>;
    using const_iterator = Iterator<const Slot, const std::vector<Slot>>;

    iterator begin() { return iterator(&mSlots, 0); }
    iterator end() { return iterator(&mSlots, mSlots.size()); }
    const_iterator begin() const { return const_iterator(&mSlots, 0); }
    const_iterator end() const { return const_iterator(&mSlots, mSlots.size()); }

private:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    std::size_t findSlot(Symbol key) const {
        if (key == 0 || mCount == 0) return kNotFound;
        const std::size_t mask = mSlots.size() - 1;
        const std::size_t home = key & mask;
        if (tracksFilled() && !((mFilled >> home) & 1u)) return kNotFound;
        for (std::size_t slot = home;; slot = (slot + 1) & mask) {
            if (mSlots[slot].key == key) return slot;
            if (mSlots[slot].key == 0) return kNotFound;
        }
    }

    // The first free slot of `key`'s probe run.
    std::size_t freeSlotFor(Symbol key) const {
        const std::size_t mask = mSlots.size() - 1;
        std::size_t slot = key & mask;
        while (mSlots[slot].key != 0) slot = (slot + 1) & mask;
        return slot;
    }

    bool mustGrow() const { return mCount * 3 > mSlots.size() * 2 || mSlots.size() - mCount < 4; }

    std::size_t insertNew(Symbol key, V value) {
        assert(key != 0 && "symbol 0 marks an empty slot");
        if (mSlots.empty()) mSlots.resize(kInitialCapacity);
        if (mustGrow()) grow();
        std::size_t slot = freeSlotFor(key);
        mSlots[slot].key = key;
        mSlots[slot].value = std::move(value);
        markFilled(slot);
        ++mCount;
        return slot;
    }

    void grow() {
        std::vector<Slot> old(mSlots.size() * 2);
        old.swap(mSlots);
        for (Slot& entry : old) {
            if (entry.key == 0) continue;
            mSlots[freeSlotFor(entry.key)] = std::move(entry);
        }
    }

    // The mask of filled slots is kept while the capacity is 64 (a map that
    // has grown never shrinks back).
    bool tracksFilled() const { return mSlots.size() == kInitialCapacity; }
    void markFilled(std::size_t slot) {
        if (tracksFilled()) mFilled |= std::uint64_t{1} << slot;
    }
    void markEmpty(std::size_t slot) {
        if (tracksFilled()) mFilled &= ~(std::uint64_t{1} << slot);
    }

    std::vector<Slot> mSlots;
    std::size_t mCount = 0;
    std::uint64_t mFilled = 0;  // bit i: slot i is filled (capacity 64 only)
};

}  // namespace solver
