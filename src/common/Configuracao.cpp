#include "src/common/Configuracao.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "src/common/Hash.h"
#include "src/common/Instalacao.h"
#include "src/common/NumeroTexto.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Util.h"

namespace kel {

namespace cifra {

using Bytes = std::vector<std::uint8_t>;

// Positions 0..n-1 ordered by their key bytes with the exchange-and-restart procedure;
// stored values depend on the order it leaves equal bytes in, so this is no plain sort.
std::vector<std::size_t> ordem(const std::string& chave, std::size_t n) {
    std::vector<std::size_t> o(n);
    std::iota(o.begin(), o.end(), 0);
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(chave[i]); };
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = i + 1;
        while (j < n) {
            if (byte(o[j]) < byte(o[i])) {
                std::swap(o[i], o[j]);
                j = i + 1;
            } else {
                ++j;
            }
        }
    }
    return o;
}

namespace {

std::uint32_t adler0(const std::string& k, std::size_t ini, std::size_t n) {
    std::uint32_t s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        s1 = (s1 + static_cast<std::uint8_t>(k[ini + i])) % 65521u;
        s2 = (s2 + s1) % 65521u;
    }
    return s2 * 65536u + s1;
}

std::uint32_t proximo(std::uint32_t x) {
    const std::uint32_t m = 0xFFE200E1u;
    return (((x >> 16) * m) & 0xFFFFu) | (((x & 0xFFFFu) * m) & 0xFFFF0000u);
}

void fluxo(Bytes& d, const std::string& k) {
    const std::size_t n = k.size();
    std::uint32_t w[3] = {
        proximo(n >= 2 ? adler0(k, 0, n - 2) : 1u),
        proximo(n >= 4 ? adler0(k, 2, n - 4) : 1u),
        proximo(n >= 2 ? adler0(k, 1, n - 2) : 1u),
    };
    for (std::size_t g = 0; g < d.size(); g += 12) {
        for (std::size_t i = 0; i < 12 && g + i < d.size(); ++i)
            d[g + i] ^= static_cast<std::uint8_t>(w[i / 4] >> (8 * (i % 4)));
        if (g + 12 <= d.size())
            for (auto& x : w) x = proximo(x);
    }
}

// Applies the block permutation, or its inverse.
void permuta(Bytes& d, const std::string& k, bool inversa) {
    const std::size_t L = d.size();
    const std::size_t m = std::min(k.size(), L);
    if (m == 0) return;
    Bytes out(L);
    auto bloco = [&](std::size_t b, const std::vector<std::size_t>& o) {
        for (std::size_t i = 0; i < o.size(); ++i) {
            if (inversa)
                out[b + i] = d[b + o[i]];
            else
                out[b + o[i]] = d[b + i];
        }
    };
    const std::size_t F = m * (L / m);
    const auto o = ordem(k, m);
    for (std::size_t b = 0; b < F; b += m) bloco(b, o);
    if (L > F) bloco(F, ordem(k, L - F));
    d.swap(out);
}

void rotacaoChave(Bytes& d, const std::string& k, bool inversa) {
    const std::size_t kn = k.size();
    for (std::size_t b = 0; b < d.size(); b += kn) {
        const std::size_t n = std::min(kn, d.size() - b);
        std::uint8_t* p = d.data() + b;
        if (!inversa) {
            const std::uint8_t primeiro = p[0];
            for (std::size_t t = 0; t + 1 < n; ++t)
                p[t] = static_cast<std::uint8_t>((p[t] << 3) | (p[t + 1] >> 5));
            p[n - 1] = static_cast<std::uint8_t>((p[n - 1] << 3) | (primeiro >> 5));
            for (std::size_t t = 0; t < n; ++t) p[t] ^= static_cast<std::uint8_t>(k[t]);
        } else {
            for (std::size_t t = 0; t < n; ++t) p[t] ^= static_cast<std::uint8_t>(k[t]);
            const std::uint8_t ultimo = p[n - 1];
            for (std::size_t t = n - 1; t > 0; --t)
                p[t] = static_cast<std::uint8_t>((p[t] >> 3) | ((p[t - 1] & 7) << 5));
            p[0] = static_cast<std::uint8_t>((p[0] >> 3) | ((ultimo & 7) << 5));
        }
    }
}

}  // namespace

std::string cifra(const std::string& plano, const std::string& chave) {
    if (plano.empty() || chave.empty()) return {};
    Bytes d(plano.begin(), plano.end());
    permuta(d, chave, false);
    rotacaoChave(d, chave, false);
    fluxo(d, chave);
    return std::string(d.begin(), d.end());
}

std::string decifra(const std::string& dados, const std::string& chave) {
    if (dados.empty() || chave.empty()) return {};
    Bytes d(dados.begin(), dados.end());
    fluxo(d, chave);
    rotacaoChave(d, chave, true);
    permuta(d, chave, true);
    return std::string(d.begin(), d.end());
}

}  // namespace cifra

namespace {

std::string chaveCifra() {
    std::string k = instalacao::valor("ChaveCifra", "KWOPLFATIRMVB");
    if (k.size() > 256) k.resize(256);
    return k;
}

std::string hexDe(const std::string& bytes) {
    static const char* dig = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += dig[b >> 4];
        out += dig[b & 15];
    }
    return out;
}

int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string bytesDeHex(const std::string& texto) {
    std::string out;
    int alto = -1;
    for (char c : texto) {
        int v = valorHex(c);
        if (v < 0) continue;
        if (alto < 0) {
            alto = v;
        } else {
            out += static_cast<char>((alto << 4) | v);
            alto = -1;
        }
    }
    return out;
}

std::unique_ptr<win::TIni>& objetoStore() {
    static std::unique_ptr<win::TIni> o;
    return o;
}

std::string aparaTexto(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return s.substr(a, b - a);
}

}  // namespace

win::TIni& GETINIOBJECT() {
    auto& o = objetoStore();
    const std::string alvo = paths::achaSemCaixa(paths::programa(), "configuraTEF.ini");
    // It holds the shop's settings and, enciphered with a key beside it, its passwords.
    if (!o || o->arquivo() != alvo) o = std::make_unique<win::TIni>(alvo, false, win::ini::ModoArquivo::Privado);
    return *o;
}

std::string CRIPTOGRAFA(const std::string& plano) {
    if (plano.empty()) return {};
    return hexDe(cifra::cifra(plano, chaveCifra()));
}

std::string DESCRIPTOGRAFA(const std::string& armazenado) {
    if (armazenado.empty()) return {};
    std::string p = cifra::decifra(bytesDeHex(armazenado), chaveCifra());
    std::string out;
    out.reserve(p.size());
    for (char c : p)
        if (c != '"') out += c;
    return out;
}

win::TIni TEFCONFINI() { return win::TIni(paths::achaSemCaixa(paths::atual(), "tef_conf.ini"), true); }

void SETPORTAPINPADSITEF(std::string& porta, bool usaPinPad, bool portaAutomatica) {
    if (!usaPinPad)
        porta = "NENHUM";
    else if (portaAutomatica)
        porta = "AUTO_USB";
}

void ATUALIZAMD5DOCONFIGURATEF_INI(const win::TIni* tefConf) {
    const std::string digest = md5ArquivoHex(GETINIOBJECT().arquivo());
    if (tefConf) {
        tefConf->Set("configuraTEF.ini", "MD5", digest);
    } else {
        TEFCONFINI().Set("configuraTEF.ini", "MD5", digest);
    }
}

void CRIATEFCONFINISENAOEXISTIR(const std::string& cnpj, const std::string& pdv, std::string porta,
                                bool usaPinPad, bool portaAutomatica) {
    const win::TIni tef = TEFCONFINI();
    if (ISPARAMETRIZADOTEF_SITEF()) SETPORTAPINPADSITEF(porta, usaPinPad, portaAutomatica);
    if (config::ler("CNXSRV", "TefConf") != "S") {
        config::grava("CNXSRV", "TefConf", "S");
        tef.Set("Empresa", "CNPJ", aparaTexto(cnpj));
        tef.Set("Empresa", "PDV", aparaTexto(pdv));
        tef.Set("Empresa", "PinPad", aparaTexto(porta));
    }
    ATUALIZAMD5DOCONFIGURATEF_INI(&tef);
}

namespace config {

bool chaveValida() { return !chaveCifra().empty(); }

void reinicia() { objetoStore().reset(); }

std::string ler(const std::string& secao, const std::string& chave, const std::optional<std::string>& padrao) {
    const win::TIni& ini = GETINIOBJECT();
    if (!padrao) return DESCRIPTOGRAFA(ini.Get(secao, chave));
    return DESCRIPTOGRAFA(ini.Get(secao, chave, CRIPTOGRAFA(*padrao)));
}

void grava(const std::string& secao, const std::string& chave, const std::string& plano) {
    GETINIOBJECT().Set(secao, chave, CRIPTOGRAFA(plano));
}

std::string lerPlano(const std::string& secao, const std::string& chave, const std::string& padrao) {
    return GETINIOBJECT().Get(secao, chave, padrao);
}

void gravaPlano(const std::string& secao, const std::string& chave, const std::string& valor) {
    GETINIOBJECT().Set(secao, chave, valor);
}

bool flagS(const std::string& secao, const std::string& chave, const std::optional<std::string>& padrao) {
    return ler(secao, chave, padrao) == "S";
}

bool flagNaoN(const std::string& secao, const std::string& chave, const std::optional<std::string>& padrao) {
    return ler(secao, chave, padrao) != "N";
}

std::string texto(const std::string& secao, const std::string& chave, const std::optional<std::string>& padrao) {
    return aparaTexto(ler(secao, chave, padrao));
}

double numero(const std::string& secao, const std::string& chave, const std::optional<std::string>& padrao) {
    return Val(ler(secao, chave, padrao));
}

std::string formaTexto(const std::string& t, int largura) {
    std::string s = t;
    if (largura >= 0) s.resize(static_cast<std::size_t>(largura), ' ');
    return "\"" + s + "\"";
}

std::string formaFlag(bool on) { return on ? "S" : "N"; }

std::string formaNumero(double v, int largura, int decimais) {
    std::string s = numero::fixo(v, decimais, largura);
    // A number wider than its field shows as asterisks, as the dialog's formatter does.
    if (largura > 0 && s.size() > static_cast<std::size_t>(largura)) s.assign(static_cast<std::size_t>(largura), '*');
    return s;
}

std::string formaNumeroCurto(double v) {
    std::string s = numero::fixo(v, 10);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

}  // namespace config
}  // namespace kel
