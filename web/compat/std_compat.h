// What the browser build's standard library and SDL headers lack: std::atomic_ref (on the
// compiler's atomic built-ins), std::bit_cast and SDL's CD-ROM start-up flag (which the
// browser's SDL ignores). Included before every source of the page's build
// (runtime/platform/CMakeLists.txt).
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <atomic>
#include <type_traits>

#ifndef SDL_INIT_CDROM
// Defined only when the SDL header lacks it, so code that passes the flag to SDL's start-up still
// compiles.
#define SDL_INIT_CDROM 0x00000100
#endif

#if !defined(__cpp_lib_bit_cast)
namespace std {
// Reinterprets the bytes of from as a To, and can be used in constant expressions; a float to a
// 32-bit unsigned integer passes the size check (4 and 4 bytes), while a double to one fails to
// compile.
template <typename To, typename From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if !defined(__cpp_lib_atomic_ref)
namespace std {

// Holds only a pointer to the object it refers to, so copies and every atomic_ref made on the same
// object act on the same memory through the compiler's built-ins; the object must outlive them.
template <typename T>
class atomic_ref {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    using value_type = T;
    // A null second argument asks about an object of the size's usual alignment.
    static constexpr bool is_always_lock_free = __atomic_always_lock_free(sizeof(T), 0);

    explicit atomic_ref(T& object) noexcept : object_(&object) {}
    atomic_ref(const atomic_ref&) noexcept = default;
    atomic_ref& operator=(const atomic_ref&) = delete;

    T load(memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_load_n(object_, Order(order));
    }
    void store(T value, memory_order order = memory_order_seq_cst) const noexcept {
        __atomic_store_n(object_, value, Order(order));
    }
    T exchange(T value, memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_exchange_n(object_, value, Order(order));
    }
    bool compare_exchange_strong(T& expected, T desired,
                                 memory_order order = memory_order_seq_cst) const noexcept {
        // On failure the built-in writes the value it found into expected, so a retry loop can
        // start from it; the weak form, which passes true, may also fail while the values match.
        return __atomic_compare_exchange_n(object_, &expected, desired, false, Order(order),
                                           Failure(order));
    }
    bool compare_exchange_weak(T& expected, T desired,
                               memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_compare_exchange_n(object_, &expected, desired, true, Order(order),
                                           Failure(order));
    }
    T fetch_add(T value, memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_fetch_add(object_, value, Order(order));
    }
    T fetch_sub(T value, memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_fetch_sub(object_, value, Order(order));
    }
    T fetch_and(T value, memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_fetch_and(object_, value, Order(order));
    }
    T fetch_or(T value, memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_fetch_or(object_, value, Order(order));
    }
    // Reads with sequential consistency, as load() does by default.
    operator T() const noexcept { return load(); }

  private:
    // Maps each standard order to the built-in's constant; seq_cst falls to the default branch.
    static constexpr int Order(memory_order order) {
        switch (order) {
            case memory_order_relaxed:
                return __ATOMIC_RELAXED;
            case memory_order_consume:
                return __ATOMIC_CONSUME;
            case memory_order_acquire:
                return __ATOMIC_ACQUIRE;
            case memory_order_release:
                return __ATOMIC_RELEASE;
            case memory_order_acq_rel:
                return __ATOMIC_ACQ_REL;
            default:
                return __ATOMIC_SEQ_CST;
        }
    }
    // A failed exchange only loads: it can neither release nor be stronger than the success.
    static constexpr int Failure(memory_order order) {
        // For example, release fails as relaxed, acq_rel fails as acquire, and acquire or seq_cst
        // fail with the same order as success.
        switch (order) {
            case memory_order_release:
                return __ATOMIC_RELAXED;
            case memory_order_acq_rel:
                return __ATOMIC_ACQUIRE;
            default:
                return Order(order);
        }
    }
    // Never null, since it is only set from a reference.
    T* object_;
};

}  // namespace std
#endif
