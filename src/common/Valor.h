// Shared value types: an insertion-ordered, case-sensitive map and one dynamic value.
// Key order matters: answers and JSON documents are written in insertion order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "src/common/Data.h"

namespace kel {

// Insertion-ordered map with case-sensitive keys. Maps here are small (tens of keys),
// so a linear search over one vector beats any node-based container.
template <class T>
class OrderedMap {
public:
    using value_type = std::pair<std::string, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> init) {
        for (const auto& kv : init) set(kv.first, kv.second);
    }

    // Sets the value; a new key goes at the end, an existing one keeps its place.
    T& set(const std::string& key, T value) {
        if (auto* p = find(key)) {
            *p = std::move(value);
            return *p;
        }
        items_.emplace_back(key, std::move(value));
        return items_.back().second;
    }
    // Like std::map::operator[]: inserts a default value at the end when missing.
    T& operator[](const std::string& key) {
        if (auto* p = find(key)) return *p;
        items_.emplace_back(key, T{});
        return items_.back().second;
    }
    T* find(const std::string& key) {
        for (auto& kv : items_)
            if (kv.first == key) return &kv.second;
        return nullptr;
    }
    const T* find(const std::string& key) const {
        for (const auto& kv : items_)
            if (kv.first == key) return &kv.second;
        return nullptr;
    }
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    // The value, or `def` when the key is missing.
    T get(const std::string& key, T def = T{}) const {
        const T* p = find(key);
        return p ? *p : def;
    }
    bool erase(const std::string& key) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->first == key) {
                items_.erase(it);
                return true;
            }
        return false;
    }
    void clear() { items_.clear(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const value_type& at(std::size_t i) const { return items_.at(i); }
    bool operator==(const OrderedMap& o) const { return items_ == o.items_; }

private:
    std::vector<value_type> items_;
};

// Text-to-text map: request and answer fields.
using Campos = OrderedMap<std::string>;

// A number keeps the count of decimals it was written with, so that 12.50 stays "12.50".
struct Numero {
    double valor = 0;
    int decimais = 0;
    bool operator==(const Numero& o) const { return valor == o.valor && decimais == o.decimais; }
};

class Valor;
using Lista = std::vector<Valor>;
using Mapa = OrderedMap<Valor>;

// One dynamic value: empty, text, number, logical, date, list or map.
class Valor {
public:
    enum class Tipo { Nulo, Texto, Numero, Logico, Data, Lista, Mapa };

    Valor() = default;
    Valor(std::nullptr_t) {}
    Valor(const char* s) : v_(std::string(s)) {}
    Valor(std::string s) : v_(std::move(s)) {}
    Valor(bool b) : v_(b) {}
    Valor(int n) : v_(kel::Numero{static_cast<double>(n), 0}) {}
    Valor(long n) : v_(kel::Numero{static_cast<double>(n), 0}) {}
    Valor(long long n) : v_(kel::Numero{static_cast<double>(n), 0}) {}
    Valor(double d, int decimais) : v_(kel::Numero{d, decimais}) {}
    Valor(kel::Numero n) : v_(n) {}
    Valor(kel::Data d) : v_(d) {}
    Valor(Lista l) : v_(std::move(l)) {}
    Valor(Mapa m) : v_(std::move(m)) {}

    Tipo tipo() const { return static_cast<Tipo>(v_.index()); }
    bool nulo() const { return tipo() == Tipo::Nulo; }
    bool isTexto() const { return tipo() == Tipo::Texto; }
    bool isNumero() const { return tipo() == Tipo::Numero; }
    bool isLogico() const { return tipo() == Tipo::Logico; }
    bool isData() const { return tipo() == Tipo::Data; }
    bool isLista() const { return tipo() == Tipo::Lista; }
    bool isMapa() const { return tipo() == Tipo::Mapa; }

    // Typed access; a value of another type reads as the type's empty value.
    const std::string& texto() const;
    double numero() const { return isNumero() ? std::get<kel::Numero>(v_).valor : 0.0; }
    int decimais() const { return isNumero() ? std::get<kel::Numero>(v_).decimais : 0; }
    bool logico() const { return isLogico() && std::get<bool>(v_); }
    kel::Data data() const { return isData() ? std::get<kel::Data>(v_) : kel::Data{}; }
    const Lista& lista() const;
    const Mapa& mapa() const;
    Lista& lista();  // turns the value into a list when it is not one
    Mapa& mapa();    // turns the value into a map when it is not one

    bool operator==(const Valor& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, std::string, kel::Numero, bool, kel::Data, Lista, Mapa> v_;
};

}  // namespace kel
