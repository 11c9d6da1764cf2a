// The reference count of a COM-shaped host object: one count for every interface it
// implements, and the object deletes itself when the last reference goes.
#pragma once

#include <utility>

#include <windows.h>

namespace host {

template <class... Interfaces>
class ReferenceCounted : public Interfaces... {
 public:
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ReferenceCounted() = default;
  virtual ~ReferenceCounted() = default;

 private:
  ULONG references_ = 1;
};

// One reference on a COM-shaped object, given back when replaced or destroyed.
template <class T>
class Held {
 public:
  Held() = default;
  Held(Held&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Held& operator=(Held&& other) noexcept {
    if (this != &other) {
      if (object_) object_->Release();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (object_) object_->Release();
  }
  void Hold(T* object) {
    if (object) object->AddRef();
    if (object_) object_->Release();
    object_ = object;
  }
  T* Get() const { return object_; }

 private:
  T* object_ = nullptr;
};

}  // namespace host
