// Shared value types: an insertion-ordered, case-sensitive map and one dynamic value.
// Key order matters: answers and JSON documents are written in insertion order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "src/common/Data.h"

namespace kel {

// Insertion-ordered map with case-sensitive keys. Most maps here are small (tens of keys),
// and a linear search over one vector beats any node-based container there; from
// kComIndice keys on, a hash index of the positions sits beside the vector, so that a map
// built from a request file or a JSON answer of a million keys still takes linear time.
// Keys must not be changed through the iterators (the index would go stale).
template <class T>
class OrderedMap {
public:
    using value_type = std::pair<std::string, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    static constexpr std::size_t kComIndice = 32;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> init) {
        for (const auto& kv : init) set(kv.first, kv.second);
    }
    OrderedMap(const OrderedMap& o) : items_(o.items_) {
        if (o.indice_) indice_ = std::make_unique<Indice>(*o.indice_);
    }
    OrderedMap& operator=(const OrderedMap& o) {
        if (this != &o) *this = OrderedMap(o);
        return *this;
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    // Sets the value; a new key goes at the end, an existing one keeps its place.
    T& set(const std::string& key, T value) {
        if (auto* p = find(key)) {
            *p = std::move(value);
            return *p;
        }
        return acrescenta(key, std::move(value));
    }
    // Like std::map::operator[]: inserts a default value at the end when missing.
    T& operator[](const std::string& key) {
        if (auto* p = find(key)) return *p;
        return acrescenta(key, T{});
    }
    T* find(const std::string& key) {
        const std::size_t i = posicao(key);
        return i < items_.size() ? &items_[i].second : nullptr;
    }
    const T* find(const std::string& key) const {
        const std::size_t i = posicao(key);
        return i < items_.size() ? &items_[i].second : nullptr;
    }
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    // The value, or `def` when the key is missing.
    T get(const std::string& key, T def = T{}) const {
        const T* p = find(key);
        return p ? *p : def;
    }
    bool erase(const std::string& key) {
        const std::size_t i = posicao(key);
        if (i >= items_.size()) return false;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        reindexa(items_.size());
        return true;
    }
    void clear() {
        items_.clear();
        indice_.reset();
    }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const value_type& at(std::size_t i) const { return items_.at(i); }
    bool operator==(const OrderedMap& o) const { return items_ == o.items_; }

private:
    // Open addressing over positions: a slot holds a position + 1 (0: free) in its low 32
    // bits and the high bits of the key's hash above them, so that a probe seldom has to
    // compare keys; the slots are a power of two in number and at most half of them taken.
    struct Indice {
        std::vector<std::uint64_t> vagas;
    };
    static std::size_t hashDe(const std::string& k) { return std::hash<std::string>{}(k); }
    // The hash's high bits: the slot number comes from its low ones.
    static std::uint64_t marca(std::size_t h) { return static_cast<std::uint64_t>(h) & ~0xFFFFFFFFull; }

    // The key's position, or size() when it is missing.
    std::size_t posicao(const std::string& key) const {
        if (indice_) {
            const auto& v = indice_->vagas;
            const std::size_t mascara = v.size() - 1;
            const std::size_t h = hashDe(key);
            const std::uint64_t m = marca(h);
            for (std::size_t i = h & mascara;; i = (i + 1) & mascara) {
                const std::uint64_t vaga = v[i];
                if (vaga == 0) return items_.size();
                const std::size_t p = static_cast<std::size_t>(vaga & 0xFFFFFFFFu) - 1;
                if ((vaga & ~0xFFFFFFFFull) == m && items_[p].first == key) return p;
            }
        }
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].first == key) return i;
        return items_.size();
    }
    void indexa(std::size_t pos) {
        auto& v = indice_->vagas;
        const std::size_t mascara = v.size() - 1;
        const std::size_t h = hashDe(items_[pos].first);
        std::size_t i = h & mascara;
        while (v[i] != 0) i = (i + 1) & mascara;
        v[i] = marca(h) | static_cast<std::uint64_t>(pos + 1);
    }
    T& acrescenta(const std::string& key, T value) {
        items_.emplace_back(key, std::move(value));
        if (indice_ && items_.size() * 2 <= indice_->vagas.size())
            indexa(items_.size() - 1);
        else if (items_.size() >= kComIndice)
            reindexa(items_.size());
        return items_.back().second;
    }
    // A fresh index for at least `chaves` keys, a quarter full then, so that it lasts until
    // the map doubles.
    void reindexa(std::size_t chaves) {
        if (chaves < kComIndice) {
            indice_.reset();
            return;
        }
        std::size_t n = 64;
        while (n < chaves * 4) n *= 2;
        if (!indice_) indice_ = std::make_unique<Indice>();
        indice_->vagas.assign(n, 0);
        for (std::size_t i = 0; i < items_.size(); ++i) indexa(i);
    }

    std::vector<value_type> items_;
    // Behind a pointer, so that small maps (and every Valor) stay small.
    std::unique_ptr<Indice> indice_;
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
