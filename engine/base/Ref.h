#pragma once
// Intrusive reference counting for nodes and other shared engine objects.
//
// An object starts with one reference, owned by its creator. `autorelease()` hands that
// reference to the autorelease pool, which releases it when the pool is drained at the end
// of the frame; by then a parent, a container or a RefPtr has retained the object or it goes.
// Main thread only: counts are not atomic.

#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() {
        assert(refs_ > 0);
        ++refs_;
    }
    /// Drops one reference; deletes the object when none is left.
    void release();
    /// Gives the creator's reference to the autorelease pool; returns this.
    Ref* autorelease();
    int referenceCount() const { return refs_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    template <class T>
    friend class WeakRef;
    // Made on the first WeakRef, dropped as the last reference goes (before the destructors
    // run), so a WeakRef never sees an object that is being destroyed.
    std::weak_ptr<const void> weakAnchor() const;

    int refs_ = 1;
    mutable std::shared_ptr<const void> anchor_;
};

/// Holds the references handed over by autorelease() until drain() at the end of the frame.
/// Main thread only. Objects still held when the process ends are not released.
class AutoreleasePool {
public:
    static AutoreleasePool& i();
    /// Takes over one reference to object (the same object may be added more than once, one
    /// reference each time).
    void add(Ref* object) { objects_.push_back(object); }
    /// Releases every object added so far, once per add, in the order they were added. Objects
    /// added while draining (by destructors) wait for the next drain. Calling drain from inside
    /// a drain is a programming error: it asserts and does nothing.
    void drain();
    /// Number of references waiting for the next drain.
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;  // kept to reuse its capacity: draining allocates nothing
    bool inDrain_ = false;
};

/// A retaining pointer: holds one reference to a Ref-derived object while it lives. Taking a
/// raw pointer retains it, so `RefPtr<T> p(createAutoreleased<T>())` keeps the object past the
/// drain; `RefPtr<T>(new T)` would keep the creator's reference as well and leak it.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator!=(const RefPtr& o) const { return p_ != o.p_; }
    void reset() { *this = RefPtr(); }

private:
    T* p_ = nullptr;
};

/// A non-owning pointer that knows when its object is gone: get() gives the object while it
/// lives and nullptr once its last reference was released. For callbacks that may come after
/// their object (a server reply after its screen left). Main thread only, like the counts.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) : p_(p) {
        if (p_) anchor_ = p_->weakAnchor();
    }
    T* get() const { return anchor_.expired() ? nullptr : p_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* p_ = nullptr;
    std::weak_ptr<const void> anchor_;
};

/// Creates a T with `new (std::nothrow)`, runs init(args...); on success marks it for automatic
/// release and returns it (the pool holds the only reference: retain it to keep it), otherwise
/// deletes it and returns nullptr. The standard create(). init() must not retain or
/// autorelease the object itself.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace engine
