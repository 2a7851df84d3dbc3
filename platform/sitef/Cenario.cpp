/*
 * Interprets a scenario text into a Cenario. interpreta walks the entries in file order and sends
 * each key to the part its section names; a [funcao] line appends a new function, and the keys
 * below it go to that last one through chaveFuncao, which parses its steps with passo. The first
 * error stops the walk with its line number and leaves the scenario partly filled, so the caller
 * has to discard it, as leCenario does. Labels are checked once a function is complete, because a
 * step may jump forward.
 */
#include "platform/sitef/Cenario.h"

#include <strings.h>

#include <cstdlib>

#include "platform/simulador/LinhasIni.h"

namespace sitefsim {

namespace {

using simulador::igual;
using simulador::logico;
using simulador::semComentario;

// inteiro accepts up to 18 characters, so the range has to be tested before narrowing to 32 bits.
std::optional<int32_t> codigo(const std::string& t) {
    auto n = inteiro(t);
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*n);
}

// Appends to the queue: `0 -5 0` adds three codes, and a repeated key adds after the earlier ones.
// Codes ahead of a bad word are already queued when this answers false.
bool codigos(const std::string& v, std::deque<int32_t>& fila) {
    bool ok = true;
    for (const auto& w : simulador::palavras(v, ok)) {
        auto c = codigo(w);
        if (!c) return false;
        fila.push_back(*c);
    }
    return ok;
}

// Both bounds are included, and `alvo` keeps its value on failure.
bool numeroDe(const std::string& v, int& alvo, long long minimo, long long maximo) {
    auto n = inteiro(v);
    if (!n || *n < minimo || *n > maximo) return false;
    alvo = static_cast<int>(*n);
    return true;
}

// Fills a freshly built `p`; the first word decides between a closing step (`fim` and a code) and
// a command with attributes.
bool passo(const std::string& v, Passo& p, std::string& erro) {
    bool ok = true;
    auto w = simulador::palavras(v, ok);
    if (!ok || w.empty()) {
        erro = "passo vazio ou aspas abertas";
        return false;
    }
    if (igual(w[0], "fim")) {
        auto c = w.size() >= 2 ? codigo(w[1]) : std::nullopt;
        // The code is mandatory and the label optional, so two or three words are accepted. The 7
        // is the length of `rotulo=`, which substr skips below.
        if (!c || w.size() > 3 || (w.size() == 3 && strncasecmp(w[2].c_str(), "rotulo=", 7) != 0)) {
            erro = "fim CODIGO [rotulo=NOME]";
            return false;
        }
        p.fim = true;
        p.codigoFim = *c;
        if (w.size() == 3) p.rotulo = w[2].substr(7);
        return true;
    }
    if (!numeroDe(w[0], p.comando, 0, 99999)) {
        erro = "passo = COMANDO [atributos] ou passo = fim CODIGO";
        return false;
    }
    for (std::size_t i = 1; i < w.size(); ++i) {
        auto eq = w[i].find('=');
        if (eq == std::string::npos) {
            erro = "atributo sem '=': " + w[i];
            return false;
        }
        // The split is at the first '=', so `texto=a=b` gives the value `a=b`. Escapes are
        // resolved for each attribute, after the words have been separated.
        const std::string k = w[i].substr(0, eq), val = simulador::escapes(w[i].substr(eq + 1));
        bool bom = true;
        if (igual(k, "texto")) p.texto = val;
        else if (igual(k, "campo")) bom = numeroDe(val, p.campo, 0, 99999);
        else if (igual(k, "min")) bom = numeroDe(val, p.min, 0, 99999);
        else if (igual(k, "max")) bom = numeroDe(val, p.max, 0, 99999);
        else if (igual(k, "vezes")) {
            // Endless repetition has its own flag, since a number here must be from 1 to 100000.
            if (igual(val, "sempre")) p.sempre = true;
            else bom = numeroDe(val, p.vezes, 1, 100000);
        } else if (igual(k, "espera")) p.espera = val;
        else if (igual(k, "resultado")) p.resultado = val;
        else if (igual(k, "rotulo")) p.rotulo = val;
        else if (igual(k, "vai")) p.vai = val;
        else if (igual(k, "desvio")) {
            // "1:rotulo,2:outro"
            std::size_t a = 0;
            // "1:a,2:b" gives the pairs (1, a) and (2, b). The `<=` makes the loop also look at
            // the empty item after a trailing comma, or at an empty value, and refuse it for lack
            // of a ':'.
            while (bom && a <= val.size()) {
                std::size_t b = val.find(',', a);
                std::string item = val.substr(a, b == std::string::npos ? std::string::npos : b - a);
                auto dp = item.find(':');
                if (dp == std::string::npos || dp == 0 || dp + 1 == item.size()) bom = false;
                else p.desvios.emplace_back(item.substr(0, dp), item.substr(dp + 1));
                if (b == std::string::npos) break;
                a = b + 1;
            }
        } else {
            erro = "atributo desconhecido: " + k;
            return false;
        }
        if (!bom) {
            erro = "valor inválido em " + k;
            return false;
        }
    }
    return true;
}

bool chaveFuncao(Funcao& f, const std::string& k, const std::string& v, int linha, std::string& erro) {
    bool ok = true;
    if (igual(k, "passo")) {
        Passo p;
        p.linha = linha;
        if (!passo(v, p, erro)) return false;
        // The step is stored only once fully parsed, and file order becomes step order.
        f.passos.push_back(p);
        return true;
    }
    if (igual(k, "inicio")) {
        if (igual(v, "inicia")) f.chamada = Chamada::Inicia;
        else if (igual(v, "correspondente")) f.chamada = Chamada::Correspondente;
        else if (igual(v, "captura")) f.chamada = Chamada::Captura;
        else if (v.empty()) f.chamada = Chamada::Qualquer;
        else ok = false;
    } else if (igual(k, "funcao")) {
        auto c = codigo(v);
        if (c) f.funcao = *c;
        ok = c.has_value();
    } else if (igual(k, "valor")) {
        f.valor = v;
    } else if (igual(k, "codigoInicio") || igual(k, "interrupcao") || igual(k, "fim")) {
        // The three codes share one parse; the nested conditional picks the field that receives
        // it, and a bad number leaves that field as it was.
        auto c = codigo(v);
        if (!c) ok = false;
        else (igual(k, "codigoInicio") ? f.codigoInicio : igual(k, "fim") ? f.fim : f.interrupcao) = *c;
    } else if (igual(k, "continuaDepois")) {
        auto b = logico(v);
        if (b) f.continuaDepois = *b;
        ok = b.has_value();
    } else if (igual(k, "pendente")) {
        // The field itself is optional, so a function without this key stays distinct from one
        // that says no. A value that logico cannot read empties it and is refused.
        f.pendente = logico(v);
        ok = f.pendente.has_value();
    } else {
        erro = "chave desconhecida em [funcao]: " + k;
        return false;
    }
    if (!ok) erro = "valor inválido em " + k;
    return ok;
}

// Every label that a step names exists in its function.
bool rotulosExistem(const Funcao& f, std::string& erro) {
    // Labels are compared byte for byte, so their case matters, unlike that of keys and section
    // names.
    auto existe = [&](const std::string& r) {
        for (const auto& p : f.passos)
            if (p.rotulo == r) return true;
        return false;
    };
    for (const auto& p : f.passos) {
        if (!p.vai.empty() && !existe(p.vai)) {
            erro = "rótulo inexistente: " + p.vai;
            return false;
        }
        for (const auto& [resposta, r] : p.desvios)
            if (!existe(r)) {
                erro = "rótulo inexistente: " + r;
                return false;
            }
    }
    return true;
}

}  // namespace

std::optional<long long> inteiro(const std::string& t) {
    // At most 18 characters, sign included, always fit a long long, so strtoll cannot overflow. A
    // lone '-', a leading '+' and blanks are refused.
    if (t.empty() || t.size() > 18) return std::nullopt;
    std::size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    for (std::size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return std::nullopt;
    return std::strtoll(t.c_str(), nullptr, 10);
}

// Expects `c` with its defaults, since functions and code queues are appended to and not replaced.
int interpreta(const std::string& texto, Cenario& c, std::string& erro) {
    std::vector<simulador::LinhaIni> linhas;
    if (const int ruim = simulador::linhasDoCenario(texto, linhas, erro)) return ruim;
    for (const auto& l : linhas) {
        const std::string& s = l.secao;
        const std::string& k = l.chave;
        const std::string v = semComentario(l.valor);
        if (k.empty()) {  // a section line
            if (igual(s, "funcao")) {
                if (!c.funcoes.empty() && !rotulosExistem(c.funcoes.back(), erro)) return c.funcoes.back().linha;
                c.funcoes.emplace_back();
                c.funcoes.back().linha = l.linha;
            } else if (!igual(s, "geral") && !igual(s, "configura") && !igual(s, "pinpad")) {
                erro = "seção desconhecida: " + s;
                return l.linha;
            }
            continue;
        }
        bool ok = true;
        if (s.empty()) {
            erro = "chave fora de seção";
            return l.linha;
        } else if (igual(s, "geral")) {
            if (igual(k, "diario")) c.diario = v;
            else if (igual(k, "estado")) c.estado = v;
            else if (igual(k, "repete")) {
                auto b = logico(v);
                if (b) c.repete = *b;
                ok = b.has_value();
            } else ok = false;
        } else if (igual(s, "configura")) {
            if (igual(k, "resultados")) ok = codigos(v, c.configura);
            else if (igual(k, "endereco")) c.endereco = v;
            else if (igual(k, "loja")) c.loja = v;
            else if (igual(k, "terminal")) c.terminal = v;
            else ok = false;
        } else if (igual(s, "pinpad")) {
            if (igual(k, "presente")) ok = codigos(v, c.presenca);
            else if (igual(k, "conectado")) {
                c.conectado = logico(v);
                ok = c.conectado.has_value();
            } else if (igual(k, "identificador")) c.identificador = v;
            else ok = false;
        } else if (igual(s, "funcao")) {
            // back() exists here, because leIni gives the section's own entry before its keys and
            // that entry has already added the function.
            if (!chaveFuncao(c.funcoes.back(), k, v, l.linha, erro)) return l.linha;
        }
        if (!ok) {
            if (erro.empty()) erro = "chave ou valor inválido: " + k;
            return l.linha;
        }
    }
    // The last function has no header after it to trigger the label check, so it is done here.
    if (!c.funcoes.empty() && !rotulosExistem(c.funcoes.back(), erro)) return c.funcoes.back().linha;
    return 0;
}

}  // namespace sitefsim
