// A reader of index bags written here from the published layout, sharing no code with the
// engine: the directory, every entry of a tag in order, and what a sound tree must keep
// (sorted unique entries, interior entries that name the last entry under each child,
// leaves all at one depth and none empty but an empty root, sibling links that chain each
// level, each page reached once, the free-space count of each leaf).
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kel::teste {

struct Entrada {
    std::string chave;
    std::uint32_t recno;
    bool operator==(const Entrada&) const = default;
    bool operator<(const Entrada& o) const { return std::tie(chave, recno) < std::tie(o.chave, o.recno); }
};

class LeitorCdx {
public:
    explicit LeitorCdx(std::string bytes) : f_(std::move(bytes)) {}

    std::uint32_t le32(std::size_t at) const { return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24; }
    std::uint32_t be32(std::size_t at) const { return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3); }
    unsigned le16(std::size_t at) const { return byte(at) | byte(at + 1) << 8; }
    const std::string& bytes() const { return f_; }

    // Tag name (trailing blanks cut) -> offset of its header.
    std::vector<std::pair<std::string, std::uint32_t>> diretorio() {
        std::vector<std::pair<std::string, std::uint32_t>> v;
        for (auto& e : arvore(le32(0), 10, ' ')) {
            std::string n = e.chave;
            n.erase(n.find_last_not_of(' ') + 1);
            v.emplace_back(n, e.recno);
        }
        return v;
    }
    std::uint32_t cabecalho(const std::string& tag) {
        for (auto& [n, off] : diretorio())
            if (n == tag) return off;
        erros_.push_back("no tag " + tag);
        return 0;
    }
    // Every entry of the tag, in order; a date tag restores dropped bytes as 0.
    std::vector<Entrada> tag(const std::string& nome, char enchimento = ' ') {
        std::uint32_t cab = cabecalho(nome);
        if (!cab && !erros_.empty()) return {};
        return arvore(le32(cab), le16(cab + 12), enchimento);
    }
    // Faults found so far ("" when none).
    std::string erros() const {
        std::string s;
        for (auto& e : erros_) s += e + "; ";
        return s;
    }

    // Every entry under the node at `raiz`, with the checks above.
    std::vector<Entrada> arvore(std::uint32_t raiz, std::size_t largura, char enchimento) {
        niveis_.clear();
        vistas_.clear();
        profundidadeFolhas_ = -1;
        std::vector<Entrada> saida;
        no(raiz, largura, enchimento, 0, true, saida);
        for (auto& [nivel, paginas] : niveis_) {
            for (std::size_t i = 0; i < paginas.size(); ++i) {
                std::uint32_t esq = le32(paginas[i] + 4), dir = le32(paginas[i] + 8);
                std::uint32_t esperadaEsq = i ? paginas[i - 1] : 0xFFFFFFFFu;
                std::uint32_t esperadaDir = i + 1 < paginas.size() ? paginas[i + 1] : 0xFFFFFFFFu;
                if (esq != esperadaEsq || dir != esperadaDir)
                    falha("siblings of page " + std::to_string(paginas[i]) + " at level " + std::to_string(nivel));
            }
        }
        for (std::size_t i = 1; i < saida.size(); ++i)
            if (!(saida[i - 1] < saida[i])) falha("entries out of order at " + std::to_string(i));
        return saida;
    }

private:
    unsigned byte(std::size_t at) const { return at < f_.size() ? static_cast<unsigned char>(f_[at]) : 0u; }
    void falha(const std::string& s) { erros_.push_back(s); }

    void no(std::uint32_t pg, std::size_t largura, char enchimento, int nivel, bool raiz, std::vector<Entrada>& saida) {
        if (pg % 512 != 0 || pg + 512 > f_.size() || !vistas_.insert(pg).second) {
            falha("bad or repeated page " + std::to_string(pg));
            return;
        }
        niveis_[nivel].push_back(pg);
        const unsigned atributos = le16(pg), n = le16(pg + 2);
        if (((atributos & 1) != 0) != raiz) falha("root flag of page " + std::to_string(pg));
        if (!(atributos & 2)) {
            if (n == 0) falha("empty interior page " + std::to_string(pg));
            for (unsigned i = 0; i < n; ++i) {
                std::size_t e = pg + 12 + i * (largura + 8);
                const std::size_t antes = saida.size();
                no(be32(e + largura + 8 - 4), largura, enchimento, nivel + 1, false, saida);
                if (saida.size() == antes) continue;
                const Entrada esperada{f_.substr(e, largura), be32(e + largura)};
                if (!(saida.back() == esperada)) falha("interior entry " + std::to_string(i) + " of page " + std::to_string(pg));
            }
            return;
        }
        if (profundidadeFolhas_ < 0) profundidadeFolhas_ = nivel;
        if (profundidadeFolhas_ != nivel) falha("leaf " + std::to_string(pg) + " at another depth");
        if (n == 0 && !raiz) falha("empty leaf " + std::to_string(pg));
        const std::uint32_t mascaraReg = le32(pg + 14);
        const unsigned mascaraDup = byte(pg + 18), mascaraRabo = byte(pg + 19);
        const unsigned bitsReg = byte(pg + 20), bitsDup = byte(pg + 21), bytes = byte(pg + 23);
        std::size_t fim = pg + 512, usado = 24 + n * bytes;
        std::string anterior;
        for (unsigned i = 0; i < n; ++i) {
            std::uint64_t v = 0;
            for (unsigned b = 0; b < bytes; ++b) v |= std::uint64_t{byte(pg + 24 + i * bytes + b)} << (8 * b);
            std::size_t dup = (v >> bitsReg) & mascaraDup, rabo = (v >> (bitsReg + bitsDup)) & mascaraRabo;
            if (dup + rabo > largura) {
                falha("counts beyond the key in page " + std::to_string(pg));
                return;
            }
            std::size_t resto = largura - dup - rabo;
            fim -= resto;
            usado += resto;
            std::string k = anterior.substr(0, dup) + f_.substr(fim, resto) + std::string(rabo, enchimento);
            saida.push_back({k, static_cast<std::uint32_t>(v & mascaraReg)});
            anterior = k;
        }
        if (usado > 512 || le16(pg + 12) != 512 - usado) falha("free space of the leaf at " + std::to_string(pg));
    }

    std::string f_;
    std::vector<std::string> erros_;
    std::map<int, std::vector<std::uint32_t>> niveis_;
    std::set<std::uint32_t> vistas_;
    int profundidadeFolhas_ = -1;
};

}  // namespace kel::teste
