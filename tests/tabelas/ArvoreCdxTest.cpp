// One tag's tree changed in place, against a plain ordered set: after every run of changes
// the file read back by the independent reader (LeitorCdx.h) holds exactly the set, and the
// engine's own walks and seeks agree with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "src/tabelas/ArvoreCdx.h"
#include "tabelas/Apoio.h"
#include "tabelas/LeitorCdx.h"

namespace kel::teste {
namespace {

using dbf::cdx::Arvore;

class Arvores : public PastaTabelas {
protected:
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
        PastaTabelas::TearDown();
    }
    // A bag with one tag "T" of keys `largura` wide holding `iniciais`, opened in place.
    void cria(std::size_t largura, char enchimento, const std::set<Entrada>& iniciais = {}) {
        largura_ = largura;
        enchimento_ = enchimento;
        modelo_ = iniciais;
        std::vector<char> chaves;
        dbf::cdx::TagBag t{"T", "campo", largura, enchimento, nullptr, {}};
        std::uint32_t maior = 0;
        for (auto& e : iniciais) maior = std::max(maior, e.recno);
        chaves.resize((maior + 1) * largura);
        for (auto& e : iniciais) {
            std::copy(e.chave.begin(), e.chave.end(), chaves.begin() + static_cast<std::ptrdiff_t>(e.recno * largura));
            t.ordem.push_back(e.recno);
        }
        t.chaves = chaves.data();
        std::string bytes;
        ASSERT_TRUE(dbf::cdx::monta({t}, dbf::cdx::Selo{}, bytes));
        escreve("t.cdx", bytes);
        fd_ = ::open("t.cdx", O_RDWR);
        ASSERT_GE(fd_, 0);
        paginas_.abre(fd_, bytes.size());
        LeitorCdx l(bytes);
        cabecalho_ = l.cabecalho("T");
        arvore_ = std::make_unique<Arvore>(paginas_, cabecalho_, l.le32(cabecalho_), largura, enchimento);
    }
    void insere(const std::string& k, std::uint32_t r) {
        arvore_->insere(k.data(), r);
        modelo_.insert({k, r});
    }
    void remove(const std::string& k, std::uint32_t r) {
        arvore_->remove(k.data(), r);
        modelo_.erase({k, r});
    }
    // The file as written, read without the engine, and the engine's own walk.
    void confere(const char* quando) {
        SCOPED_TRACE(quando);
        ASSERT_TRUE(paginas_.grava());
        LeitorCdx l(le("t.cdx"));
        const std::vector<Entrada> esperado(modelo_.begin(), modelo_.end());
        EXPECT_EQ(l.arvore(l.le32(cabecalho_), largura_, enchimento_), esperado);
        EXPECT_EQ(l.erros(), "");
        std::vector<Entrada> andando;
        for (auto p = arvore_->primeiro(); p.valida(); p = arvore_->seguinte(p))
            andando.push_back({std::string(arvore_->chave(p), largura_), arvore_->registro(p)});
        EXPECT_EQ(andando, esperado);
        std::vector<Entrada> voltando;
        for (auto p = arvore_->ultimo(); p.valida(); p = arvore_->anterior(p))
            voltando.push_back({std::string(arvore_->chave(p), largura_), arvore_->registro(p)});
        std::reverse(voltando.begin(), voltando.end());
        EXPECT_EQ(voltando, esperado);
        // Seeks: the first entry at or after each probe, as the set has it.
        std::mt19937 sorte(3);
        for (int i = 0; i < 50 && !esperado.empty(); ++i) {
            const Entrada& e = esperado[sorte() % esperado.size()];
            auto p = arvore_->localiza(e.chave.data(), e.recno);
            ASSERT_TRUE(p.valida());
            EXPECT_EQ(arvore_->registro(p), e.recno);
            const std::string prefixo = e.chave.substr(0, 1 + sorte() % largura_);
            auto q = arvore_->busca(prefixo.data(), prefixo.size(), false);
            auto it = std::find_if(esperado.begin(), esperado.end(), [&](const Entrada& x) { return x.chave.compare(0, prefixo.size(), prefixo) >= 0; });
            ASSERT_TRUE(q.valida());
            EXPECT_EQ(arvore_->registro(q), it->recno) << prefixo;
        }
    }
    std::size_t paginasDoArquivo() { return le("t.cdx").size() / 512; }

    int fd_ = -1;
    std::size_t largura_ = 0;
    char enchimento_ = ' ';
    std::uint32_t cabecalho_ = 0;
    dbf::cdx::Paginas paginas_;
    std::unique_ptr<Arvore> arvore_;
    std::set<Entrada> modelo_;
};

// `prefixo`, then v in `largura` digits (its last ones), then `resto` blanks or fillers.
std::string numero(const char* prefixo, std::uint64_t v, int largura, std::size_t resto = 0, char enche = ' ') {
    char b[64];
    std::snprintf(b, sizeof b, "%s%0*llu", prefixo, largura, static_cast<unsigned long long>(v));
    std::string s(b);
    const std::size_t p = std::strlen(prefixo);
    if (s.size() > p + static_cast<std::size_t>(largura)) s.erase(p, s.size() - p - static_cast<std::size_t>(largura));
    s.append(resto, enche);
    return s;
}

TEST_F(Arvores, AppendsAoFimDeixamPaginasCheias) {
    // Sales in time order: every key lands after the last one.
    cria(14, ' ');
    for (std::uint32_t r = 1; r <= 6000; ++r) insere(numero("20240105", r * 7, 6), r);
    confere("6000 appends");
    // As full as a bag built at once from the same entries (within a few pages per level).
    const std::size_t emLugar = paginasDoArquivo();
    std::set<Entrada> mesmo = modelo_;
    ::close(fd_);
    cria(14, ' ', mesmo);
    EXPECT_LE(emLugar, paginasDoArquivo() + paginasDoArquivo() / 20 + 6);
}

TEST_F(Arvores, MudancasEmQualquerLugarAteEsvaziarEVoltar) {
    struct Caso {
        const char* nome;
        std::size_t largura;
        char enchimento;
        std::function<std::string(std::uint32_t, std::mt19937&)> chave;
        std::uint32_t linhas;
    } casos[] = {
        // Control numbers in any order, trailing blanks compressed.
        {"random 20", 20, ' ', [](std::uint32_t, std::mt19937& s) { return numero("CTL", s() % 100000000, 8, 9); }, 2500},
        // Status codes: long runs of equal keys in record order.
        {"equal keys", 1, ' ', [](std::uint32_t r, std::mt19937&) { return std::string(1, "PD C"[r % 4]); }, 3000},
        // Date keys: 8 bytes, dropped bytes are 0.
        {"dates", 8, '\0', [](std::uint32_t r, std::mt19937&) { return std::string("\xC1\x42\xB4") + static_cast<char>(r % 7) + std::string(4, '\0'); }, 1500},
        // Wide keys: few per page, deep trees.
        {"wide 41", 41, ' ', [](std::uint32_t, std::mt19937& s) { return numero("P", s(), 10, 30, 'x'); }, 900},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (fd_ >= 0) ::close(fd_);
        cria(c.largura, c.enchimento);
        std::mt19937 sorte(11);
        std::vector<Entrada> feitas;
        for (std::uint32_t r = 1; r <= c.linhas; ++r) {
            std::string k = c.chave(r, sorte);
            insere(k, r);
            feitas.push_back({k, r});
        }
        confere("inserted");
        // A key that changes: out of one place, into another (as a row's status does).
        std::shuffle(feitas.begin(), feitas.end(), sorte);
        for (std::size_t i = 0; i < feitas.size() / 3; ++i) {
            remove(feitas[i].chave, feitas[i].recno);
            feitas[i].chave = c.chave(feitas[i].recno + 1, sorte);
            insere(feitas[i].chave, feitas[i].recno);
        }
        confere("a third changed");
        insere(feitas[0].chave, feitas[0].recno);  // already there: nothing
        remove(std::string(c.largura, '~'), 1);    // not there: nothing
        confere("no-ops");
        // From the greatest down: each leaf loses its last entry first.
        std::vector<Entrada> todas(modelo_.rbegin(), modelo_.rend());
        for (std::size_t i = 0; i < todas.size() / 2; ++i) remove(todas[i].chave, todas[i].recno);
        confere("upper half removed");
        std::shuffle(todas.begin(), todas.end(), sorte);
        for (auto& e : todas) remove(e.chave, e.recno);
        confere("emptied");
        EXPECT_FALSE(arvore_->primeiro().valida());
        for (std::uint32_t r = 1; r <= 300; ++r) insere(c.chave(r, sorte), r);
        confere("filled again");
    }
}

TEST_F(Arvores, NumerosDeRegistroQueCrescemAlarganAsEntradas) {
    // 3 bytes an entry hold record numbers below 2^14 with a 5-bit count pair; beyond, the
    // leaves that take them widen.
    cria(20, ' ');
    std::mt19937 sorte(5);
    for (std::uint32_t r : {1u, 100u, 16383u, 16384u, 70000u, 1u << 20, (1u << 24) + 3, 4000000000u}) {
        for (int i = 0; i < 60; ++i) insere(numero("K", sorte() % 1000, 4, 15), r + static_cast<std::uint32_t>(i));
    }
    confere("wide record numbers");
}

TEST_F(Arvores, PaginaDanificadaNaoTravaNemPassa) {
    std::set<Entrada> iniciais;
    for (std::uint32_t r = 1; r <= 400; ++r) iniciais.insert({numero("C", r * 31 % 997, 19), r});
    // Entry i of an interior page: its child (big-endian) after the key and the record.
    auto filho = [](std::uint32_t pagina, int i) { return pagina + 12 + static_cast<std::uint32_t>(i) * 28 + 24; };
    auto poeBE = [](std::string& f, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
    };
    auto poeLE = [](std::string& f, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto primeiraFolha = [&](const std::string& f, std::uint32_t raiz) {
        LeitorCdx l(f);
        std::uint32_t p = raiz;
        while (!(l.le16(p) & 2)) p = l.be32(filho(p, 0));
        return p;
    };
    struct Caso {
        const char* nome;
        std::function<void(std::string&, std::uint32_t raiz)> estraga;
    } casos[] = {
        {"child beyond the file", [&](std::string& f, std::uint32_t raiz) { poeBE(f, filho(raiz, 0), 0x7FFFFE00u); }},
        {"child is its parent", [&](std::string& f, std::uint32_t raiz) { poeBE(f, filho(raiz, 0), raiz); }},
        {"leaf with counts beyond the key", [&](std::string& f, std::uint32_t raiz) { f[primeiraFolha(f, raiz) + 24 + 2] = '\xFF'; }},
        {"leaves in a ring", [&](std::string& f, std::uint32_t raiz) {
             const std::uint32_t a = primeiraFolha(f, raiz), b = LeitorCdx(f).le32(a + 8);
             poeLE(f, b + 8, a);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (fd_ >= 0) ::close(fd_);
        cria(20, ' ', iniciais);
        std::string f = le("t.cdx");
        const std::uint32_t raiz = LeitorCdx(f).le32(cabecalho_);
        c.estraga(f, raiz);
        escreve("t.cdx", f);
        paginas_.esquece();
        EXPECT_THROW(
            {
                std::size_t n = 0;
                for (auto p = arvore_->primeiro(); p.valida(); p = arvore_->seguinte(p)) ++n;
                arvore_->insere(std::string(20, 'Z').data(), 1);
                arvore_->insere(std::string(20, 'A').data(), 1);
            },
            dbf::cdx::Danificada);
    }
}

}  // namespace
}  // namespace kel::teste
