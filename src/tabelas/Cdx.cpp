#include "src/tabelas/Cdx.h"
#include "src/tabelas/Arquivo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace kel::dbf::cdx {

namespace {

constexpr std::size_t kPagina = 512;
constexpr std::size_t kCabecalho = 1024;
constexpr std::size_t kInicioFolha = 24;  // first entry of a leaf node
constexpr std::size_t kInicioInterno = 12;
constexpr std::uint32_t kNenhum = 0xFFFFFFFFu;

void poeLE16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void poeLE32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void poeBE32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
}

int bitsPara(std::uint64_t n) {
    int b = 1;
    while (b < 64 && (std::uint64_t{1} << b) <= n) ++b;
    return b;
}

long diaJuliano(int a, int m, int d) {
    long y = a, mo = m, dd = d;
    return (1461 * (y + 4800 + (mo - 14) / 12)) / 4 + (367 * (mo - 2 - 12 * ((mo - 14) / 12))) / 12 -
           (3 * ((y + 4900 + (mo - 14) / 12) / 100)) / 4 + dd - 32075;
}

// One index (a tag, or the tag directory) as it goes into the file.
struct Indice {
    std::size_t largura = 0;
    char enchimento = ' ';  // the byte that trailing compression drops
    std::vector<std::string> chaves;  // in file form, all `largura` bytes, sorted
    std::vector<std::uint32_t> registros;
};

struct Folha {
    std::size_t inicio = 0, quantos = 0;
};

struct ParametrosFolha {
    int bitsReg = 16, bitsDup = 4, bitsRabo = 4, bytes = 3;
};

ParametrosFolha parametros(const Indice& ix) {
    ParametrosFolha p;
    p.bitsDup = p.bitsRabo = bitsPara(ix.largura);
    std::uint32_t maior = 0;
    for (auto r : ix.registros) maior = std::max(maior, r);
    int precisa = bitsPara(maior);
    int total = precisa + p.bitsDup + p.bitsRabo;
    p.bytes = std::max(3, (total + 7) / 8);
    p.bitsReg = std::min(32, p.bytes * 8 - p.bitsDup - p.bitsRabo);
    return p;
}

std::size_t rabo(const std::string& k, char enchimento) {
    std::size_t n = 0;
    while (n < k.size() && k[k.size() - 1 - n] == enchimento) ++n;
    return n;
}

// Duplicate count: shared leading bytes, limited to the stored part of both keys so that a
// reader that restores dropped bytes with another filler still rebuilds the key.
std::size_t dup(const std::string& anterior, std::size_t raboAnterior, const std::string& k, std::size_t raboK) {
    std::size_t lim = std::min(k.size() - raboK, anterior.size() - raboAnterior);
    std::size_t n = 0;
    while (n < lim && anterior[n] == k[n]) ++n;
    return n;
}

std::vector<Folha> empacota(const Indice& ix, const ParametrosFolha& p) {
    std::vector<Folha> folhas;
    Folha f;
    std::size_t livre = kPagina - kInicioFolha;
    for (std::size_t i = 0; i < ix.chaves.size(); ++i) {
        std::size_t t = rabo(ix.chaves[i], ix.enchimento);
        std::size_t d = f.quantos == 0 ? 0 : dup(ix.chaves[i - 1], rabo(ix.chaves[i - 1], ix.enchimento), ix.chaves[i], t);
        std::size_t custo = p.bytes + (ix.largura - d - t);
        if (f.quantos > 0 && custo > livre) {
            folhas.push_back(f);
            f = Folha{i, 0};
            livre = kPagina - kInicioFolha;
            d = 0;
            custo = p.bytes + (ix.largura - t);
        }
        livre -= custo;
        ++f.quantos;
    }
    folhas.push_back(f);  // an empty index still has its (empty) root leaf
    return folhas;
}

std::string paginaFolha(const Indice& ix, const ParametrosFolha& p, const Folha& f, bool raiz, std::uint32_t esq,
                        std::uint32_t dir) {
    std::string pg(kPagina, '\0');
    poeLE16(pg, 0, static_cast<std::uint16_t>(2 | (raiz ? 1 : 0)));
    poeLE16(pg, 2, static_cast<std::uint16_t>(f.quantos));
    poeLE32(pg, 4, esq);
    poeLE32(pg, 8, dir);
    std::uint32_t mascaraReg = p.bitsReg >= 32 ? 0xFFFFFFFFu : ((1u << p.bitsReg) - 1);
    poeLE32(pg, 14, mascaraReg);
    pg[18] = static_cast<char>((1u << p.bitsDup) - 1);
    pg[19] = static_cast<char>((1u << p.bitsRabo) - 1);
    pg[20] = static_cast<char>(p.bitsReg);
    pg[21] = static_cast<char>(p.bitsDup);
    pg[22] = static_cast<char>(p.bitsRabo);
    pg[23] = static_cast<char>(p.bytes);
    std::size_t fimChaves = kPagina;
    for (std::size_t j = 0; j < f.quantos; ++j) {
        std::size_t i = f.inicio + j;
        const std::string& k = ix.chaves[i];
        std::size_t t = rabo(k, ix.enchimento);
        std::size_t d = j == 0 ? 0 : dup(ix.chaves[i - 1], rabo(ix.chaves[i - 1], ix.enchimento), k, t);
        std::uint64_t v = ix.registros[i] | (std::uint64_t{d} << p.bitsReg) | (std::uint64_t{t} << (p.bitsReg + p.bitsDup));
        std::size_t at = kInicioFolha + j * p.bytes;
        for (int b = 0; b < p.bytes; ++b) pg[at + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
        std::size_t n = ix.largura - d - t;
        fimChaves -= n;
        std::memcpy(pg.data() + fimChaves, k.data() + d, n);
    }
    std::size_t usado = kInicioFolha + f.quantos * p.bytes;
    poeLE16(pg, 12, static_cast<std::uint16_t>(fimChaves - usado));
    return pg;
}

// Lays out one index from `base` on; returns the root's offset and appends the pages.
std::uint32_t arvore(const Indice& ix, std::uint32_t base, std::string& saida) {
    ParametrosFolha p = parametros(ix);
    std::vector<Folha> folhas = empacota(ix, p);

    // Interior levels: each entry carries the last key of its child.
    struct No {
        std::size_t primeiroFilho, quantos;
    };
    std::size_t porNo = (kPagina - kInicioInterno) / (ix.largura + 8);
    std::vector<std::vector<No>> niveis;
    std::size_t abaixo = folhas.size();
    while (abaixo > 1) {
        std::vector<No> nivel;
        for (std::size_t i = 0; i < abaixo; i += porNo) nivel.push_back(No{i, std::min(porNo, abaixo - i)});
        abaixo = nivel.size();
        niveis.push_back(std::move(nivel));
    }

    auto offsetFolha = [&](std::size_t i) { return base + static_cast<std::uint32_t>(i * kPagina); };
    std::vector<std::uint32_t> inicioNivel;
    std::uint32_t proximo = base + static_cast<std::uint32_t>(folhas.size() * kPagina);
    for (auto& nv : niveis) {
        inicioNivel.push_back(proximo);
        proximo += static_cast<std::uint32_t>(nv.size() * kPagina);
    }

    bool folhaRaiz = niveis.empty();
    for (std::size_t i = 0; i < folhas.size(); ++i) {
        std::uint32_t esq = i == 0 ? kNenhum : offsetFolha(i - 1);
        std::uint32_t dir = i + 1 == folhas.size() ? kNenhum : offsetFolha(i + 1);
        saida += paginaFolha(ix, p, folhas[i], folhaRaiz, esq, dir);
    }

    // The last entry (index into the keys) under each node of the level below.
    std::vector<std::size_t> ultimoAbaixo;
    for (auto& f : folhas) ultimoAbaixo.push_back(f.quantos ? f.inicio + f.quantos - 1 : 0);
    std::function<std::uint32_t(std::size_t, std::size_t)> offsetAbaixo = [&](std::size_t, std::size_t i) {
        return offsetFolha(i);
    };
    for (std::size_t n = 0; n < niveis.size(); ++n) {
        const auto& nv = niveis[n];
        bool raiz = n + 1 == niveis.size();
        std::vector<std::size_t> ultimos;
        for (std::size_t j = 0; j < nv.size(); ++j) {
            std::string pg(kPagina, '\0');
            poeLE16(pg, 0, static_cast<std::uint16_t>(raiz ? 1 : 0));
            poeLE16(pg, 2, static_cast<std::uint16_t>(nv[j].quantos));
            std::uint32_t eu = inicioNivel[n] + static_cast<std::uint32_t>(j * kPagina);
            poeLE32(pg, 4, j == 0 ? kNenhum : eu - static_cast<std::uint32_t>(kPagina));
            poeLE32(pg, 8, j + 1 == nv.size() ? kNenhum : eu + static_cast<std::uint32_t>(kPagina));
            for (std::size_t c = 0; c < nv[j].quantos; ++c) {
                std::size_t filho = nv[j].primeiroFilho + c;
                std::size_t k = ultimoAbaixo[filho];
                std::size_t at = kInicioInterno + c * (ix.largura + 8);
                std::memcpy(pg.data() + at, ix.chaves[k].data(), ix.largura);
                poeBE32(pg, at + ix.largura, ix.registros[k]);
                poeBE32(pg, at + ix.largura + 4, offsetAbaixo(n, filho));
            }
            ultimos.push_back(ultimoAbaixo[nv[j].primeiroFilho + nv[j].quantos - 1]);
            saida += pg;
        }
        ultimoAbaixo = std::move(ultimos);
        std::uint32_t inicio = inicioNivel[n];
        offsetAbaixo = [inicio](std::size_t, std::size_t i) { return inicio + static_cast<std::uint32_t>(i * kPagina); };
    }
    return niveis.empty() ? base : inicioNivel.back();
}

std::string cabecalho(std::uint32_t raiz, std::size_t largura, std::uint8_t opcoes, const std::string& expressao) {
    std::string h(kCabecalho, '\0');
    poeLE32(h, 0, raiz);
    poeLE32(h, 4, kNenhum);  // no free pages
    poeLE16(h, 12, static_cast<std::uint16_t>(largura));
    h[14] = static_cast<char>(opcoes);
    h[15] = 1;  // signature
    std::size_t lenChave = expressao.size() + 1, lenFor = 1;
    poeLE16(h, 502, 0);  // ascending
    poeLE16(h, 504, static_cast<std::uint16_t>(lenChave + lenFor));
    poeLE16(h, 506, static_cast<std::uint16_t>(lenFor));
    poeLE16(h, 510, static_cast<std::uint16_t>(lenChave));
    std::memcpy(h.data() + 512, expressao.data(), std::min<std::size_t>(expressao.size(), 510));
    return h;
}

std::string maiusculas(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

std::string chaveData(const std::string& aaaammdd) {
    double v = 0;
    auto digito = [&](std::size_t i) { return i < aaaammdd.size() && aaaammdd[i] >= '0' && aaaammdd[i] <= '9'; };
    bool ok = aaaammdd.size() >= 8;
    for (std::size_t i = 0; ok && i < 8; ++i) ok = digito(i);
    if (ok) {
        int a = std::stoi(aaaammdd.substr(0, 4)), m = std::stoi(aaaammdd.substr(4, 2)), d = std::stoi(aaaammdd.substr(6, 2));
        if (a > 0 && m >= 1 && m <= 12 && d >= 1 && d <= 31) v = static_cast<double>(diaJuliano(a, m, d));
    }
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    if (bits >> 63)
        bits = ~bits;
    else
        bits |= std::uint64_t{1} << 63;
    std::string k(8, '\0');
    for (int i = 0; i < 8; ++i) k[i] = static_cast<char>((bits >> (8 * (7 - i))) & 0xFF);
    return k;
}

std::string monta(const std::vector<TagBag>& tags) {
    // Directory first, then each tag's header followed by its pages.
    std::vector<std::string> nomes;
    for (auto& t : tags) nomes.push_back(maiusculas(t.nome).substr(0, 10));

    std::string corpo;
    std::vector<std::uint32_t> offsetTag(tags.size());
    std::uint32_t base = static_cast<std::uint32_t>(kCabecalho + kPagina);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const TagBag& t = tags[i];
        Indice ix;
        ix.largura = t.data ? 8 : static_cast<std::size_t>(t.largura);
        ix.enchimento = t.data ? '\0' : ' ';
        ix.chaves.reserve(t.ordem.size());
        ix.registros = t.ordem;
        for (auto r : t.ordem) {
            std::string k(t.chaves + static_cast<std::size_t>(r) * t.largura, static_cast<std::size_t>(t.largura));
            ix.chaves.push_back(t.data ? chaveData(k) : k);
        }
        std::uint32_t inicio = base + static_cast<std::uint32_t>(corpo.size());
        offsetTag[i] = inicio;
        std::string paginas;
        std::uint32_t raiz = arvore(ix, inicio + static_cast<std::uint32_t>(kCabecalho), paginas);
        corpo += cabecalho(raiz, ix.largura, 0x60, t.expressao);
        corpo += paginas;
    }

    Indice dir;
    dir.largura = 10;
    std::vector<std::size_t> ordemNomes(tags.size());
    for (std::size_t i = 0; i < ordemNomes.size(); ++i) ordemNomes[i] = i;
    std::stable_sort(ordemNomes.begin(), ordemNomes.end(), [&](auto a, auto b) { return nomes[a] < nomes[b]; });
    for (auto i : ordemNomes) {
        std::string k = nomes[i];
        k.resize(10, ' ');
        dir.chaves.push_back(k);
        dir.registros.push_back(offsetTag[i]);
    }
    std::string paginaDir;
    arvore(dir, static_cast<std::uint32_t>(kCabecalho), paginaDir);
    if (paginaDir.size() != kPagina) throw std::length_error("too many tags for one index bag");
    std::string saida = cabecalho(static_cast<std::uint32_t>(kCabecalho), 10, 0xE0, "");
    saida += paginaDir;
    saida += corpo;
    return saida;
}

bool grava(const std::string& arquivo, const std::vector<TagBag>& tags, std::string* erro) {
    std::string dados;
    try {
        dados = monta(tags);
    } catch (const std::exception& e) {
        if (erro) *erro = e.what();
        return false;
    }
    std::string tmp = arquivo + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, arquivo::kModo);
    if (fd < 0) {
        if (erro) *erro = std::strerror(errno);
        return false;
    }
    std::size_t feito = 0;
    while (feito < dados.size()) {
        ssize_t n = ::write(fd, dados.data() + feito, dados.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (erro) *erro = std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        feito += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (::rename(tmp.c_str(), arquivo.c_str()) != 0) {
        if (erro) *erro = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace kel::dbf::cdx
