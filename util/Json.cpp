#include "util/Json.h"

#include <cmath>
#include <cstdio>

#include "src/common/Texto.h"
#include "src/common/Util.h"

namespace kel {

namespace {

// The pair text of a map item loses leading line breaks and blanks and trailing blanks.
std::string aparaPar(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    std::size_t n = s.size();
    while (n > i && s[n - 1] == ' ') --n;
    return s.substr(i, n - i);
}

// Keys are written as given; only what would break the JSON text is escaped.
std::string escapaChave(const std::string& k) {
    std::string r;
    for (unsigned char c : k) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            r += buf;
        } else {
            r += static_cast<char>(c);
        }
    }
    return r;
}

std::string textoData(const Data& d) {
    if (d.vazia()) return "\"\"";
    char buf[40];
    std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02d\"", d.ano, d.mes, d.dia);
    return buf;
}

}  // namespace

Json::Json() {
    setUtilizaAcento(false);
    lConverteUTF8 = false;
}

void Json::add(const std::string& cKey, const Valor& xValue) {
    hJSON.set(cKey, xValue);
    objetos_.erase(cKey);
}

void Json::add(const std::string& cKey, const Json& xValue) {
    hJSON.set(cKey, Valor(xValue.hJSON));
    objetos_.set(cKey, std::make_shared<Json>(xValue));
}

void Json::setHJson(Mapa h) {
    hJSON = std::move(h);
    objetos_.clear();
}

std::string Json::toString() {
    cJSON = cp1252ParaUtf8(texto());
    return cJSON;
}

std::string Json::escreveLista(const Lista& aList) { return cp1252ParaUtf8(writeList(aList)); }

std::string Json::texto() {
    const std::string br = quebrarLinha();
    std::string t = " { " + br;
    // The position walk and the key walk see the same insertion order.
    for (std::size_t i = 0; i < hJSON.size(); ++i) {
        const auto& kv = hJSON.at(i);
        std::string par;
        if (const auto* o = objetos_.find(kv.first))
            par = getKey(kv.first) + (*o)->texto();
        else
            par = writeKeyValue(kv.first, kv.second);
        t += recuo() + par + ", " + br;
    }
    if (!hJSON.empty()) t.resize(t.size() - 3);
    t += br + "} " + br;

    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
    std::size_t n = t.size();
    while (n > i && t[n - 1] == ' ') --n;
    return t.substr(i, n - i);
}

std::string Json::writeKeyValue(const std::string& k, const Valor& v) {
    if (v.isMapa()) return getKey(k) + writeHash(v.mapa());
    if (v.isLista()) return getKey(k) + writeList(v.lista());
    return getKey(k) + getValue(v);
}

std::string Json::writeJSONKey(const std::string& k, const Mapa& h) {
    const Valor* v = h.find(k);
    return writeKeyValue(k, v ? *v : Valor());
}

std::string Json::writeList(const Lista& a) {
    const std::string br = quebrarLinha();
    std::string t = "[" + br;
    nSpace += 3;
    for (const auto& e : a) t += recuo() + getValue(e) + ", " + br;
    nSpace -= 3;
    if (!a.empty()) t.resize(t.size() - 3);
    return t + br + recuo() + "]";
}

std::string Json::writeHash(const Mapa& h) {
    const std::string br = quebrarLinha();
    std::string t = "{" + br;
    nSpace += 3;
    for (const auto& kv : h) t += recuo() + aparaPar(writeJSONKey(kv.first, h)) + ", " + br;
    nSpace -= 3;
    if (!h.empty()) t.resize(t.size() - 3);
    return t + br + recuo() + "}";
}

std::string Json::quebrarLinha() const { return lQuebraLinha ? "\n" : " "; }

std::string Json::getKey(const std::string& k) const {
    std::string r = "\"";
    r += escapaChave(k);
    return r += "\":";
}

std::string Json::getValue(const Valor& x) {
    switch (x.tipo()) {
        case Valor::Tipo::Texto: {
            std::string r = "\"";
            r += STRINGJSONESCAPE(x.texto(), lRetiraAcento);
            return r += '"';
        }
        case Valor::Tipo::Logico: return x.logico() ? "true" : "false";
        // Infinity and NaN have no JSON form.
        case Valor::Tipo::Numero:
            if (!std::isfinite(x.numero())) return "null";
            return CONVERTEPARASTRING(x).value_or("null");
        case Valor::Tipo::Mapa: return writeHash(x.mapa());
        // A list inside a list is written like any list, so the text stays JSON.
        case Valor::Tipo::Lista: return writeList(x.lista());
        case Valor::Tipo::Data: return textoData(x.data());
        case Valor::Tipo::Nulo: break;
    }
    return "null";
}

std::string Json::recuo() const { return std::string(nSpace > 0 ? static_cast<std::size_t>(nSpace) : 0, ' '); }

}  // namespace kel
