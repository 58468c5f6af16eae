// Named per-element arrays and the containers that keep them the same length.
#pragma once

#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pmp {

class BasePropertyArray {
public:
    explicit BasePropertyArray(const std::string &name) : name_(name) {}
    virtual ~BasePropertyArray() = default;

    virtual void reserve(size_t n) = 0;
    virtual void resize(size_t n) = 0;
    virtual void free_memory() = 0;
    virtual void push_back() = 0;
    virtual void swap(size_t i0, size_t i1) = 0;
    // Swaps every pair; no index is in two pairs.
    virtual void swap_pairs(const std::vector<std::pair<size_t, size_t>> &pairs) = 0;
    virtual std::unique_ptr<BasePropertyArray> clone() const = 0;

    const std::string &name() const { return name_; }

protected:
    std::string name_;
};

template <typename T> class PropertyArray : public BasePropertyArray {
public:
    using value_type = T;
    using vector_type = std::vector<T>;
    // A proxy for bool, whose entries are packed bits.
    using reference = typename vector_type::reference;
    using const_reference = typename vector_type::const_reference;

    PropertyArray(const std::string &name, T default_value = T()) : BasePropertyArray(name), value_(std::move(default_value)) {}

    void reserve(size_t n) override { data_.reserve(n); }
    void resize(size_t n) override { data_.resize(n, value_); }
    void free_memory() override { data_.shrink_to_fit(); }
    void push_back() override { data_.push_back(value_); }
    void swap(size_t i0, size_t i1) override
    {
        T t(data_[i0]);
        data_[i0] = data_[i1];
        data_[i1] = t;
    }
    void swap_pairs(const std::vector<std::pair<size_t, size_t>> &pairs) override
    {
        for (const auto &[i0, i1] : pairs) {
            T t(data_[i0]);
            data_[i0] = data_[i1];
            data_[i1] = t;
        }
    }
    std::unique_ptr<BasePropertyArray> clone() const override
    {
        auto p = std::make_unique<PropertyArray<T>>(name_, value_);
        p->data_ = data_;
        return p;
    }

    reference operator[](size_t i) { return data_[i]; }
    const_reference operator[](size_t i) const { return data_[i]; }

    vector_type &vector() { return data_; }
    const vector_type &vector() const { return data_; }
    const T &default_value() const { return value_; }
    void set_default_value(const T &value) { value_ = value; }

private:
    vector_type data_;
    T value_;
};

// A non-owning handle to an array; invalid when it refers to nothing.
template <typename T> class Property {
public:
    using reference = typename PropertyArray<T>::reference;
    using const_reference = typename PropertyArray<T>::const_reference;

    explicit Property(PropertyArray<T> *p = nullptr) : parray_(p) {}

    void reset() { parray_ = nullptr; }
    explicit operator bool() const { return parray_ != nullptr; }
    bool is_valid() const { return parray_ != nullptr; }

    reference operator[](size_t i) { return (*parray_)[i]; }
    const_reference operator[](size_t i) const { return (*parray_)[i]; }

    std::vector<T> &vector() { return parray_->vector(); }
    const std::vector<T> &vector() const { return parray_->vector(); }
    PropertyArray<T> &array() { return *parray_; }
    const PropertyArray<T> &array() const { return *parray_; }
    const std::string &name() const { return parray_->name(); }

private:
    PropertyArray<T> *parray_;
};

class PropertyContainer {
public:
    PropertyContainer() = default;
    PropertyContainer(const PropertyContainer &) = delete;
    PropertyContainer &operator=(const PropertyContainer &) = delete;
    virtual ~PropertyContainer() { clear(); }

    // Destroys this container's arrays, then clones the other's in its order.
    void copy_from(const PropertyContainer &other)
    {
        if (this == &other)
            return;
        clear();
        parrays_.reserve(other.parrays_.size());
        for (const auto &a : other.parrays_)
            parrays_.push_back(a->clone());
        size_ = other.size_;
    }

    size_t size() const { return size_; }
    size_t n_properties() const { return parrays_.size(); }

    std::vector<std::string> properties() const
    {
        std::vector<std::string> names;
        names.reserve(parrays_.size());
        for (const auto &a : parrays_)
            names.push_back(a->name());
        return names;
    }

    bool exists(const std::string &name) const
    {
        for (const auto &a : parrays_)
            if (a->name() == name)
                return true;
        return false;
    }

    // A name already held, whatever the element type, is refused: the
    // existing array stays as it is and the handle comes back invalid.
    template <typename T> Property<T> add(const std::string &name, const T t = T())
    {
        if (exists(name)) {
            std::cerr << "[PropertyContainer] A property with name \"" << name << "\" already exists. Returning invalid property.\n";
            return Property<T>();
        }
        auto p = std::make_unique<PropertyArray<T>>(name, t);
        p->resize(size_);
        auto *raw = p.get();
        parrays_.push_back(std::move(p));
        return Property<T>(raw);
    }

    // The first array of that name, when its element type is T.
    template <typename T> Property<T> get(const std::string &name) const
    {
        for (const auto &a : parrays_)
            if (a->name() == name)
                return Property<T>(dynamic_cast<PropertyArray<T> *>(a.get()));
        return Property<T>();
    }

    // Destroys the handle's array, keeping the order of the others; false
    // when the array is not in this container.
    template <typename T> bool remove(Property<T> &h)
    {
        if (!h)
            return false;
        for (auto it = parrays_.begin(); it != parrays_.end(); ++it) {
            if (it->get() == &h.array()) {
                parrays_.erase(it);
                h.reset();
                return true;
            }
        }
        return false;
    }

    void clear()
    {
        parrays_.clear();
        size_ = 0;
    }

    void reserve(size_t n) const
    {
        for (const auto &a : parrays_)
            a->reserve(n);
    }
    void resize(size_t n)
    {
        for (const auto &a : parrays_)
            a->resize(n);
        size_ = n;
    }
    void free_memory() const
    {
        for (const auto &a : parrays_)
            a->free_memory();
    }
    void push_back()
    {
        for (const auto &a : parrays_)
            a->push_back();
        ++size_;
    }
    void swap(size_t i0, size_t i1) const
    {
        for (const auto &a : parrays_)
            a->swap(i0, i1);
    }
    // One pass over each array rather than every array for each pair;
    // the array done already is left out.
    void swap_pairs(const std::vector<std::pair<size_t, size_t>> &pairs, const BasePropertyArray *done) const
    {
        for (const auto &a : parrays_)
            if (a.get() != done)
                a->swap_pairs(pairs);
    }

private:
    friend struct SurfaceMeshTestAccess;

    std::vector<std::unique_ptr<BasePropertyArray>> parrays_;
    size_t size_ = 0;
};

} // namespace pmp
