/*
** A growing byte buffer for the large arrays of a build (the decompressed
** dictd text, the lines, their keys). It grows in place where it can and
** asks for huge pages: on some machines faulting in hundreds of megabytes a
** small page at a time costs more than the rest of the build. Throws
** std::bad_alloc when memory runs out, as the standard containers do.
*/
#ifndef QUILLO_BIG_BUFFER_H
#define QUILLO_BIG_BUFFER_H

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

class BigBuffer {
public:
    BigBuffer() = default;
    ~BigBuffer()
    {
        if (data_ != nullptr)
            munmap(data_, capacity_);
    }
    BigBuffer(const BigBuffer &) = delete;
    BigBuffer &operator=(const BigBuffer &) = delete;

    const char *data() const { return data_; }
    char *data() { return data_; }
    size_t size() const { return size_; }

    void append(const void *bytes, size_t n)
    {
        if (n == 0)
            return;
        if (n > capacity_ - size_)
            Grow(n);
        std::memcpy(data_ + size_, bytes, n);
        size_ += n;
    }

    /* n more bytes at the end, left as they are, for the caller to fill. */
    char *extend(size_t n)
    {
        if (n > capacity_ - size_)
            Grow(n);
        size_ += n;
        return data_ + size_ - n;
    }

    /* The first n bytes only (n <= size()). */
    void shrink(size_t n) { size_ = n < size_ ? n : size_; }

    void swap(BigBuffer &other)
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    /* Empty again; the memory stays for reuse. */
    void clear() { size_ = 0; }

private:
    static constexpr size_t kStep = size_t(2) << 20;  /* one huge page */

    void Grow(size_t n)
    {
        size_t need = size_ + n;
        if (need < size_)
            throw std::bad_alloc();
        size_t cap = capacity_ * 2 > need ? capacity_ * 2 : need;
        cap = (cap + kStep - 1) / kStep * kStep;
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer does not see mremap free the old range, and takes
        // its next owner for a racing thread: move by hand.
        void *p = mmap(nullptr, cap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        if (data_ != nullptr) {
            std::memcpy(p, data_, size_);
            munmap(data_, capacity_);
        }
#else
        void *p = data_ == nullptr ? mmap(nullptr, cap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                   : mremap(data_, capacity_, cap, MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
#endif
        madvise(p, cap, MADV_HUGEPAGE);
        data_ = static_cast<char *>(p);
        capacity_ = cap;
    }

    char *data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

#endif
