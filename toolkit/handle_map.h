#pragma once
// The hash table behind the application's tables (window handle -> window,
// event number -> connection count). Every message a toolkit window gets
// looks up both, so the lookup is kept to a multiply, a mask and a short
// probe: open addressing with linear probing over a power-of-two number of
// slots (64 to start), and deletion by shifting the run back, so no
// tombstones build up.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace toolkit {

template <typename Key, typename Value>
class HandleMap {
public:
    explicit HandleMap(std::size_t slots = 64) { resize(roundUp(slots)); }

    Value* find(Key key) {
        for (std::size_t i = home(key);; i = next(i)) {
            Slot& slot = mSlots[i];
            if (!slot.used) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }
    const Value* find(Key key) const { return const_cast<HandleMap*>(this)->find(key); }
    bool contains(Key key) const { return find(key) != nullptr; }

    const Value& at(Key key) const {
        const Value* value = find(key);
        if (value == nullptr) throw std::out_of_range("HandleMap::at");
        return *value;
    }

    // The value of `key`, inserted value-initialised when absent.
    Value& operator[](Key key) {
        if (Value* value = find(key)) return *value;
        // At most half full: a key that is absent is found absent in a probe or two.
        if ((mCount + 1) * 2 > mSlots.size()) grow();
        std::size_t i = home(key);
        while (mSlots[i].used) i = next(i);
        mSlots[i] = Slot{key, Value{}, true};
        ++mCount;
        return mSlots[i].value;
    }

    // Removes `key`; moves back the entries of its run that would no longer
    // be found past the hole.
    bool erase(Key key) {
        std::size_t hole = home(key);
        while (mSlots[hole].used && !(mSlots[hole].key == key)) hole = next(hole);
        if (!mSlots[hole].used) return false;
        [[maybe_unused]] Value removed = std::move(mSlots[hole].value);  // released after the table is consistent
        mSlots[hole] = Slot{};
        for (std::size_t i = next(hole); mSlots[i].used; i = next(i)) {
            const std::size_t wanted = home(mSlots[i].key);
            // The entry may stay when its home lies cyclically in (hole, i].
            const bool stays = hole < i ? (wanted > hole && wanted <= i) : (wanted > hole || wanted <= i);
            if (stays) continue;
            mSlots[hole] = std::move(mSlots[i]);
            mSlots[i] = Slot{};
            hole = i;
        }
        --mCount;
        return true;
    }

    std::size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }

    std::vector<Key> keys() const {
        std::vector<Key> all;
        all.reserve(mCount);
        for (const Slot& slot : mSlots)
            if (slot.used) all.push_back(slot.key);
        return all;
    }

private:
    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
    };

    static std::size_t roundUp(std::size_t slots) {
        std::size_t size = 8;
        while (size < slots) size *= 2;
        return size;
    }

    static std::uint64_t bits(Key key) {
        if constexpr (std::is_pointer_v<Key>)
            return reinterpret_cast<std::uintptr_t>(key);
        else
            return static_cast<std::uint64_t>(key);
    }

    // Fibonacci hashing: the top bits of the product are the best mixed.
    std::size_t home(Key key) const { return static_cast<std::size_t>((bits(key) * 0x9E3779B97F4A7C15ull) >> mShift); }
    std::size_t next(std::size_t i) const { return (i + 1) & mMask; }

    void resize(std::size_t size) {
        mSlots = std::vector<Slot>(size);
        mMask = size - 1;
        mShift = 64;
        for (std::size_t n = size; n > 1; n /= 2) --mShift;
        mCount = 0;
    }

    void grow() {
        std::vector<Slot> old = std::move(mSlots);
        resize(old.size() * 2);
        for (Slot& slot : old)
            if (slot.used) (*this)[slot.key] = std::move(slot.value);
    }

    std::vector<Slot> mSlots;
    std::size_t mMask = 0;
    int mShift = 64;  // 64 - log2(slots)
    std::size_t mCount = 0;
};

}  // namespace toolkit
