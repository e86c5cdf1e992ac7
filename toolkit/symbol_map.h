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
        : slots_(std::exchange(other.slots_, {})),
          count_(std::exchange(other.count_, 0)),
          filled_(std::exchange(other.filled_, 0)) {}
    SymbolMap& operator=(SymbolMap&& other) noexcept {
        slots_ = std::exchange(other.slots_, {});
        count_ = std::exchange(other.count_, 0);
        filled_ = std::exchange(other.filled_, 0);
        return *this;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::size_t capacity() const { return slots_.empty() ? kInitialCapacity : slots_.size(); }

    bool contains(Symbol key) const { return findSlot(key) != kNotFound; }

    // The value stored for `key`, or null.
    V* find(Symbol key) {
        std::size_t slot = findSlot(key);
        return slot == kNotFound ? nullptr : &slots_[slot].value;
    }
    const V* find(Symbol key) const {
        std::size_t slot = findSlot(key);
        return slot == kNotFound ? nullptr : &slots_[slot].value;
    }

    // The value for `key`, inserted as V{} when absent.
    V& operator[](Symbol key) {
        std::size_t slot = findSlot(key);
        if (slot != kNotFound) return slots_[slot].value;
        return slots_[insertNew(key, V{})].value;
    }

    void insertOrAssign(Symbol key, V value) {
        std::size_t slot = findSlot(key);
        if (slot != kNotFound) {
            slots_[slot].value = std::move(value);
        } else {
            insertNew(key, std::move(value));
        }
    }

    // Removes `key`; false when it was absent.
    bool erase(Symbol key) {
        std::size_t hole = findSlot(key);
        if (hole == kNotFound) return false;
        slots_[hole] = Slot{};
        markEmpty(hole);
        --count_;
        // Walk the rest of the probe run. An entry may fill the hole unless
        // its home slot lies cyclically in (hole, here]: then moving it back
        // would put it before its home, where lookups never reach.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t here = (hole + 1) & mask; slots_[here].key != 0; here = (here + 1) & mask) {
            std::size_t home = slots_[here].key & mask;
            bool homeAfterHole = hole < here ? (hole < home && home <= here)
                                             : (hole < home || home <= here);
            if (!homeAfterHole) {
                slots_[hole] = std::move(slots_[here]);
                slots_[here] = Slot{};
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

        Iterator(Vec* slots, std::size_t index) : slots_(slots), index_(index) { skipEmpty(); }
        SlotT& operator*() const { return (*slots_)[index_]; }
        SlotT* operator->() const { return &(*slots_)[index_]; }
        Iterator& operator++() {
            ++index_;
            skipEmpty();
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }
        bool operator!=(const Iterator& other) const { return index_ != other.index_; }

    private:
        void skipEmpty() {
            while (index_ < slots_->size() && (*slots_)[index_].key == 0) ++index_;
        }
        Vec* slots_;
        std::size_t index_;
    };
    using iterator = Iterator<Slot, std::vector<Slot>>;
    using const_iterator = Iterator<const Slot, const std::vector<Slot>>;

    iterator begin() { return iterator(&slots_, 0); }
    iterator end() { return iterator(&slots_, slots_.size()); }
    const_iterator begin() const { return const_iterator(&slots_, 0); }
    const_iterator end() const { return const_iterator(&slots_, slots_.size()); }

private:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    std::size_t findSlot(Symbol key) const {
        if (key == 0 || count_ == 0) return kNotFound;
        const std::size_t mask = slots_.size() - 1;
        const std::size_t home = key & mask;
        if (tracksFilled() && !((filled_ >> home) & 1u)) return kNotFound;
        for (std::size_t slot = home;; slot = (slot + 1) & mask) {
            if (slots_[slot].key == key) return slot;
            if (slots_[slot].key == 0) return kNotFound;
        }
    }

    // The first free slot of `key`'s probe run.
    std::size_t freeSlotFor(Symbol key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = key & mask;
        while (slots_[slot].key != 0) slot = (slot + 1) & mask;
        return slot;
    }

    bool mustGrow() const {
        return count_ * 3 > slots_.size() * 2 || slots_.size() - count_ < 4;
    }

    std::size_t insertNew(Symbol key, V value) {
        assert(key != 0 && "symbol 0 marks an empty slot");
        if (slots_.empty()) slots_.resize(kInitialCapacity);
        if (mustGrow()) grow();
        std::size_t slot = freeSlotFor(key);
        slots_[slot].key = key;
        slots_[slot].value = std::move(value);
        markFilled(slot);
        ++count_;
        return slot;
    }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (Slot& entry : old) {
            if (entry.key == 0) continue;
            slots_[freeSlotFor(entry.key)] = std::move(entry);
        }
    }

    // The mask of filled slots is kept while the capacity is 64 (a map that
    // has grown never shrinks back).
    bool tracksFilled() const { return slots_.size() == kInitialCapacity; }
    void markFilled(std::size_t slot) {
        if (tracksFilled()) filled_ |= std::uint64_t{1} << slot;
    }
    void markEmpty(std::size_t slot) {
        if (tracksFilled()) filled_ &= ~(std::uint64_t{1} << slot);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::uint64_t filled_ = 0;  // bit i: slot i is filled (capacity 64 only)
};

}  // namespace solver
