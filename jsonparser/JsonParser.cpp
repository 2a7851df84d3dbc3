#include "jsonparser/JsonParser.h"

#include <cJSON.h>

#include <cmath>
#include <cstdio>

#include "src/common/Texto.h"
#include "src/common/Util.h"

namespace kel {

namespace {

void trocaTodos(std::string& s, const std::string& de, const std::string& para) {
    for (std::size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size()))
        s.replace(p, de.size(), para);
}

// The steps run in this order over the whole text, as the peers have always received it.
std::string escapa(const std::string& texto) {
    std::string s = texto;
    trocaTodos(s, "\\", "\\\\");
    trocaTodos(s, "\n", "\\n");
    trocaTodos(s, "\r", "\\r");
    trocaTodos(s, "\t", "\\t");
    // Other control characters are not allowed raw in a JSON string.
    std::string r;
    r.reserve(s.size());
    for (unsigned char c : s) {
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            r += buf;
        } else {
            r += static_cast<char>(c);
        }
    }
    trocaTodos(r, "\xC3\xA7", "c");
    trocaTodos(r, "\xC3\x87", "C");
    trocaTodos(r, "\"", "\\\"");
    trocaTodos(r, "'", "");
    return r;
}

std::string codifica(const Valor& v) {
    switch (v.tipo()) {
        case Valor::Tipo::Lista: {
            std::string t;
            for (const auto& e : v.lista()) {
                if (!t.empty()) t += ',';
                t += codifica(e);
            }
            return "[" + t + "]";
        }
        case Valor::Tipo::Mapa: {
            std::string t;
            for (const auto& kv : v.mapa()) {
                if (!t.empty()) t += ',';
                t += '"';
                t += escapa(kv.first);
                t += "\":";
                t += codifica(kv.second);
            }
            return "{" + t + "}";
        }
        case Valor::Tipo::Texto: {
            std::string t = "\"";
            t += escapa(v.texto());
            return t += '"';
        }
        case Valor::Tipo::Data: {
            const Data d = v.data();
            if (d.vazia()) return "\"\"";
            char buf[40];
            std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02d\"", d.ano, d.mes, d.dia);
            return buf;
        }
        case Valor::Tipo::Logico: return v.logico() ? "true" : "false";
        case Valor::Tipo::Numero: {
            // Infinity and NaN have no JSON form.
            if (!std::isfinite(v.numero())) return "null";
            return CONVERTEPARASTRING(v).value_or("null");
        }
        case Valor::Tipo::Nulo: return "null";
    }
    return QV_JSON_ERRO_ENCODE;
}

// Debian's cJSON refuses deeper text already; this keeps our own recursion bounded too.
constexpr int kProfundidadeMaxima = 1000;

struct Profunda {};

std::string textoDe(const char* s) { return s ? utf8ParaCp1252(s) : std::string(); }

Valor converte(const cJSON* item, int profundidade) {
    if (profundidade > kProfundidadeMaxima) throw Profunda{};
    switch (item->type & 0xFF) {
        case cJSON_False: return Valor(false);
        case cJSON_True: return Valor(true);
        case cJSON_NULL: return Valor();
        case cJSON_Number: {
            const double d = item->valuedouble;
            return Valor(d, std::isfinite(d) && std::trunc(d) != d ? 16 : 0);
        }
        case cJSON_String: return Valor(textoDe(item->valuestring));
        case cJSON_Array: {
            Lista l;
            for (const cJSON* e = item->child; e; e = e->next) l.push_back(converte(e, profundidade + 1));
            return Valor(std::move(l));
        }
        case cJSON_Object: {
            Mapa m;
            for (const cJSON* e = item->child; e; e = e->next) m.set(textoDe(e->string), converte(e, profundidade + 1));
            return Valor(std::move(m));
        }
        default: return Valor();
    }
}

}  // namespace

// The escapes work on program bytes; the whole text becomes UTF-8 once, at the end.
std::string QV_JSON_ENCODE(const Valor& xValue) { return cp1252ParaUtf8(codifica(xValue)); }

Valor QV_JSON_DECODE(const std::string& cText) {
    cJSON* raiz = cJSON_Parse(cText.c_str());
    if (!raiz) return Valor(QV_JSON_ERRO_DECODE);
    Valor r;
    try {
        r = converte(raiz, 0);
    } catch (const Profunda&) {
        r = Valor(QV_JSON_ERRO_DECODE);
    }
    cJSON_Delete(raiz);
    return r;
}

}  // namespace kel
