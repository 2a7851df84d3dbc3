#include "platform/win/Ini.h"

#include <strings.h>

#include <cstdio>

#include "platform/win/EscritaAtomica.h"

namespace kel::win::ini {

namespace {

struct Linha {
    std::string texto;  // without its line end
    std::string fim;    // "\r\n", "\n" or "" (last line without an end)
};

std::vector<Linha> divide(const std::string& c) {
    std::vector<Linha> out;
    std::size_t i = 0;
    if (c.size() >= 3 && c.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i < c.size()) {
        std::size_t j = c.find('\n', i);
        if (j == std::string::npos) {
            out.push_back({c.substr(i), ""});
            break;
        }
        const bool crlf = j > i && c[j - 1] == '\r';
        out.push_back({c.substr(i, (crlf ? j - 1 : j) - i), crlf ? "\r\n" : "\n"});
        i = j + 1;
    }
    return out;
}

std::string apara(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

bool igual(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// "[name]" gives the trimmed name.
std::optional<std::string> nomeSecao(const std::string& linha) {
    std::string t = apara(linha);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    auto f = t.find(']');
    if (f == std::string::npos) return std::nullopt;
    return apara(t.substr(1, f - 1));
}

bool divideChave(const std::string& linha, std::string& chave, std::string& valor) {
    auto p = linha.find('=');
    if (p == std::string::npos) return false;
    chave = apara(linha.substr(0, p));
    valor = apara(linha.substr(p + 1));
    return true;
}

std::string tiraAspas(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::string fimPreferido(const std::vector<Linha>& ls) {
    for (const auto& l : ls)
        if (!l.fim.empty()) return l.fim;
    return "\r\n";
}

std::string junta(const std::vector<Linha>& ls) {
    std::string out;
    for (const auto& l : ls) out += l.texto + l.fim;
    return out;
}

// Index range [ini, fim) of the lines of the section, ini being the header; false when absent.
bool achaSecao(const std::vector<Linha>& ls, const std::string& secao, std::size_t& ini, std::size_t& fim) {
    for (std::size_t i = 0; i < ls.size(); ++i) {
        auto n = nomeSecao(ls[i].texto);
        if (n && igual(*n, secao)) {
            ini = i;
            fim = i + 1;
            while (fim < ls.size() && !nomeSecao(ls[fim].texto)) ++fim;
            return true;
        }
    }
    return false;
}

// The file's new text; a new file is private, an existing one keeps its mode unless it must
// be private.
bool regrava(const std::string& arquivo, const std::string& conteudo, ModoArquivo modo) {
    OpcoesEscrita op;
    op.modo = 0600;
    op.mantemModo = modo == ModoArquivo::Mantem;
    return static_cast<bool>(gravaAtomico(arquivo, conteudo, op));
}

}  // namespace

bool leArquivo(const std::string& arquivo, std::string& conteudo) {
    FILE* f = std::fopen(arquivo.c_str(), "rb");
    if (!f) return false;
    conteudo.clear();
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) conteudo.append(buf, n);
    std::fclose(f);
    return true;
}

std::optional<std::string> ler(const std::string& arquivo, const std::string& secao, const std::string& chave) {
    std::string c;
    if (!leArquivo(arquivo, c)) return std::nullopt;
    auto ls = divide(c);
    std::size_t ini, fim;
    // The first section of that name is the one a Windows program reads.
    if (!achaSecao(ls, secao, ini, fim)) return std::nullopt;
    for (std::size_t i = ini + 1; i < fim; ++i) {
        std::string k, v;
        if (divideChave(ls[i].texto, k, v) && igual(k, chave)) return tiraAspas(v);
    }
    return std::nullopt;
}

bool grava(const std::string& arquivo, const std::string& secao, const std::string& chave, const std::string& valor,
           ModoArquivo modo) {
    std::string c;
    leArquivo(arquivo, c);
    auto ls = divide(c);
    const std::string eol = fimPreferido(ls);
    const std::string nova = chave + "=" + valor;
    std::size_t ini, fim;
    if (achaSecao(ls, secao, ini, fim)) {
        for (std::size_t i = ini + 1; i < fim; ++i) {
            std::string k, v;
            if (divideChave(ls[i].texto, k, v) && igual(k, chave)) {
                ls[i].texto = nova;
                return regrava(arquivo, junta(ls), modo);
            }
        }
        // New key after the section's last non-blank line.
        std::size_t pos = fim;
        while (pos > ini + 1 && apara(ls[pos - 1].texto).empty()) --pos;
        if (pos > 0 && ls[pos - 1].fim.empty()) ls[pos - 1].fim = eol;
        ls.insert(ls.begin() + static_cast<std::ptrdiff_t>(pos), Linha{nova, eol});
    } else {
        if (!ls.empty() && ls.back().fim.empty()) ls.back().fim = eol;
        ls.push_back({"[" + secao + "]", eol});
        ls.push_back({nova, eol});
    }
    return regrava(arquivo, junta(ls), modo);
}

bool apagaChave(const std::string& arquivo, const std::string& secao, const std::string& chave, ModoArquivo modo) {
    std::string c;
    if (!leArquivo(arquivo, c)) return false;
    auto ls = divide(c);
    std::size_t ini, fim;
    if (!achaSecao(ls, secao, ini, fim)) return true;
    for (std::size_t i = ini + 1; i < fim; ++i) {
        std::string k, v;
        if (divideChave(ls[i].texto, k, v) && igual(k, chave)) {
            ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(i));
            return regrava(arquivo, junta(ls), modo);
        }
    }
    return true;
}

std::vector<std::string> secoes(const std::string& arquivo) {
    std::vector<std::string> out;
    std::string c;
    if (!leArquivo(arquivo, c)) return out;
    for (const auto& l : divide(c))
        if (auto n = nomeSecao(l.texto)) out.push_back(*n);
    return out;
}

std::vector<std::string> chaves(const std::string& arquivo, const std::string& secao) {
    std::vector<std::string> out;
    std::string c;
    if (!leArquivo(arquivo, c)) return out;
    auto ls = divide(c);
    std::size_t ini, fim;
    if (!achaSecao(ls, secao, ini, fim)) return out;
    for (std::size_t i = ini + 1; i < fim; ++i) {
        std::string k, v;
        if (divideChave(ls[i].texto, k, v) && !k.empty()) out.push_back(k);
    }
    return out;
}

}  // namespace kel::win::ini

namespace kel::win {

std::string TIni::Get(const std::string& secao, const std::string& chave) const {
    return ini::ler(arquivo_, secao, chave).value_or("");
}

std::string TIni::Get(const std::string& secao, const std::string& chave, const std::string& padrao) const {
    std::string v = ini::ler(arquivo_, secao, chave).value_or(padrao);
    if (gravaPadrao_ && v == padrao) ini::grava(arquivo_, secao, chave, padrao, modo_);
    return v;
}

void TIni::Set(const std::string& secao, const std::string& chave, const std::string& valor) const {
    ini::grava(arquivo_, secao, chave, valor, modo_);
}

}  // namespace kel::win
