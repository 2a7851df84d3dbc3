#include "src/tabelas/ArvoreCdx.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "src/tabelas/Arquivo.h"

namespace kel::dbf::cdx {

namespace {

constexpr std::size_t kMaxNiveis = 32;  // far beyond any real tree: a deeper one loops

int compara(const char* a, std::uint32_t ra, const char* b, std::uint32_t rb, std::size_t largura) {
    int c = std::memcmp(a, b, largura);
    if (c != 0) return c;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

void poeLE32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Pages

void Paginas::abre(int fd, std::uint64_t tamanho) {
    fd_ = fd;
    tamanho_ = tamanho;
    esquece();
}

void Paginas::esquece() {
    nos_.clear();
    sujas_.clear();
    raizes_.clear();
}

No& Paginas::no(std::uint32_t pagina, std::size_t largura, char enchimento) {
    auto it = nos_.find(pagina);
    if (it != nos_.end()) {
        if (it->second.no->largura() != largura) throw Danificada("página compartilhada por duas etiquetas");
        return *it->second.no;
    }
    if (pagina % kPagina != 0 || pagina < kCabecalho || pagina + kPagina > tamanho_)
        throw Danificada("página fora do arquivo: " + std::to_string(pagina));
    char bytes[kPagina];
    if (!arquivo::le(fd_, bytes, kPagina, static_cast<off_t>(pagina)))
        throw Danificada(std::string("erro lendo o índice: ") + std::strerror(errno));
    auto no = std::make_unique<No>(true, largura, enchimento);
    if (!decodifica(bytes, largura, enchimento, *no)) throw Danificada("página inválida: " + std::to_string(pagina));
    return *nos_.emplace(pagina, Entrada{std::move(no)}).first->second.no;
}

std::uint32_t Paginas::novo(No no) {
    const auto pagina = static_cast<std::uint32_t>(tamanho_);
    tamanho_ += kPagina;
    troca(pagina, std::move(no));
    return pagina;
}

void Paginas::troca(std::uint32_t pagina, No no) {
    Entrada& e = nos_[pagina];
    e.no = std::make_unique<No>(std::move(no));
    if (!e.suja) {
        e.suja = true;
        sujas_.push_back(pagina);
    }
}

void Paginas::suja(std::uint32_t pagina) {
    Entrada& e = nos_.at(pagina);
    if (!e.suja) {
        e.suja = true;
        sujas_.push_back(pagina);
    }
}

void Paginas::poeRaiz(std::uint32_t cabecalho, std::uint32_t raiz) { raizes_[cabecalho] = raiz; }

Resultado Paginas::grava() {
    std::sort(sujas_.begin(), sujas_.end());
    std::string bloco;
    for (std::size_t i = 0; i < sujas_.size();) {
        std::size_t j = i;
        while (j + 1 < sujas_.size() && sujas_[j + 1] == sujas_[j] + kPagina) ++j;
        bloco.assign((j - i + 1) * kPagina, '\0');
        for (std::size_t k = i; k <= j; ++k) {
            const No& n = *nos_.at(sujas_[k]).no;
            if (!n.cabe()) return Resultado(Falha::Erro, "nó do índice maior que a página");
            codifica(n, bloco.data() + (k - i) * kPagina);
        }
        if (!arquivo::escreve(fd_, bloco.data(), bloco.size(), static_cast<off_t>(sujas_[i])))
            return Resultado(Falha::Erro, std::string("erro gravando o índice: ") + std::strerror(errno));
        i = j + 1;
    }
    for (auto pagina : sujas_) nos_.at(pagina).suja = false;
    sujas_.clear();
    for (auto [cabecalho, raiz] : raizes_) {
        char b[4];
        poeLE32(b, raiz);
        if (!arquivo::escreve(fd_, b, 4, static_cast<off_t>(cabecalho)))
            return Resultado(Falha::Erro, std::string("erro gravando o índice: ") + std::strerror(errno));
    }
    raizes_.clear();
    return {};
}

void Paginas::limita(std::size_t maximo) {
    if (nos_.size() <= maximo) return;
    // Interior nodes are few and on every path: they stay.
    for (auto it = nos_.begin(); it != nos_.end();) {
        if (it->second.suja || !it->second.no->folha())
            ++it;
        else
            it = nos_.erase(it);
    }
}

// ---------------------------------------------------------------------------------------
// Moving through a tag

template <class Antes>
std::vector<Arvore::Passo> Arvore::desce(Antes antes) {
    std::vector<Passo> caminho;
    std::uint32_t pagina = raiz_;
    while (true) {
        if (caminho.size() == kMaxNiveis) throw Danificada("árvore do índice sem fim");
        No& n = no(pagina);
        // The first entry the target is not after.
        std::size_t lo = 0, hi = n.quantos();
        while (lo < hi) {
            std::size_t m = (lo + hi) / 2;
            if (antes(n, m))
                lo = m + 1;
            else
                hi = m;
        }
        if (n.folha()) {
            caminho.push_back({pagina, lo});
            return caminho;
        }
        if (n.quantos() == 0) throw Danificada("nó interno vazio no índice");
        if (lo == n.quantos()) lo = n.quantos() - 1;  // beyond every key: the last child
        caminho.push_back({pagina, lo});
        pagina = n.filho(lo);
    }
}

// Each step to a neighbour checks that the neighbour links back: a broken or circular
// chain of leaves ends in Danificada, never in an endless walk.
std::uint32_t Arvore::vizinha(std::uint32_t folha, bool direita) {
    No& n = no(folha);
    const std::uint32_t v = direita ? n.direita : n.esquerda;
    if (v == kNenhum) return v;
    No& m = no(v);
    if (!m.folha() || (direita ? m.esquerda : m.direita) != folha) throw Danificada("folhas do índice mal encadeadas");
    return v;
}

Arvore::Posicao Arvore::acerta(std::uint32_t folha, std::size_t i) {
    for (std::uint64_t passos = 0; folha != kNenhum; ++passos) {
        if (passos > p_.tamanho() / kPagina) throw Danificada("folhas do índice em ciclo");
        No& n = no(folha);
        if (!n.folha()) throw Danificada("vizinha de folha que não é folha");
        if (i < n.quantos()) return {folha, i};
        folha = vizinha(folha, true);
        i = 0;
    }
    return {};
}

Arvore::Posicao Arvore::primeiro() {
    auto c = desce([](const No&, std::size_t) { return false; });
    return acerta(c.back().pagina, 0);
}

Arvore::Posicao Arvore::ultimo() {
    auto c = desce([](const No&, std::size_t) { return true; });
    std::uint32_t folha = c.back().pagina;
    for (std::uint64_t passos = 0; folha != kNenhum; ++passos) {
        if (passos > p_.tamanho() / kPagina) throw Danificada("folhas do índice em ciclo");
        No& n = no(folha);
        if (n.quantos()) return {folha, n.quantos() - 1};
        folha = vizinha(folha, false);
    }
    return {};
}

Arvore::Posicao Arvore::seguinte(Posicao p) {
    if (!p.valida()) return {};
    return acerta(p.folha, p.i + 1);
}

Arvore::Posicao Arvore::anterior(Posicao p) {
    if (!p.valida()) return {};
    if (p.i > 0) return {p.folha, p.i - 1};
    std::uint32_t folha = vizinha(p.folha, false);
    for (std::uint64_t passos = 0; folha != kNenhum; ++passos) {
        if (passos > p_.tamanho() / kPagina) throw Danificada("folhas do índice em ciclo");
        No& n = no(folha);
        if (n.quantos()) return {folha, n.quantos() - 1};
        folha = vizinha(folha, false);
    }
    return {};
}

Arvore::Posicao Arvore::busca(const char* prefixo, std::size_t n, bool alem) {
    n = std::min(n, largura_);
    auto c = desce([&](const No& no, std::size_t i) {
        int r = std::memcmp(no.chave(i), prefixo, n);
        return alem ? r <= 0 : r < 0;
    });
    return acerta(c.back().pagina, c.back().i);
}

Arvore::Posicao Arvore::localiza(const char* k, std::uint32_t r) {
    auto c = desce([&](const No& no, std::size_t i) { return compara(no.chave(i), no.registro(i), k, r, largura_) < 0; });
    return acerta(c.back().pagina, c.back().i);
}

const char* Arvore::chave(Posicao p) { return no(p.folha).chave(p.i); }
std::uint32_t Arvore::registro(Posicao p) { return no(p.folha).registro(p.i); }

// ---------------------------------------------------------------------------------------
// Changing a tag

void Arvore::insere(const char* k, std::uint32_t r) {
    auto caminho = desce([&](const No& no, std::size_t i) { return compara(no.chave(i), no.registro(i), k, r, largura_) < 0; });
    const std::size_t nivel = caminho.size() - 1;
    const Passo folha = caminho.back();
    No& f = no(folha.pagina);
    if (folha.i < f.quantos() && compara(f.chave(folha.i), f.registro(folha.i), k, r, largura_) == 0) return;
    f.insere(folha.i, k, r);
    p_.suja(folha.pagina);
    const bool noFim = folha.i + 1 == f.quantos();
    if (noFim) ajustaAcima(caminho, nivel);
    if (!f.cabe()) divide(caminho, nivel, noFim);
}

void Arvore::remove(const char* k, std::uint32_t r) {
    auto caminho = desce([&](const No& no, std::size_t i) { return compara(no.chave(i), no.registro(i), k, r, largura_) < 0; });
    const std::size_t nivel = caminho.size() - 1;
    const Passo folha = caminho.back();
    No& f = no(folha.pagina);
    if (folha.i >= f.quantos() || compara(f.chave(folha.i), f.registro(folha.i), k, r, largura_) != 0) return;
    f.remove(folha.i);
    p_.suja(folha.pagina);
    if (f.quantos() == 0 && nivel > 0)
        tiraFilho(caminho, nivel);
    else if (folha.i == f.quantos() && f.quantos() > 0)
        ajustaAcima(caminho, nivel);
}

// The node at caminho[nivel] has a new last entry: the entries above that name it follow.
void Arvore::ajustaAcima(const std::vector<Passo>& caminho, std::size_t nivel) {
    for (std::size_t l = nivel; l > 0; --l) {
        No& filho = no(caminho[l].pagina);
        No& pai = no(caminho[l - 1].pagina);
        const std::size_t i = caminho[l - 1].i, u = filho.quantos() - 1;
        if (compara(pai.chave(i), pai.registro(i), filho.chave(u), filho.registro(u), largura_) == 0) return;
        pai.trocaChave(i, filho.chave(u), filho.registro(u));
        p_.suja(caminho[l - 1].pagina);
        if (i + 1 != pai.quantos()) return;
    }
}

// The node at caminho[nivel] does not fit its page: its upper part moves to a new page to its
// right. A node that grew at the end of its level keeps all but the last entry, so that a run
// of appends leaves full pages behind it.
void Arvore::divide(const std::vector<Passo>& caminho, std::size_t nivel, bool noFim) {
    const std::uint32_t pagina = caminho[nivel].pagina;
    No& n = no(pagina);
    const std::size_t de = noFim && n.direita == kNenhum ? n.quantos() - 1 : n.quantos() / 2;
    No direita = n.parte(de);
    const std::uint32_t vizinha = n.direita;
    direita.esquerda = pagina;
    direita.direita = vizinha;
    direita.raiz = false;
    const std::string ultimaDireita(direita.chave(direita.quantos() - 1), largura_);
    const std::uint32_t regDireita = direita.registro(direita.quantos() - 1);
    const std::uint32_t nova = p_.novo(std::move(direita));
    No& esquerda = no(pagina);  // the same node: the page map keeps it in place
    esquerda.direita = nova;
    if (vizinha != kNenhum) {
        no(vizinha).esquerda = nova;
        p_.suja(vizinha);
    }
    const std::string ultimaEsquerda(esquerda.chave(esquerda.quantos() - 1), largura_);
    const std::uint32_t regEsquerda = esquerda.registro(esquerda.quantos() - 1);
    if (nivel == 0) {
        esquerda.raiz = false;
        No raiz(false, largura_, enchimento_);
        raiz.raiz = true;
        raiz.insere(0, ultimaEsquerda.data(), regEsquerda, pagina);
        raiz.insere(1, ultimaDireita.data(), regDireita, nova);
        raiz_ = p_.novo(std::move(raiz));
        p_.poeRaiz(cabecalho_, raiz_);
        return;
    }
    const std::uint32_t paginaPai = caminho[nivel - 1].pagina;
    const std::size_t i = caminho[nivel - 1].i;
    No& pai = no(paginaPai);
    pai.trocaChave(i, ultimaEsquerda.data(), regEsquerda);
    pai.insere(i + 1, ultimaDireita.data(), regDireita, nova);
    p_.suja(paginaPai);
    if (!pai.cabe()) divide(caminho, nivel - 1, i + 2 == pai.quantos());
}

// The node at caminho[nivel] is empty: it leaves its level and its parent. Its page is no
// longer reached; a rebuild gives the space back.
void Arvore::tiraFilho(const std::vector<Passo>& caminho, std::size_t nivel) {
    const std::uint32_t pagina = caminho[nivel].pagina;
    const No& n = no(pagina);
    const std::uint32_t esq = n.esquerda, dir = n.direita;
    if (esq != kNenhum) {
        no(esq).direita = dir;
        p_.suja(esq);
    }
    if (dir != kNenhum) {
        no(dir).esquerda = esq;
        p_.suja(dir);
    }
    const std::uint32_t paginaPai = caminho[nivel - 1].pagina;
    const std::size_t i = caminho[nivel - 1].i;
    No& pai = no(paginaPai);
    pai.remove(i);
    p_.suja(paginaPai);
    if (pai.quantos() > 0) {
        if (i == pai.quantos()) ajustaAcima(caminho, nivel - 1);
        return;
    }
    if (nivel - 1 > 0) return tiraFilho(caminho, nivel - 1);
    // The root lost its last child: the tag is empty, its root an empty leaf again.
    No vazia(true, largura_, enchimento_);
    vazia.raiz = true;
    p_.troca(paginaPai, std::move(vazia));
}

}  // namespace kel::dbf::cdx
