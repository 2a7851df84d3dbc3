// The bag of table control changed in place by the engine: readers that share no code with
// it after every single commit, what a commit writes, crashes at every write of a commit and
// by SIGKILL, which bags an open takes as they are and which it rebuilds, handles that see
// each other's changes, and the results of the engine's calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "src/common/Util.h"
#include "src/tabelas/Arquivo.h"
#include "src/tabelas/Cdx.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"
#include "tabelas/Apoio.h"
#include "tabelas/LeitorCdx.h"
#include "tabelas/LeitoresExternos.h"

namespace kel::teste {
namespace {

namespace fs = std::filesystem;
using dbf::Falha;
using dbf::Tabela;

struct Venda {
    std::string controle, codaut, status;
    Data data;
    std::string hora;
    bool operator==(const Venda&) const = default;
};

std::string digitos(std::uint64_t v, std::size_t n) {
    std::string s = std::to_string(v);
    if (s.size() < n) s.insert(0, n - s.size(), '0');
    return s.substr(s.size() - n);
}

// Sale i: control numbers and codes in no order, so that the tags split anywhere.
Venda venda(int i) {
    std::mt19937_64 s(static_cast<std::uint64_t>(i) * 7919 + 1);
    Venda v;
    v.controle = "V" + digitos(s(), 19);
    v.codaut = digitos(s(), 15);
    v.status = i % 3 ? " " : "P";
    v.data = Data{2024, 3, 1 + i % 28};
    v.hora = digitos(static_cast<std::uint64_t>(i) * 37 % 86400, 6);
    return v;
}

std::string aaaammdd(const Data& d) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", d.ano, d.mes, d.dia);
    return b;
}

// The entries of tag n (1..4) as the rows alone give them.
std::vector<Entrada> esperado(const std::vector<Venda>& linhas, int tag) {
    std::vector<Entrada> v;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const Venda& l = linhas[i];
        std::string k = tag == 1 ? aaaammdd(l.data) + l.hora : tag == 2 ? l.controle : tag == 3 ? l.codaut : l.status;
        k.resize(tag == 1 ? 14 : tag == 2 ? 20 : tag == 3 ? 15 : 1, ' ');
        v.push_back({k, static_cast<std::uint32_t>(i + 1)});
    }
    std::sort(v.begin(), v.end());
    return v;
}

ino_t inode(const char* f) {
    struct stat st {};
    return ::stat(f, &st) == 0 ? st.st_ino : 0;
}

class BagEmLugar : public PastaTabelas {
protected:
    void SetUp() override {
        PastaTabelas::SetUp();
        ASSERT_TRUE(Tabela::cria("control.dbf", DEFINEESTRUTURATABELACONTROL()));
    }
    void TearDown() override {
        dbf::arquivo::interceptaEscritas({});
        PastaTabelas::TearDown();
    }
    // As the start-up opens it: shared (unless asked), the four tags, the bag written.
    static std::unique_ptr<Tabela> abre(bool exclusivo = false, IndicesTabela chaves = DEFINEINDICESTABELACONTROL()) {
        auto t = Tabela::abre("control.dbf", exclusivo).tabela;
        if (!t) return t;
        for (std::size_t n = 0; n < chaves.size(); ++n)
            EXPECT_TRUE(t->criaTag("icontrol.cdx", "control" + std::to_string(n + 1), chaves[n]));
        EXPECT_TRUE(t->gravaIndices());
        return t;
    }
    static void preenche(Tabela& t, const Venda& v) {
        t.poeTexto("CONTROLE", v.controle);
        t.poeTexto("CODAUT", v.codaut);
        t.poeTexto("STATUS", v.status);
        t.poeData("DATA", v.data);
        t.poeTexto("HORA", v.hora);
    }
    // A sale as the program records it.
    static void grava(Tabela& t, const Venda& v) {
        ASSERT_TRUE(t.adiciona());
        preenche(t, v);
        t.confirma();
        t.destrava();
    }
    // n sales written in one go, the table closed clean.
    static std::vector<Venda> enche(int n) {
        std::vector<Venda> v;
        auto t = abre(true);
        for (int i = 0; i < n; ++i) {
            v.push_back(venda(i));
            EXPECT_TRUE(t->adiciona());
            preenche(*t, v.back());
        }
        t->fecha();
        return v;
    }
    // The rows as the table file has them, read in record order by a handle without tags.
    static std::vector<Venda> linhas() {
        std::vector<Venda> v;
        auto t = Tabela::abre("control.dbf", false).tabela;
        if (!t) return v;
        for (std::uint32_t r = 1; r <= t->ultimoRegistro(); ++r) {
            t->vaiPara(r);
            v.push_back({RTrim(t->texto("CONTROLE")), RTrim(t->texto("CODAUT")), RTrim(t->texto("STATUS")),
                         t->data("DATA"), t->texto("HORA")});
            if (v.back().status.empty()) v.back().status = " ";
        }
        return v;
    }
    // The bag holds, for every tag, exactly what the rows give, in a sound tree.
    static void confereBag(const std::vector<Venda>& rows, const std::string& quando) {
        SCOPED_TRACE(quando);
        LeitorCdx l(le("icontrol.cdx"));
        for (int tag = 1; tag <= 4; ++tag) EXPECT_EQ(l.tag("CONTROL" + std::to_string(tag)), esperado(rows, tag)) << "tag " << tag;
        EXPECT_EQ(l.erros(), "");
    }
    // And the engine walks every order the same way.
    static void confereOrdens(Tabela& t, const std::vector<Venda>& rows) {
        for (int tag = 1; tag <= 4; ++tag) {
            std::vector<std::uint32_t> andado, previsto;
            t.setOrdem(tag);
            for (t.vaiTopo(); !t.eof(); t.pula(1)) andado.push_back(t.recno());
            for (auto& e : esperado(rows, tag)) previsto.push_back(e.recno);
            EXPECT_EQ(andado, previsto) << "tag " << tag;
        }
    }
};

// ---------------------------------------------------------------------------------------

TEST_F(BagEmLugar, LeitoresIndependentesAposCadaCommitInclusiveDivisoes) {
    std::unique_ptr<Coprocesso> xbase, python;
    if (temXBase()) xbase = std::make_unique<Coprocesso>("/usr/bin/perl", "le_cdx.pl", kRoteiroXBase);
    if (temPythonDbf()) python = std::make_unique<Coprocesso>("/usr/bin/python3", "le_dbf.py", kRoteiroDbf);
    auto t = abre();
    std::vector<Venda> rows;
    for (int k = 0; k < 70; ++k) {
        SCOPED_TRACE(k);
        rows.push_back(venda(k));
        grava(*t, rows.back());
        if (k % 10 == 9) {  // a refund: the row moves within the status tag
            t->vaiPara(static_cast<std::uint32_t>(k - 4));
            ASSERT_TRUE(t->trava());
            t->poeTexto("STATUS", "C");
            t->confirma();
            t->destrava();
            rows[static_cast<std::size_t>(k - 5)].status = "C";
        }
        confereBag(rows, "our reader");
        if (xbase) {
            for (int tag = 1; tag <= 4; ++tag) {
                std::vector<std::string> previsto;
                for (auto& e : esperado(rows, tag)) previsto.push_back(RTrim(e.chave) + " " + std::to_string(e.recno));
                EXPECT_EQ(xbase->pergunta("icontrol.cdx CONTROL" + std::to_string(tag) + " char"), previsto) << "tag " << tag;
            }
        }
        if (python) {
            auto r = python->pergunta("control.dbf");
            ASSERT_EQ(r.size(), rows.size() + 1);
            EXPECT_EQ(r[0], "rows " + std::to_string(rows.size()));
            EXPECT_EQ(r.back(), std::to_string(rows.size()) + "|False|" + rows.back().controle + "|" + RTrim(rows.back().status) +
                                    "|" + rows.back().codaut + "|2024-03-" + digitos(static_cast<std::uint64_t>(rows.back().data.dia), 2) +
                                    "|" + rows.back().hora);
        }
    }
    // The control-number and code tags did split, up to a new root above the leaves.
    LeitorCdx l(le("icontrol.cdx"));
    for (const char* tag : {"CONTROL2", "CONTROL3"}) EXPECT_EQ(l.le16(l.le32(l.cabecalho(tag))) & 2, 0u) << tag;
    if (xbase) {  // the reader's own seek goes through the interior entries
        const std::string alvo = rows[33].controle;
        auto r = xbase->pergunta("icontrol.cdx CONTROL2 char =" + alvo);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[0], alvo + " 34");
    }
}

TEST_F(BagEmLugar, CommitEscreveOCaminhoNaoOBag) {
    // The writes of a sale's commit, over 30 sales, at two sizes of the table.
    struct Escritas {
        double media;
        int maximo;
    };
    auto escritas = [&](int linhas) {
        fs::remove("control.dbf");
        fs::remove("icontrol.cdx");
        EXPECT_TRUE(Tabela::cria("control.dbf", DEFINEESTRUTURATABELACONTROL()));
        enche(linhas);
        auto t = abre();
        grava(*t, venda(linhas));  // the first change marks the bag in use
        const ino_t antes = inode("icontrol.cdx");
        const auto tamanho = fs::file_size("icontrol.cdx");
        int n = 0, total = 0, maximo = 0;
        dbf::arquivo::interceptaEscritas([&](dbf::arquivo::Operacao o, std::size_t) {
            n += o == dbf::arquivo::Operacao::Escrita;
            return true;
        });
        for (int i = 1; i <= 30; ++i) {
            n = 0;
            grava(*t, venda(linhas + i));
            total += n;
            maximo = std::max(maximo, n);
        }
        dbf::arquivo::interceptaEscritas({});
        EXPECT_EQ(inode("icontrol.cdx"), antes);  // never rewritten whole
        EXPECT_LE(fs::file_size("icontrol.cdx"), tamanho + 30 * 2 * 512);
        return Escritas{total / 30.0, maximo};
    };
    const Escritas pequena = escritas(300), grande = escritas(20000);
    // Row, count, two seal writes and the changed pages of four tags (neighbours in one
    // write): a few more for a deeper tree, never more for a bigger bag.
    EXPECT_LE(pequena.maximo, 16);
    EXPECT_LE(grande.maximo, 20);
    EXPECT_LE(grande.media, pequena.media * 1.5);
}

// ---------------------------------------------------------------------------------------

class BagQueda : public BagEmLugar {
protected:
    void SetUp() override {
        BagEmLugar::SetUp();
        fs::create_directories("limpo");
    }
    // Copies that keep the change time, as a backup would: the seal of a clean bag vouches
    // for the table's size and change time.
    static void copia(const std::string& de, const std::string& para) {
        fs::copy_file(de, para, fs::copy_options::overwrite_existing);
        fs::last_write_time(para, fs::last_write_time(de));
    }
    void guarda() {
        for (std::string f : {"control.dbf", "icontrol.cdx"}) copia(f, "limpo/" + f);
    }
    void volta() {
        for (std::string f : {"control.dbf", "icontrol.cdx"}) copia("limpo/" + f, f);
    }
    // The writes and syncs of `cenario` on the clean table, opened as the children do.
    int contaOperacoes(const std::function<void(Tabela&)>& cenario) {
        volta();
        auto t = abre();
        int n = 0;
        dbf::arquivo::interceptaEscritas([&](dbf::arquivo::Operacao, std::size_t) { return ++n > 0; });
        cenario(*t);
        dbf::arquivo::interceptaEscritas({});
        t.reset();
        volta();
        return n;
    }
};

TEST_F(BagQueda, FalhaOuMorteEmCadaEscritaDoCommit) {
    std::vector<Venda> base = enche(40);
    guarda();
    // A table size at which the next sale splits a leaf of some tag.
    int quebra = 40;
    for (;; ++quebra) {
        ASSERT_LT(quebra, 140);
        volta();
        auto t = abre();
        const auto antes = fs::file_size("icontrol.cdx");
        grava(*t, venda(quebra));
        if (fs::file_size("icontrol.cdx") > antes) break;
        t->fecha();
        guarda();
        base.push_back(venda(quebra));
    }
    volta();
    struct Cenario {
        const char* nome;
        std::function<void(Tabela&)> faz;
        bool inclui;  // appends this row
        Venda nova;
    } cenarios[] = {
        {"sale that splits a leaf", [&](Tabela& t) { grava(t, venda(quebra)); }, true, venda(quebra)},
        {"sale", [&](Tabela& t) { grava(t, venda(quebra + 7)); }, true, venda(quebra + 7)},
        {"status on CNF", [](Tabela& t) {
             t.vaiPara(3);
             if (!t.trava()) return;
             t.poeTexto("STATUS", "C");
             t.destrava(3);
             t.confirma();
         }, false, {}},
    };
    for (const auto& c : cenarios) {
        const int total = contaOperacoes(c.faz);
        ASSERT_GT(total, 4) << c.nome;
        std::vector<Venda> antes = linhas();
        for (int i = 0; i < total; ++i) {
            for (bool morre : {true, false}) {
                SCOPED_TRACE(std::string(c.nome) + (morre ? ": killed before operation " : ": operation failed: ") + std::to_string(i));
                volta();
                pid_t filho = ::fork();
                if (filho == 0) {
                    auto t = abre();
                    int n = 0;
                    dbf::arquivo::interceptaEscritas([&](dbf::arquivo::Operacao, std::size_t) {
                        if (n++ != i) return true;
                        if (morre) ::_exit(0);
                        return false;
                    });
                    try {
                        c.faz(*t);
                    } catch (const dbf::Erro&) {
                    }
                    dbf::arquivo::interceptaEscritas({});
                    // The handle that saw the failure still finds what its table holds.
                    bool certo = true;
                    try {
                        t->setOrdem(c.inclui ? 2 : 4);
                        if (c.inclui) {
                            t->vaiFim();
                            certo = t->busca(c.nova.controle) == (t->ultimoRegistro() > antes.size());
                        } else {
                            t->vaiPara(3);
                            const bool mudou = t->texto("STATUS") == "C";
                            certo = t->busca("C") == mudou;
                        }
                        t->fecha();
                    } catch (const dbf::Erro&) {
                        certo = false;
                    }
                    ::_exit(certo ? 0 : 3);
                }
                int st = 0;
                ::waitpid(filho, &st, 0);
                ASSERT_TRUE(WIFEXITED(st));
                EXPECT_EQ(WEXITSTATUS(st), 0) << "the failing handle lost track of its rows";
                // Every row readable: the earlier ones as they were, the new one whole or absent.
                std::vector<Venda> agora = linhas();
                if (c.inclui) {
                    ASSERT_TRUE(agora.size() == antes.size() || agora.size() == antes.size() + 1) << agora.size();
                    EXPECT_TRUE(std::equal(antes.begin(), antes.end(), agora.begin()));
                    if (agora.size() > antes.size()) {
                        EXPECT_EQ(agora.back(), c.nova);
                    }
                } else {
                    ASSERT_EQ(agora.size(), antes.size());
                    std::vector<Venda> mudada = antes;
                    mudada[2].status = "C";
                    EXPECT_TRUE(agora == antes || agora == mudada);
                }
                // The next start never trusts a bag that does not match: the tags are the rows.
                auto t = abre();
                ASSERT_TRUE(t);
                confereOrdens(*t, agora);
                t->fecha();
                confereBag(agora, "after the next start");
            }
        }
    }
}

TEST_F(BagQueda, SigkillDuranteUmaSerieDeVendas) {
    std::vector<Venda> base = enche(10);
    guarda();
    std::mt19937 sorte(17);
    for (int alvo : {3, 17, 41}) {
        SCOPED_TRACE(alvo);
        volta();
        int canal[2];
        ASSERT_EQ(::pipe(canal), 0);
        pid_t filho = ::fork();
        if (filho == 0) {
            ::close(canal[0]);
            auto t = abre();
            for (int k = 0;; ++k) {
                grava(*t, venda(10 + k));
                const int feitas = k + 1;
                (void)!::write(canal[1], &feitas, sizeof feitas);
            }
        }
        ::close(canal[1]);
        int feitas = 0;
        while (feitas < alvo && ::read(canal[0], &feitas, sizeof feitas) == sizeof feitas) {
        }
        ::usleep(sorte() % 9000);  // somewhere inside a later commit
        ::kill(filho, SIGKILL);
        ::waitpid(filho, nullptr, 0);
        for (int n; ::read(canal[0], &n, sizeof n) == sizeof n;) feitas = n;
        ::close(canal[0]);

        std::vector<Venda> agora = linhas();
        ASSERT_GE(agora.size(), 10u + static_cast<std::size_t>(feitas));
        ASSERT_LE(agora.size(), 11u + static_cast<std::size_t>(feitas));
        for (std::size_t i = 0; i < agora.size(); ++i) EXPECT_EQ(agora[i], venda(static_cast<int>(i))) << i;
        const ino_t antes = inode("icontrol.cdx");
        auto t = abre();
        EXPECT_NE(inode("icontrol.cdx"), antes);  // left in use by a dead writer: rebuilt
        confereOrdens(*t, agora);
        t->fecha();
        confereBag(agora, "after the next start");
    }
}

// ---------------------------------------------------------------------------------------

class BagNaAbertura : public BagQueda {};

TEST_F(BagNaAbertura, SoOBagQueCasaComATabelaEAproveitado) {
    const std::vector<Venda> base = enche(40);
    guarda();
    auto mudaSelo = [](const std::function<void(dbf::cdx::Selo&)>& muda) {
        std::string f = le("icontrol.cdx");
        dbf::cdx::Selo s;
        ASSERT_TRUE(dbf::cdx::decodificaSelo(f.data() + dbf::cdx::kPosicaoSelo, s));
        muda(s);
        f.replace(dbf::cdx::kPosicaoSelo, dbf::cdx::kTamanhoSelo, dbf::cdx::codificaSelo(s));
        escreve("icontrol.cdx", f);
    };
    IndicesTabela outraChave = DEFINEINDICESTABELACONTROL();
    outraChave[2] = "bincartao";
    struct Caso {
        const char* nome;
        std::function<void()> muda;
        bool refaz;
        IndicesTabela chaves = DEFINEINDICESTABELACONTROL();
        std::vector<Venda> linhas = {};  // when the change adds or alters a row
    } casos[] = {
        {"closed clean", [] {}, false},
        {"no seal: a foreign or older bag", [] {
             std::string f = le("icontrol.cdx");
             std::fill(f.begin() + 16, f.begin() + 80, '\0');
             escreve("icontrol.cdx", f);
         }, true},
        {"left in use by a writer that died", [&] { mudaSelo([](dbf::cdx::Selo& s) { s.estado = dbf::cdx::Selo::kEmUso; }); }, true},
        {"a change half written", [&] { mudaSelo([](dbf::cdx::Selo& s) { s.geracao |= 1; }); }, true},
        {"a seal torn on the disk", [] {
             std::string f = le("icontrol.cdx");
             f[16 + 13] ^= 1;
             escreve("icontrol.cdx", f);
         }, true},
        {"a row appended by a handle without tags", [] {
             auto t = Tabela::abre("control.dbf", false).tabela;
             ASSERT_TRUE(t->adiciona());
             preenche(*t, venda(40));
             t->confirma();
         }, true, DEFINEINDICESTABELACONTROL(), [&] {
             auto v = base;
             v.push_back(venda(40));
             return v;
         }()},
        {"a row changed in place by another program", [] {
             std::fstream f("control.dbf", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(32 + 15 * 32 + 1 + 174 * 1 + 1 + 8 + 6 + 20 + 11 + 20 + 15 + 1 + 8 + 1 + 15);  // row 2, CODAUT
             f.write("000000000000000", 15);
         }, true, DEFINEINDICESTABELACONTROL(), [&] {
             auto v = base;
             v[1].codaut = "000000000000000";
             return v;
         }()},
        {"garbage", [] { escreve("icontrol.cdx", std::string(4096, '\x5A')); }, true},
        {"no bag", [] { fs::remove("icontrol.cdx"); }, true},
        {"a tag with another expression", [] {}, true, outraChave},
        {"a tag in the bag that no order keeps", [] {}, true, {"dtos(data)+hora", "controle", "codaut"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        volta();
        c.muda();
        const std::vector<Venda>& rows = c.linhas.empty() ? base : c.linhas;
        const ino_t antes = inode("icontrol.cdx");
        {
            auto t = abre(false, c.chaves);
            ASSERT_TRUE(t);
            EXPECT_EQ(inode("icontrol.cdx") != antes, c.refaz);
            if (c.chaves == DEFINEINDICESTABELACONTROL()) confereOrdens(*t, rows);
            t->fecha();
        }
        LeitorCdx l(le("icontrol.cdx"));
        EXPECT_EQ(l.diretorio().size(), c.chaves.size());
        if (c.chaves == DEFINEINDICESTABELACONTROL()) confereBag(rows, "closed");
        EXPECT_EQ(l.erros(), "");
        // Closed clean again: the next open takes it as it is.
        const ino_t fechado = inode("icontrol.cdx");
        auto t = abre(false, c.chaves);
        EXPECT_EQ(inode("icontrol.cdx"), fechado);
    }
}

TEST_F(BagNaAbertura, PaginaEstragadaSobSeloLimpoERefeitaAoSerLida) {
    // The seal vouches for what we wrote, not for what someone did to a page later: the page
    // that does not read as a node is found when first used, and the bag rebuilt then.
    const std::vector<Venda> base = enche(200);
    LeitorCdx l(le("icontrol.cdx"));
    const std::uint32_t raiz = l.le32(l.cabecalho("CONTROL2"));
    ASSERT_EQ(l.le16(raiz) & 2, 0u);
    const std::uint32_t folha = l.be32(raiz + 12 + 28 + 24);  // the second leaf
    std::string f = l.bytes();
    std::fill(f.begin() + folha, f.begin() + folha + 512, '\xFF');
    escreve("icontrol.cdx", f);
    const ino_t antes = inode("icontrol.cdx");
    auto t = abre();
    EXPECT_EQ(inode("icontrol.cdx"), antes);  // the seal matched
    t->setOrdem(2);
    const Venda alvo = [&] {
        for (auto& e : LeitorCdx(l.bytes()).arvore(folha, 20, ' ')) return base[e.recno - 1];
        return base[0];
    }();
    EXPECT_TRUE(t->busca(alvo.controle));
    EXPECT_EQ(RTrim(t->texto("CONTROLE")), alvo.controle);
    EXPECT_NE(inode("icontrol.cdx"), antes);
    confereOrdens(*t, base);
    t->fecha();
    confereBag(base, "rebuilt");
}

TEST_F(BagNaAbertura, TabelaMexidaPorTrasDoSeloAindaTemPercursosQueAcabam) {
    // Someone changes a code in the file and puts its change time back: the seal cannot tell,
    // the bag is taken with row 1 under its old code. Walks still visit each entry once.
    const std::vector<Venda> base = enche(300);
    const auto quando = fs::last_write_time("control.dbf");
    {
        std::fstream f("control.dbf", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(32 + 15 * 32 + 1 + 1 + 8 + 6 + 20 + 11 + 20 + 15 + 1 + 8 + 1 + 15);  // row 1, CODAUT
        f.write("000000000000001", 15);
    }
    fs::last_write_time("control.dbf", quando);
    const ino_t antes = inode("icontrol.cdx");
    auto t = abre();
    EXPECT_EQ(inode("icontrol.cdx"), antes);
    for (long passo : {1L, -1L}) {
        t->setOrdem(3);
        std::set<std::uint32_t> vistas;
        std::size_t passos = 0;
        for (passo > 0 ? t->vaiTopo() : t->vaiFim(); !t->eof() && !t->bof() && passos <= base.size(); t->pula(passo), ++passos)
            vistas.insert(t->recno());
        EXPECT_EQ(passos, base.size()) << passo;
        EXPECT_EQ(vistas.size(), base.size()) << passo;
    }
}

// ---------------------------------------------------------------------------------------

TEST_F(BagEmLugar, AlcasVeemAsMudancasUmasDasOutras) {
    std::vector<Venda> rows = enche(300);
    auto a = abre();
    auto b = abre();
    // One handle's sale, found by the other by its control number.
    rows.push_back(venda(300));
    grava(*a, rows.back());
    b->setOrdem(2);
    ASSERT_TRUE(b->busca(rows.back().controle));
    EXPECT_EQ(b->recno(), 301u);
    // The other's refund, found by the first in the status tag.
    ASSERT_TRUE(b->trava());
    b->poeTexto("STATUS", "C");
    b->confirma();
    b->destrava();
    rows.back().status = "C";
    a->setOrdem(4);
    ASSERT_TRUE(a->busca("C"));
    EXPECT_EQ(a->recno(), 301u);
    // A handle without tags appends; the next change of a handle with tags takes the row in.
    {
        auto semTags = Tabela::abre("control.dbf", false).tabela;
        ASSERT_TRUE(semTags->adiciona());
        rows.push_back(venda(301));
        preenche(*semTags, rows.back());
        semTags->confirma();
    }
    rows.push_back(venda(302));
    grava(*a, rows.back());
    b->setOrdem(2);
    EXPECT_TRUE(b->busca(rows[301].controle));
    confereOrdens(*a, rows);
    confereOrdens(*b, rows);
    confereBag(rows, "three handles");

    // Another process dies halfway through writing the bag: this process's handles do not
    // trust what it left and rebuild it. Its change moves a row far within the code tag, so
    // that the bag takes more than one write.
    pid_t filho = ::fork();
    if (filho == 0) {
        auto t = abre();
        int paginas = 0;
        dbf::arquivo::interceptaEscritas([&](dbf::arquivo::Operacao, std::size_t n) {
            if (n && n % 512 == 0 && ++paginas == 2) ::_exit(0);
            return true;
        });
        t->vaiPara(1);
        if (t->trava()) t->poeTexto("CODAUT", "000000000000001");
        t->confirma();
        ::_exit(1);
    }
    int st = 0;
    ::waitpid(filho, &st, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    rows = linhas();
    ASSERT_EQ(rows[0].codaut, "000000000000001");
    confereOrdens(*a, rows);
    confereOrdens(*b, rows);
    a.reset();
    b.reset();
    confereBag(rows, "after the dead writer");
}

TEST_F(BagEmLugar, FechaComPaginasRecusadasNaoSelaLimpo) {
    std::vector<Venda> rows = enche(30);
    {
        auto t = abre();
        rows.push_back(venda(30));
        grava(*t, rows.back());
        // The disk takes the table's writes and the seal's, not the pages (whole 512 bytes).
        dbf::arquivo::interceptaEscritas([](dbf::arquivo::Operacao, std::size_t n) { return n == 0 || n % 512 != 0; });
        t->vaiPara(5);  // a refund: no row more, the status tag changes
        ASSERT_TRUE(t->trava());
        t->poeTexto("STATUS", "C");
        t->confirma();
        t->destrava();
        rows[4].status = "C";
        t->setOrdem(4);
        EXPECT_TRUE(t->busca("C"));  // right in memory meanwhile
        EXPECT_EQ(t->recno(), 5u);
        t->fecha();
        dbf::arquivo::interceptaEscritas({});
    }
    dbf::cdx::Selo s;
    ASSERT_TRUE(dbf::cdx::decodificaSelo(le("icontrol.cdx").data() + dbf::cdx::kPosicaoSelo, s));
    EXPECT_NE(s.estado, dbf::cdx::Selo::kLimpo);
    const ino_t antes = inode("icontrol.cdx");
    auto t = abre();
    EXPECT_NE(inode("icontrol.cdx"), antes);
    confereOrdens(*t, rows);
}

TEST_F(BagEmLugar, ResultadosDizemAFalhaEODetalhe) {
    EXPECT_EQ(Tabela::cria("x.dbf", {}).falha(), Falha::Invalido);
    EXPECT_EQ(Tabela::cria("x.dbf", {{"1A", 'C', 5, 0}}).falha(), Falha::Invalido);
    EXPECT_EQ(Tabela::cria("naoha/x.dbf", DEFINEESTRUTURATABELASHIPOFF()).falha(), Falha::Erro);
    EXPECT_EQ(Tabela::abre("naoha.dbf", false).resultado.falha(), Falha::NaoEncontrado);

    auto t = Tabela::abre("control.dbf", false).tabela;
    const dbf::Resultado ruim = t->criaTag("icontrol.cdx", "x", "valor+nsu");
    EXPECT_EQ(ruim.falha(), Falha::Invalido);
    EXPECT_NE(ruim.detalhe().find("valor+nsu"), std::string::npos);
    EXPECT_THROW(t->texto("NAOEXISTE"), dbf::Erro);  // a programming fault

    // A bag that cannot be written: said by gravaIndices(), the table still usable.
    fs::create_directories("icontrol.cdx/ocupado");
    const auto chaves = DEFINEINDICESTABELACONTROL();
    for (std::size_t i = 0; i < chaves.size(); ++i)
        ASSERT_TRUE(t->criaTag("icontrol.cdx", "control" + std::to_string(i + 1), chaves[i]));
    const dbf::Resultado semBag = t->gravaIndices();
    EXPECT_EQ(semBag.falha(), Falha::Erro);
    EXPECT_NE(semBag.detalhe().find("icontrol.cdx"), std::string::npos);
    fs::remove_all("icontrol.cdx");
    EXPECT_TRUE(t->gravaIndices());

    // Pages the disk refuses stay pending: every later write retries them, and the handle's
    // orders stay right meanwhile.
    std::vector<Venda> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(venda(i));
        grava(*t, rows.back());
    }
    // The disk refuses the bag's writes (its seal and its pages), not the table's.
    bool recusa = true;
    dbf::arquivo::interceptaEscritas([&](dbf::arquivo::Operacao, std::size_t n) {
        return !(recusa && (n == dbf::cdx::kTamanhoSelo || (n && n % 512 == 0)));
    });
    rows.push_back(venda(3));
    grava(*t, rows.back());
    EXPECT_EQ(t->gravaIndices().falha(), Falha::Erro);
    t->setOrdem(2);
    EXPECT_TRUE(t->busca(rows.back().controle));
    recusa = false;
    EXPECT_TRUE(t->gravaIndices());
    dbf::arquivo::interceptaEscritas({});
    t->fecha();
    std::vector<Venda> gravadas = linhas();
    ASSERT_EQ(gravadas.size(), 4u);
    confereBag(gravadas, "after the retry");
}

}  // namespace
}  // namespace kel::teste
