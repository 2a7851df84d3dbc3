/*
 * Packs and unpacks the pieces of an index bag and builds a complete one from tags whose rows are
 * already sorted. A No holds its keys at full width; decodifica fills one from a page, codifica
 * packs it again, and guardado is the single rule for how many bytes of a key a leaf stores. monta
 * runs arvore once per tag, puts the returned root offset into a header from montaCabecalho, and
 * runs arvore a last time for the directory, whose entries are the offsets of those headers. No
 * does not check key order: callers must insert at the right position.
 */
#include "src/tabelas/Cdx.h"

#include <algorithm>
#include <cstring>

#include "src/common/Data.h"
#include "src/tabelas/Arquivo.h"

namespace kel::dbf::cdx {

namespace {

constexpr std::size_t kInicioFolha = 24;  // first entry of a leaf node
// Attributes (2), entry count (2) and the two sibling links (4 + 4) make 12 bytes. A leaf adds its
// free space, masks and bit widths, which brings it to 24.
constexpr std::size_t kInicioInterno = 12;
constexpr char kMarcaSelo[4] = {'K', 'L', 'V', 1};

// These helpers move one byte at a time, so the file layout does not depend on the byte order or
// alignment rules of the machine.
void poeLE16(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}
void poeLE32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void poeLE64(char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void poeBE32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
}
// The casts to unsigned char matter: where char is signed, a byte of 0x80 or more would otherwise
// extend its sign over the higher bits.
std::uint32_t leLE16(const char* p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}
std::uint32_t leLE32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
std::uint64_t leLE64(const char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
std::uint32_t leBE32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// Bits that count 0..n.
int bitsPara(std::uint64_t n) {
    // Starts at 1, so even n = 0 gets a bit. For n = 10 the loop passes 2, 4 and 8 and stops at
    // 16, giving 4.
    int b = 1;
    while (b < 64 && (std::uint64_t{1} << b) <= n) ++b;
    return b;
}

// How a leaf packs its entries: the duplicate and trailing counts take enough bits for the
// key width, the record number the rest of the smallest whole number of bytes (at least 3).
struct Empacotamento {
    int bitsReg, bitsDup, bitsRabo, bytes;
};
// With width 10 both counts take 4 bits. A highest record of 1000 needs 10 bits, so 18 bits round
// up to 3 bytes and the record number gets the remaining 16; a record 70000 needs 17 bits and
// pushes every entry of the leaf to 4 bytes.
Empacotamento empacotamento(std::size_t largura, std::uint32_t maiorRegistro) {
    Empacotamento p{};
    p.bitsDup = p.bitsRabo = bitsPara(largura);
    p.bytes = std::max(3, (bitsPara(maiorRegistro) + p.bitsDup + p.bitsRabo + 7) / 8);
    p.bitsReg = std::min(32, p.bytes * 8 - p.bitsDup - p.bitsRabo);
    return p;
}

// Counts filler from the end and stops at the full width, so a key of nothing but filler gives n =
// largura.
std::size_t rabo(const char* k, std::size_t largura, char enchimento) {
    std::size_t n = 0;
    while (n < largura && k[largura - 1 - n] == enchimento) ++n;
    return n;
}

// The byte is taken as unsigned before the xor, so the checksum comes out the same whether char is
// signed or not.
std::uint32_t fnv1a(const char* p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
    return h;
}

// Changes only a to z and leaves other bytes alone, so tag names do not depend on the process
// locale.
std::string maiusculas(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Nodes

No::No(bool folha, std::size_t largura, char enchimento) : folha_(folha), largura_(largura), enchimento_(enchimento) {}

// Duplicate count: shared leading bytes, limited to the stored part of both keys so that a
// reader that restores dropped bytes with another filler still rebuilds the key.
std::size_t No::guardado(const char* anterior, const char* k) const {
    // With width 10, "MARIA" after "MARCO" has 5 trailing blanks and shares "MAR", so 10 - 3 - 5 =
    // 2 bytes ("IA") are stored. A key equal to its predecessor stores none.
    std::size_t t = rabo(k, largura_, enchimento_);
    std::size_t d = 0;
    // The first entry of a leaf has no predecessor and keeps its duplicate count at 0, so each
    // leaf can be read without its neighbours.
    if (anterior) {
        std::size_t lim = std::min(largura_ - t, largura_ - rabo(anterior, largura_, enchimento_));
        while (d < lim && anterior[d] == k[d]) ++d;
    }
    return largura_ - d - t;
}

std::size_t No::tamanho() const {
    // An interior entry is the whole key plus record number and child page, 4 bytes each, so only
    // the count of entries matters.
    if (!folha_) return kInicioInterno + quantos() * (largura_ + 8);
    return kInicioFolha + quantos() * static_cast<std::size_t>(empacotamento(largura_, maiorRegistro_).bytes) + guardados_;
}

std::size_t No::tamanhoCom(const char* k, std::uint32_t r) const {
    std::size_t n = quantos() + 1;
    // Only the last key counts as predecessor because the entry is measured as an append. A record
    // above the current highest can widen the entries already there, hence the packing is computed
    // anew.
    std::size_t g = guardados_ + guardado(quantos() ? chave(quantos() - 1) : nullptr, k);
    return kInicioFolha + n * static_cast<std::size_t>(empacotamento(largura_, std::max(maiorRegistro_, r)).bytes) + g;
}

// The byte count is adjusted before the vectors change, while chave(i) still names the entry that
// will follow the new one. k must not point into this node's own keys, since the insertion moves
// them.
void No::insere(std::size_t i, const char* k, std::uint32_t r, std::uint32_t f) {
    if (folha_) {
        const char* antes = i ? chave(i - 1) : nullptr;
        guardados_ += guardado(antes, k);
        // The entry that follows gets a new predecessor, so its old stored size is taken out and
        // the one measured against k goes in.
        if (i < quantos()) guardados_ = guardados_ - guardado(antes, chave(i)) + guardado(k, chave(i));
        maiorRegistro_ = std::max(maiorRegistro_, r);
    } else {
        filhos_.insert(filhos_.begin() + static_cast<std::ptrdiff_t>(i), f);
    }
    chaves_.insert(chaves_.begin() + static_cast<std::ptrdiff_t>(i * largura_), k, k + largura_);
    registros_.insert(registros_.begin() + static_cast<std::ptrdiff_t>(i), r);
}

// maiorRegistro_ is not lowered when the highest record leaves. The size may then be larger than
// strictly needed, but it still agrees with codifica, which packs with the same value.
void No::remove(std::size_t i) {
    if (folha_) {
        const char* antes = i ? chave(i - 1) : nullptr;
        guardados_ -= guardado(antes, chave(i));
        // The entry after the removed one is now compressed against the key before the gap, which
        // may share fewer bytes and so store more.
        if (i + 1 < quantos()) guardados_ = guardados_ - guardado(chave(i), chave(i + 1)) + guardado(antes, chave(i + 1));
    } else {
        filhos_.erase(filhos_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    auto ini = chaves_.begin() + static_cast<std::ptrdiff_t>(i * largura_);
    chaves_.erase(ini, ini + static_cast<std::ptrdiff_t>(largura_));
    registros_.erase(registros_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Overwrites in place without touching guardados_. That is enough for an interior node, whose size
// does not depend on key contents.
void No::trocaChave(std::size_t i, const char* k, std::uint32_t r) {
    std::memcpy(chaves_.data() + i * largura_, k, largura_);
    registros_[i] = r;
}

No No::parte(std::size_t de) {
    // The new node starts with raiz false and no siblings; linking it into the level is left to
    // the caller.
    No novo(folha_, largura_, enchimento_);
    novo.chaves_.assign(chaves_.begin() + static_cast<std::ptrdiff_t>(de * largura_), chaves_.end());
    novo.registros_.assign(registros_.begin() + static_cast<std::ptrdiff_t>(de), registros_.end());
    chaves_.resize(de * largura_);
    registros_.resize(de);
    if (!folha_) {
        novo.filhos_.assign(filhos_.begin() + static_cast<std::ptrdiff_t>(de), filhos_.end());
        filhos_.resize(de);
    }
    // The first key that moved has lost its predecessor and must now be stored without duplicates,
    // so both halves are measured afresh.
    recalcula();
    novo.recalcula();
    return novo;
}

void No::recalcula() {
    guardados_ = 0;
    maiorRegistro_ = 0;
    if (!folha_) return;
    for (std::size_t i = 0; i < quantos(); ++i) {
        guardados_ += guardado(i ? chave(i - 1) : nullptr, chave(i));
        maiorRegistro_ = std::max(maiorRegistro_, registros_[i]);
    }
}

// Checks each count and width before using it to address the page. When it returns false, no may
// already be partly overwritten and must not be used.
bool decodifica(const char* pg, std::size_t largura, char enchimento, No& no) {
    const std::uint32_t atributos = leLE16(pg);
    const std::size_t n = leLE16(pg + 2);
    // Bit 0 of the attributes marks the root and bit 1 a leaf; a page with any other bit set is
    // refused.
    if (largura == 0 || largura > 240 || (atributos & ~3u) != 0) return false;
    no = No((atributos & 2) != 0, largura, enchimento);
    no.raiz = (atributos & 1) != 0;
    no.esquerda = leLE32(pg + 4);
    no.direita = leLE32(pg + 8);
    if (!no.folha_) {
        if (kInicioInterno + n * (largura + 8) > kPagina) return false;
        no.chaves_.resize(n * largura);
        no.registros_.resize(n);
        no.filhos_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const char* e = pg + kInicioInterno + i * (largura + 8);
            std::memcpy(no.chaves_.data() + i * largura, e, largura);
            no.registros_[i] = leBE32(e + largura);
            no.filhos_[i] = leBE32(e + largura + 4);
        }
        return true;
    }
    const std::uint32_t mascaraReg = leLE32(pg + 14);
    const unsigned mascaraDup = static_cast<unsigned char>(pg[18]), mascaraRabo = static_cast<unsigned char>(pg[19]);
    const int bitsReg = static_cast<unsigned char>(pg[20]), bitsDup = static_cast<unsigned char>(pg[21]);
    const int bitsRabo = static_cast<unsigned char>(pg[22]), bytes = static_cast<unsigned char>(pg[23]);
    // At most 8 bytes per entry, so that a packed entry fits the 64-bit value below, and the entry
    // table itself must end inside the page.
    if (bytes < 1 || bytes > 8 || bitsReg < 1 || bitsReg > 32 || bitsReg + bitsDup + bitsRabo > bytes * 8 ||
        kInicioFolha + n * static_cast<std::size_t>(bytes) > kPagina)
        return false;
    // Keys are read downwards from the end of the page while entries grow upwards from its start;
    // usado is the floor the keys must not cross.
    std::size_t fim = kPagina;
    const std::size_t usado = kInicioFolha + n * static_cast<std::size_t>(bytes);
    no.chaves_.resize(n * largura);
    no.registros_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t v = 0;
        for (int b = 0; b < bytes; ++b)
            v |= std::uint64_t{static_cast<unsigned char>(pg[kInicioFolha + i * static_cast<std::size_t>(bytes) + static_cast<std::size_t>(b)])}
                 << (8 * b);
        // The record number lies in the low bits, then duplicates, then trailing count. With 16, 4
        // and 4 bits, 0x530007 is record 7, 3 duplicates and 5 trailing bytes.
        const std::size_t d = (v >> bitsReg) & mascaraDup, t = (v >> (bitsReg + bitsDup)) & mascaraRabo;
        // A first entry with duplicates would copy from before the start of the key buffer.
        if (d + t > largura || (i == 0 && d > 0)) return false;
        const std::size_t resto = largura - d - t;
        if (fim < usado + resto) return false;
        fim -= resto;
        char* k = no.chaves_.data() + i * largura;
        // The previous key is already restored to full width, so its leading bytes can be copied
        // straight from the slot before.
        if (d) std::memcpy(k, k - largura, d);
        std::memcpy(k + d, pg + fim, resto);
        std::memset(k + d + resto, enchimento, t);
        no.registros_[i] = static_cast<std::uint32_t>(v & mascaraReg);
    }
    // The size is measured by our own packing rule, not by what the page used, because a page from
    // another writer may be packed differently and codifica will rewrite it our way.
    no.recalcula();
    return true;
}

void codifica(const No& no, char* pg) {
    // Zeroing first leaves no stale bytes in the gap between entries and keys, so equal nodes give
    // equal pages.
    std::memset(pg, 0, kPagina);
    poeLE16(pg, (no.folha_ ? 2u : 0u) | (no.raiz ? 1u : 0u));
    poeLE16(pg + 2, static_cast<std::uint32_t>(no.quantos()));
    poeLE32(pg + 4, no.esquerda);
    poeLE32(pg + 8, no.direita);
    const std::size_t L = no.largura_;
    if (!no.folha_) {
        for (std::size_t i = 0; i < no.quantos(); ++i) {
            char* e = pg + kInicioInterno + i * (L + 8);
            std::memcpy(e, no.chave(i), L);
            poeBE32(e + L, no.registros_[i]);
            poeBE32(e + L + 4, no.filhos_[i]);
        }
        return;
    }
    const Empacotamento p = empacotamento(L, no.maiorRegistro_);
    // Shifting a 32-bit value by 32 is undefined, so the full mask is written out as its own case.
    poeLE32(pg + 14, p.bitsReg >= 32 ? 0xFFFFFFFFu : ((1u << p.bitsReg) - 1));
    pg[18] = static_cast<char>((1u << p.bitsDup) - 1);
    pg[19] = static_cast<char>((1u << p.bitsRabo) - 1);
    pg[20] = static_cast<char>(p.bitsReg);
    pg[21] = static_cast<char>(p.bitsDup);
    pg[22] = static_cast<char>(p.bitsRabo);
    pg[23] = static_cast<char>(p.bytes);
    std::size_t fim = kPagina;
    for (std::size_t i = 0; i < no.quantos(); ++i) {
        const char* k = no.chave(i);
        const std::size_t resto = no.guardado(i ? no.chave(i - 1) : nullptr, k);
        const std::size_t t = rabo(k, L, no.enchimento_);
        // guardado returns width minus duplicates minus trailing bytes, so the duplicate count
        // follows from the other two and agrees with the size kept in guardados_.
        const std::size_t d = L - t - resto;
        const std::uint64_t v = no.registros_[i] | (std::uint64_t{d} << p.bitsReg) | (std::uint64_t{t} << (p.bitsReg + p.bitsDup));
        char* e = pg + kInicioFolha + i * static_cast<std::size_t>(p.bytes);
        for (int b = 0; b < p.bytes; ++b) e[b] = static_cast<char>((v >> (8 * b)) & 0xFF);
        fim -= resto;
        std::memcpy(pg + fim, k + d, resto);
    }
    // Free bytes between the entries and the lowest key. One entry of 3 bytes with a 5-byte key
    // leaves 507 - 27 = 480.
    poeLE16(pg + 12, static_cast<std::uint32_t>(fim - (kInicioFolha + no.quantos() * static_cast<std::size_t>(p.bytes))));
}

// ---------------------------------------------------------------------------------------
// Headers and the seal

std::string montaCabecalho(const CabecalhoTag& c) {
    std::string h(kCabecalho, '\0');
    poeLE32(h.data(), c.raiz);
    poeLE32(h.data() + 4, kNenhum);  // no free pages
    poeLE16(h.data() + 12, static_cast<std::uint32_t>(c.largura));
    h[14] = static_cast<char>(c.opcoes);
    h[15] = 1;  // signature
    // 510 bytes of expression, its terminating zero and one byte for the empty FOR clause fill
    // exactly the 512 bytes of the header's second half. A longer expression is cut.
    const std::size_t expr = std::min<std::size_t>(c.expressao.size(), 510);
    const std::size_t lenChave = expr + 1, lenFor = 1;
    poeLE16(h.data() + 502, 0);  // ascending
    poeLE16(h.data() + 504, static_cast<std::uint32_t>(lenChave + lenFor));
    poeLE16(h.data() + 506, static_cast<std::uint32_t>(lenFor));
    poeLE16(h.data() + 510, static_cast<std::uint32_t>(lenChave));
    std::memcpy(h.data() + 512, c.expressao.data(), expr);
    return h;
}

// Reads up to kCabecalho bytes from h. The fields of c are set before the checks, so they mean
// nothing when the result is false.
bool leCabecalho(const char* h, CabecalhoTag& c) {
    c.raiz = leLE32(h);
    c.largura = leLE16(h + 12);
    c.opcoes = static_cast<std::uint8_t>(h[14]);
    const std::size_t lenChave = leLE16(h + 510);
    if (c.raiz % kPagina != 0 || c.largura == 0 || c.largura > 240 || leLE16(h + 502) != 0 || lenChave == 0 ||
        lenChave > 512 || leLE16(h + 506) > 1)
        return false;
    const char* e = h + 512;
    // lenChave counts the terminator, and strnlen stops at it or at the stated length, so an
    // unterminated expression does not run past the header.
    c.expressao.assign(e, strnlen(e, lenChave));
    return true;
}

std::string codificaSelo(const Selo& s) {
    std::string b(kTamanhoSelo, '\0');
    std::memcpy(b.data(), kMarcaSelo, 4);
    b[4] = s.estado;
    poeLE32(b.data() + 8, s.geracao);
    poeLE32(b.data() + 12, s.registros);
    poeLE64(b.data() + 16, s.tamanhoTabela);
    poeLE64(b.data() + 24, static_cast<std::uint64_t>(s.alteracaoTabela));
    // The checksum covers the first 36 bytes, including the zeroed unused ones, and sits right
    // after them; fields must be written before this line.
    poeLE32(b.data() + 36, fnv1a(b.data(), 36));
    return b;
}

bool decodificaSelo(const char* b, Selo& s) {
    // The mark is compared first and then the checksum, so a seal of which only some bytes reached
    // the disk is refused along with foreign bytes.
    if (std::memcmp(b, kMarcaSelo, 4) != 0 || leLE32(b + 36) != fnv1a(b, 36)) return false;
    s.estado = b[4];
    if (s.estado != Selo::kLimpo && s.estado != Selo::kEmUso && s.estado != Selo::kSubstituido) return false;
    s.geracao = leLE32(b + 8);
    s.registros = leLE32(b + 12);
    s.tamanhoTabela = leLE64(b + 16);
    s.alteracaoTabela = static_cast<std::int64_t>(leLE64(b + 24));
    return true;
}

// ---------------------------------------------------------------------------------------
// The whole bag

std::string chaveData(const std::string& aaaammdd) {
    // Stays 0 when the text is short, has a non-digit or names an impossible month or day, so such
    // text gets the same key as a blank date.
    double v = 0;
    auto digito = [&](std::size_t i) { return i < aaaammdd.size() && aaaammdd[i] >= '0' && aaaammdd[i] <= '9'; };
    bool ok = aaaammdd.size() >= 8;
    for (std::size_t i = 0; ok && i < 8; ++i) ok = digito(i);
    if (ok) {
        int a = std::stoi(aaaammdd.substr(0, 4)), m = std::stoi(aaaammdd.substr(4, 2)), d = std::stoi(aaaammdd.substr(6, 2));
        if (a > 0 && m >= 1 && m <= 12 && d >= 1 && d <= 31) v = static_cast<double>(Data::juliano(a, m, d));
    }
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // Day 0 gives 80 followed by seven zero bytes, and 1.0 (3F F0 ...) gives BF F0 ..., which
    // sorts after it. Negative values have all bits inverted, so that larger magnitudes come
    // first.
    if (bits >> 63)
        bits = ~bits;
    else
        bits |= std::uint64_t{1} << 63;
    std::string k(8, '\0');
    for (int i = 0; i < 8; ++i) k[i] = static_cast<char>((bits >> (8 * (7 - i))) & 0xFF);
    return k;
}

namespace {

// Lays out one index from `base` on, leaves packed full from the left, and appends its
// pages to `saida`; returns the root's offset.
template <class Chave>
std::uint32_t arvore(std::size_t largura, char enchimento, std::size_t quantos, Chave chave,
                     const std::vector<std::uint32_t>& registros, std::uint32_t base, std::string& saida) {
    std::vector<No> nivel;
    // A tag without rows still gets this one empty leaf, which becomes its root.
    nivel.emplace_back(true, largura, enchimento);
    for (std::size_t i = 0; i < quantos; ++i) {
        const char* k = chave(i);
        // The first entry goes in unmeasured, so a new leaf is opened only when an entry is about
        // to enter it; no leaf is left empty when there are several.
        if (nivel.back().quantos() > 0 && nivel.back().tamanhoCom(k, registros[i]) > kPagina)
            nivel.emplace_back(true, largura, enchimento);
        nivel.back().insere(nivel.back().quantos(), k, registros[i]);
    }
    std::uint32_t proxima = base;
    std::vector<std::uint32_t> offsets;
    // Each turn writes one whole level and builds the one above it. A level's offsets are fixed
    // before encoding because each node names its right sibling too.
    while (true) {
        offsets.resize(nivel.size());
        for (std::size_t j = 0; j < nivel.size(); ++j) offsets[j] = proxima + static_cast<std::uint32_t>(j * kPagina);
        proxima += static_cast<std::uint32_t>(nivel.size() * kPagina);
        const bool raiz = nivel.size() == 1;
        std::string paginas(nivel.size() * kPagina, '\0');
        for (std::size_t j = 0; j < nivel.size(); ++j) {
            nivel[j].raiz = raiz;
            nivel[j].esquerda = j == 0 ? kNenhum : offsets[j - 1];
            nivel[j].direita = j + 1 == nivel.size() ? kNenhum : offsets[j + 1];
            codifica(nivel[j], paginas.data() + j * kPagina);
        }
        saida += paginas;
        // A level of one node is the root, so it is written after everything below it, and its
        // offset is what the tag header must point to.
        if (raiz) return offsets[0];
        // The level above: each entry carries the last key of its child.
        const std::size_t porNo = (kPagina - kInicioInterno) / (largura + 8);
        std::vector<No> acima;
        for (std::size_t j = 0; j < nivel.size(); ++j) {
            // For width 10 a node takes (512 - 12) / 18 = 27 children. Even width 240 leaves room
            // for 2, so each level is smaller than the one below and the loop ends.
            if (j % porNo == 0) acima.emplace_back(false, largura, enchimento);
            const No& f = nivel[j];
            acima.back().insere(acima.back().quantos(), f.chave(f.quantos() - 1), f.registro(f.quantos() - 1), offsets[j]);
        }
        nivel = std::move(acima);
    }
}

}  // namespace

Resultado monta(const std::vector<TagBag>& tags, const Selo& selo, std::string& saida) {
    // Directory first, then each tag's header followed by its pages.
    std::vector<std::string> nomes;
    for (auto& t : tags) nomes.push_back(maiusculas(t.nome).substr(0, kLarguraNome));

    std::string corpo;
    std::vector<std::uint32_t> offsetTag(tags.size());
    // Assumes the directory takes exactly one page after its header: 1024 + 512 = 1536. The first
    // tag's header goes there and its pages start at 2560.
    const auto base = static_cast<std::uint32_t>(kCabecalho + kPagina);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const TagBag& t = tags[i];
        // Follows the sort order to the record number and from there to the key, so the keys
        // themselves stay in record order and are not copied.
        auto chave = [&](std::size_t j) { return t.chaves + static_cast<std::size_t>(t.ordem[j]) * t.largura; };
        const std::uint32_t inicio = base + static_cast<std::uint32_t>(corpo.size());
        offsetTag[i] = inicio;
        std::string paginas;
        const std::uint32_t raiz =
            arvore(t.largura, t.enchimento, t.ordem.size(), chave, t.ordem, inicio + static_cast<std::uint32_t>(kCabecalho), paginas);
        corpo += montaCabecalho(CabecalhoTag{raiz, t.largura, 0x60, t.expressao});  // compact, compound
        corpo += paginas;
    }

    std::vector<std::size_t> ordemNomes(tags.size());
    for (std::size_t i = 0; i < ordemNomes.size(); ++i) ordemNomes[i] = i;
    // Directory keys must ascend like those of any other index. Equal names keep the order of
    // tags, which makes the result repeatable.
    std::stable_sort(ordemNomes.begin(), ordemNomes.end(), [&](auto a, auto b) { return nomes[a] < nomes[b]; });
    std::vector<std::string> chavesDir;
    std::vector<std::uint32_t> registrosDir;
    for (auto i : ordemNomes) {
        chavesDir.push_back(nomes[i]);
        chavesDir.back().resize(kLarguraNome, ' ');
        // In the directory the record number slot holds the offset of the tag's header.
        registrosDir.push_back(offsetTag[i]);
    }
    std::string paginaDir;
    arvore(kLarguraNome, ' ', chavesDir.size(), [&](std::size_t j) { return chavesDir[j].data(); }, registrosDir,
           static_cast<std::uint32_t>(kCabecalho), paginaDir);
    // A second directory page would move every offset already written into the tags, so this is
    // refused. saida has not been touched at this point.
    if (paginaDir.size() != kPagina) return Resultado(Falha::Invalido, "etiquetas demais para um arquivo de índices");
    saida = montaCabecalho(CabecalhoTag{static_cast<std::uint32_t>(kCabecalho), kLarguraNome, 0xE0, ""});
    // The seal takes bytes 16 to 55 of the header, clear of the fields montaCabecalho sets before
    // and after them.
    std::memcpy(saida.data() + kPosicaoSelo, codificaSelo(selo).data(), kTamanhoSelo);
    saida += paginaDir;
    saida += corpo;
    return {};
}

Resultado grava(const std::string& arquivo, const std::string& dados) { return dbf::arquivo::substitui(arquivo, dados); }

}  // namespace kel::dbf::cdx
