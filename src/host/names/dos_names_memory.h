// Blocks of a megabyte or more straight from the system, for the big tables
// of a directory's names: dropped, they go back to it at once. The heap
// would keep them, and raises its own bound for mapping as it frees them,
// so a million-entry directory would leave tens of megabytes behind.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <vector>

namespace bp::dosfs {

template <class T>
struct mapped_allocator {
    using value_type = T;
    static constexpr std::size_t mapped_from = std::size_t{1} << 20;
    mapped_allocator() = default;
    template <class U>
    mapped_allocator(const mapped_allocator<U>&) {}
    T* allocate(std::size_t n) {
        std::size_t bytes = n * sizeof(T);
        if (bytes < mapped_from) return static_cast<T*>(::operator new(bytes));
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        std::size_t bytes = n * sizeof(T);
        if (bytes < mapped_from) ::operator delete(p);
        else ::munmap(p, bytes);
    }
    template <class U>
    bool operator==(const mapped_allocator<U>&) const { return true; }
};

template <class T>
using mapped_vector = std::vector<T, mapped_allocator<T>>;

}  // namespace bp::dosfs
