// Weak references between scene objects and components. A handle to something that was
// destroyed reads as empty; it never dangles.
#pragma once

#include <memory>

namespace engine {

// Base of everything a handle can point at (scene objects and components). Owns the small
// shared token that handles watch.
class Object {
public:
    Object() : life_(std::make_shared<Life>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    // False from the moment the object is marked for destruction.
    bool alive() const { return !dead_; }

protected:
    void markDead() {
        dead_ = true;
        life_->alive = false;
    }

private:
    friend class HandleBase;
    struct Life {
        bool alive = true;
    };
    std::shared_ptr<Life> life_;
    bool dead_ = false; // a copy of !life_->alive that the hot loops read without a jump
};

class HandleBase {
public:
    HandleBase() = default;
    explicit HandleBase(Object* o) { reset(o); }

    Object* rawObject() const { return life_ && life_->alive ? ptr_ : nullptr; }
    void reset(Object* o = nullptr) {
        ptr_ = o;
        life_ = o ? o->life_ : nullptr;
    }
    // True when the handle was set to something, even if that thing is gone now.
    bool wasSet() const { return life_ != nullptr; }

private:
    Object* ptr_ = nullptr;
    std::shared_ptr<const Object::Life> life_;
};

template <class T> class Handle : public HandleBase {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : HandleBase(p) {}
    Handle(T& p) : HandleBase(&p) {}
    template <class U>
    requires std::is_base_of_v<T, U> Handle(const Handle<U>& other)
        : HandleBase(static_cast<T*>(other.get())) {}

    T* get() const { return static_cast<T*>(rawObject()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
};

} // namespace engine
