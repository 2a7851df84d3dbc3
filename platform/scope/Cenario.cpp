/*
 * Reads a scenario text into a Cenario: settings, queues of codes and pinpad entries, and a list
 * of operations with their steps. interpreta() takes the lines split by linhasDoCenario() and
 * dispatches them by section; keys under [operacao] go to chaveOperacao(), which fills the newest
 * operation and hands its steps to passo(). Reading stops at the first bad line, whose number is
 * returned with a message in `erro`; 0 means success. What earlier lines stored stays in the
 * Cenario, so a caller should not use it after a failure.
 */
#include "platform/scope/Cenario.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

namespace scopesim {

namespace {

using simulador::apara;
using simulador::igual;
using simulador::logico;
using simulador::semComentario;

// Accepts 0 to 1000000 and requires the number to reach the end of the text, so "3x" fails. An
// overflowing number is clamped by strtol to the limit of long and then fails the range test.
std::optional<int> inteiro(const std::string& t) {
    if (t.empty()) return std::nullopt;
    char* fim = nullptr;
    long v = std::strtol(t.c_str(), &fim, 10);
    if (*fim != 0 || v < 0 || v > 1000000) return std::nullopt;
    return static_cast<int>(v);
}

// Pieces are trimmed and empty ones dropped: "a | | b" gives "a" and "b", and an empty text gives
// an empty list.
std::vector<std::string> divideBarra(const std::string& v) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (true) {
        std::size_t j = v.find('|', i);
        std::string p = apara(v.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (!p.empty()) out.push_back(p);
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return out;
}

// Codes are appended, so repeating a key extends its queue. Those ahead of a bad word are already
// queued when this returns false.
bool codigos(const std::string& v, std::deque<int32_t>& fila) {
    bool ok = true;
    for (const auto& w : palavras(v, ok)) {
        auto c = codigo(w);
        if (!c) return false;
        fila.push_back(*c);
    }
    return ok;
}

// "[N*]value", "[N*]ok" or "[N*]!code".
bool entradas(const std::string& v, std::deque<EntradaPinPad>& fila) {
    bool ok = true;
    for (auto w : palavras(v, ok)) {
        EntradaPinPad e;
        auto estrela = w.find('*');
        // The first "*" ends the wait count: "3*1234" gives esperas 3 and valor "1234". A value
        // that contains a star itself needs a count in front, as in "0*a*b", because the text
        // before the first star must be a number.
        if (estrela != std::string::npos) {
            auto n = inteiro(w.substr(0, estrela));
            if (!n) return false;
            e.esperas = *n;
            w = w.substr(estrela + 1);
        }
        if (!w.empty() && w[0] == '!') {
            auto c = codigo(w.substr(1));
            if (!c) return false;
            e.codigo = *c;
        } else if (!igual(w, "ok")) {
            // The word "ok" stores nothing, leaving the entry with its default code and value.
            e.valor = w;
        }
        fila.push_back(e);
    }
    return ok;
}

// The first word picks the step type, the next may be its argument, and the rest are name=value
// attributes, which only "estado" accepts. `p` may be partly filled when this returns false, so
// the caller adds it to the operation only on success.
bool passo(const std::string& v, Passo& p, std::string& erro) {
    bool ok = true;
    auto w = palavras(v, ok);
    if (!ok || w.empty()) {
        erro = "passo vazio ou aspas abertas";
        return false;
    }
    const std::string& tipo = w[0];
    // Index of the first word not yet used; a branch that takes an argument moves it to 2, so that
    // the attribute loop does not see that word.
    std::size_t resto = 1;
    if (igual(tipo, "ocupado")) {
        p.tipo = TipoPasso::Ocupado;
        if (w.size() < 2) {
            // A bare "ocupado" means once, the same as "ocupado 1".
            p.vezes = 1;
        } else if (igual(w[1], "sempre")) {
            p.sempre = true;
            resto = 2;
        } else if (auto n = inteiro(w[1])) {
            p.vezes = *n;
            resto = 2;
        } else {
            erro = "ocupado N ou ocupado sempre";
            return false;
        }
    } else if (igual(tipo, "estado")) {
        p.tipo = TipoPasso::Estado;
        auto c = w.size() > 1 ? codigo(w[1]) : std::nullopt;
        // The range test comes after the parse, so a valid code outside the range, such as 100, is
        // refused like an unreadable one.
        if (!c || *c < 0xFC00 || *c > 0xFCFF) {
            erro = "estado FC00 a FCFF";
            return false;
        }
        p.codigo = *c;
        resto = 2;
    } else if (igual(tipo, "aprova")) {
        p.tipo = TipoPasso::Aprova;
    } else if (igual(tipo, "fim")) {
        p.tipo = TipoPasso::Fim;
        auto c = w.size() > 1 ? codigo(w[1]) : std::nullopt;
        if (!c) {
            erro = "fim CODIGO";
            return false;
        }
        p.codigo = *c;
        resto = 2;
    } else {
        erro = "tipo de passo desconhecido: " + tipo;
        return false;
    }
    for (std::size_t i = resto; i < w.size(); ++i) {
        auto eq = w[i].find('=');
        if (eq == std::string::npos || p.tipo != TipoPasso::Estado) {
            erro = "atributo inesperado: " + w[i];
            return false;
        }
        // The split is at the first "=", so the value may contain more of them. Escapes are
        // expanded in the value, not in the name.
        std::string k = w[i].substr(0, eq), val = escapes(w[i].substr(eq + 1));
        if (igual(k, "linha1")) p.linha1 = val;
        else if (igual(k, "linha2")) p.linha2 = val;
        else if (igual(k, "espera")) p.espera = val;
        else if (igual(k, "recusa")) {
            auto n = inteiro(val);
            if (!n) { erro = "recusa=N"; return false; }
            p.recusa = *n;
        } else if (igual(k, "valida")) {
            if (igual(val, "digitos")) p.soDigitos = true;
            else if (val.size() > 8 && strncasecmp(val.c_str(), "digitos:", 8) == 0) {
                auto n = inteiro(val.substr(8));
                if (!n) { erro = "valida=digitos:N"; return false; }
                p.soDigitos = true;
                p.digitos = *n;
            } else { erro = "valida=digitos ou valida=digitos:N"; return false; }
        } else if (igual(k, "vazio")) {
            auto b = logico(val);
            if (!b) { erro = "vazio=sim|nao"; return false; }
            p.vazio = *b;
        } else if (igual(k, "obrigatorio")) {
            auto b = logico(val);
            if (!b) { erro = "obrigatorio=sim|nao"; return false; }
            p.obrigatorio = *b;
        } else if (igual(k, "limite")) {
            auto n = inteiro(val);
            if (!n) { erro = "limite=N"; return false; }
            p.limite = *n;
        } else if (igual(k, "codigoLimite")) {
            auto c = codigo(val);
            if (!c) { erro = "codigoLimite=CODIGO"; return false; }
            p.codigoLimite = *c;
        } else {
            erro = "atributo desconhecido: " + k;
            return false;
        }
    }
    return true;
}

// Handles one key of the current operation. Each "passo" line adds a step in file order, while
// repeating another key replaces its earlier value. `linha` is kept in the step so that it can be
// traced back to the text. Each false return comes with `erro` filled.
bool chaveOperacao(Operacao& op, const std::string& k, const std::string& v, int linha, std::string& erro) {
    if (igual(k, "passo")) {
        Passo p;
        p.linha = linha;
        if (!passo(v, p, erro)) return false;
        op.passos.push_back(p);
    } else if (igual(k, "inicio")) {
        op.inicio = v;
    } else if (igual(k, "valor")) {
        op.valor = v;
    } else if (igual(k, "codigoInicio") || igual(k, "codigoCancelamento")) {
        auto c = codigo(v);
        if (!c) { erro = "código inválido"; return false; }
        (igual(k, "codigoInicio") ? op.codigoInicio : op.codigoCancelamento) = *c;
    } else if (igual(k, "cupomCliente")) op.cupomCliente = escapes(v);
    else if (igual(k, "cupomLoja")) op.cupomLoja = escapes(v);
    else if (igual(k, "cupomReduzido")) op.cupomReduzido = escapes(v);
    else if (igual(k, "cupomPromocional")) op.cupomPromocional = escapes(v);
    else if (igual(k, "vias")) {
        auto n = inteiro(v);
        if (!n || *n > 255) { erro = "vias=N"; return false; }
        op.vias = *n;
    } else if (igual(k, "menu")) {
        op.menu = divideBarra(v);
    } else if (igual(k, "operadoras")) {
        // Built in a local list and assigned at the end, so a bad item leaves the operation's
        // previous list as it was.
        std::vector<std::pair<int, std::string>> l;
        for (const auto& item : divideBarra(v)) {
            // Only the first space separates: "12 Beta Sul" gives 12 and "Beta Sul". Without a
            // space the whole item is read as the number, and the npos test then rejects it before
            // `sp + 1` could wrap round to 0.
            auto sp = item.find(' ');
            auto n = inteiro(item.substr(0, sp));
            if (!n || *n > 255 || sp == std::string::npos) { erro = "operadoras = CODIGO NOME | ..."; return false; }
            l.emplace_back(*n, apara(item.substr(sp + 1)));
        }
        op.operadoras = l;
    } else if (igual(k, "valores")) {
        std::vector<ValorRecarga> l;
        for (const auto& item : divideBarra(v)) {
            ValorRecarga r;
            // The parts fill these targets by position: "1500/100/1400" sets valor 1500, bonus 100
            // and custo 1400, while "1500" alone leaves the other two at their defaults. An empty
            // part, as in "1500/", is an error, and so is a space before a slash.
            long long* alvo[3] = {&r.valor, &r.bonus, &r.custo};
            std::size_t i = 0, n = 0;
            while (n < 3) {
                std::size_t j = item.find('/', i);
                std::string parte = item.substr(i, j == std::string::npos ? std::string::npos : j - i);
                char* fim = nullptr;
                long long x = std::strtoll(parte.c_str(), &fim, 10);
                if (parte.empty() || *fim != 0 || x < 0 || x > 999999999999LL) { erro = "valores = CENTAVOS[/BONUS/CUSTO] | ..."; return false; }
                *alvo[n++] = x;
                if (j == std::string::npos) break;
                i = j + 1;
            }
            l.push_back(r);
        }
        op.valores = l;
    } else {
        for (const auto& nome : nomesCampos())
            if (igual(k, nome.c_str())) {
                // Stored under the spelling of the list, not that of the file, so lookups can rely
                // on the names in nomesCampos(). The value is taken as it is, without a check.
                op.campos[nome] = v;
                return true;
            }
        erro = "chave desconhecida em [operacao]: " + k;
        return false;
    }
    return true;
}

}  // namespace

// The names an operation accepts as plain text fields; adding one here is enough for the parser to
// take it. The keys with their own branch in chaveOperacao() are tested first and would hide an
// equal name.
const std::vector<std::string>& nomesCampos() {
    static const std::vector<std::string> n = {
        "cartao", "nsuPdv", "hora", "data", "validade", "autorizacao", "parcelas", "nsu",
        "codigoBandeira", "codigoServico", "controle", "codigoRede", "bandeira", "rede",
        "sat", "cnpj", "portador", "qrcode", "idPix"};
    return n;
}

// Reads a decimal or hexadecimal code. The prefix 0x forces base 16, and so does a hex letter
// anywhere: "10" is 10, "0x10" is 16, "1A" is 26 and "FC00" is 64512. A minus sign is for decimal
// only, so "-12" is valid and "-1A" is not.
std::optional<int32_t> codigo(const std::string& t0) {
    std::string t = t0;
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        t = t.substr(2);
        base = 16;
    }
    if (t.empty()) return std::nullopt;
    bool neg = false;
    if (base == 10 && t[0] == '-') {
        neg = true;
        t = t.substr(1);
    }
    for (char c : t) {
        if (std::isdigit(static_cast<unsigned char>(c))) continue;
        if (std::isxdigit(static_cast<unsigned char>(c)) && !neg) base = 16;
        else return std::nullopt;
    }
    // Catches a lone "-", emptied by the sign step. Eight digits can still exceed 31 bits in
    // hexadecimal, so "80000000" passes here and fails the limit test below.
    if (t.empty() || t.size() > 8) return std::nullopt;
    long long v = std::strtoll(t.c_str(), nullptr, base);
    if (v > 0x7FFFFFFF) return std::nullopt;
    return static_cast<int32_t>(neg ? -v : v);
}

// `erro` should be empty on entry: the generic message for a bad key or value is written only when
// no text is there yet.
int interpreta(const std::string& texto, Cenario& c, std::string& erro) {
    std::vector<simulador::LinhaIni> linhas;
    if (const int ruim = simulador::linhasDoCenario(texto, linhas, erro)) return ruim;
    for (const auto& l : linhas) {
        const std::string& s = l.secao;
        const std::string& k = l.chave;
        const std::string v = semComentario(l.valor);
        // An empty key marks the section line itself. Each [operacao] line opens a new operation,
        // so repeating it describes several in order, while the other sections write to the same
        // Cenario fields whenever they recur.
        if (k.empty()) {  // a section line
            if (igual(s, "operacao")) c.operacoes.emplace_back();
            else if (!igual(s, "geral") && !igual(s, "servidor") && !igual(s, "sessao") && !igual(s, "pinpad")) {
                erro = "seção desconhecida: " + s;
                return l.linha;
            }
            continue;
        }
        // The branches below only lower `ok`; the two helpers write their target just when the
        // value parses, so a bad value leaves the default in place.
        bool ok = true;
        auto lg = [&](bool& alvo) {
            auto b = logico(v);
            if (b) alvo = *b;
            else ok = false;
        };
        auto nm = [&](int& alvo) {
            auto n = inteiro(v);
            if (n) alvo = *n;
            else ok = false;
        };
        // Reached by a key that stands before the first section line.
        if (s.empty()) {
            erro = "chave fora de seção";
            return l.linha;
        } else if (igual(s, "geral")) {
            if (igual(k, "diario")) c.diario = v;
            else if (igual(k, "repete")) lg(c.repete);
            else ok = false;
        } else if (igual(s, "servidor")) {
            if (igual(k, "abrir")) ok = codigos(v, c.abrir);
            else if (igual(k, "aplColeta")) ok = codigos(v, c.aplColeta);
            else if (igual(k, "configura")) ok = codigos(v, c.configura);
            else ok = false;
        } else if (igual(s, "sessao")) {
            if (igual(k, "abrir")) ok = codigos(v, c.sessaoAbrir);
            else if (igual(k, "fechar")) ok = codigos(v, c.sessaoFechar);
            else if (igual(k, "fecharOcupado")) nm(c.fecharOcupado);
            else if (igual(k, "falhaConfirmacao")) lg(c.falhaConfirmacao);
            else if (igual(k, "desfezAnterior")) lg(c.desfezAnterior);
            else ok = false;
        } else if (igual(s, "pinpad")) {
            if (igual(k, "conectado")) lg(c.ppConectado);
            else if (igual(k, "porta")) c.ppPorta = v;
            else if (igual(k, "exclusivo")) lg(c.ppExclusivo);
            else if (igual(k, "qrcode")) lg(c.ppQrCode);
            else if (igual(k, "largura")) nm(c.ppLargura);
            else if (igual(k, "altura")) nm(c.ppAltura);
            else if (igual(k, "abrir")) ok = codigos(v, c.ppAbrir);
            else if (igual(k, "exibir")) ok = codigos(v, c.ppExibir);
            else if (igual(k, "iniciarTecla")) ok = codigos(v, c.ppIniciarTecla);
            else if (igual(k, "iniciarDados")) ok = codigos(v, c.ppIniciarDados);
            else if (igual(k, "iniciarSenha")) ok = codigos(v, c.ppIniciarSenha);
            else if (igual(k, "teclas")) ok = entradas(v, c.teclas);
            else if (igual(k, "dados")) ok = entradas(v, c.dados);
            else ok = false;
        } else if (igual(s, "operacao")) {
            // back() needs an existing operation; the section line handled above has added it
            // before its first key arrives. Errors return at once because chaveOperacao() has
            // already written the message.
            if (!chaveOperacao(c.operacoes.back(), k, v, l.linha, erro)) return l.linha;
        }
        // The shared exit for the other sections: an unknown key and an unreadable value give the
        // same message, naming the key.
        if (!ok) {
            if (erro.empty()) erro = "chave ou valor inválido: " + k;
            return l.linha;
        }
    }
    return 0;
}

}  // namespace scopesim
