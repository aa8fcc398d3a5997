// Base of everything that lives in a scene (game objects and components), and Ref<T>, the
// non-owning handle that tests false once its target has been destroyed.
#pragma once

#include <memory>
#include <string>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // True from the destroy() call until the object is really gone at the end of the frame.
    bool destroyPending() const { return destroyPending_; }

    // Shared liveness cell: points at this object until it is deleted, then at nullptr.
    const std::shared_ptr<Object*>& liveness() const { return liveness_; }

protected:
    std::string name_;

private:
    friend class Engine;
    std::shared_ptr<Object*> liveness_;
    bool destroyPending_ = false;
};

// A handle to an object that does not own it. `!ref` means "none or destroyed".
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), cell_(target ? target->liveness() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return (cell_ && *cell_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        cell_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Object*> cell_;
};

} // namespace engine
