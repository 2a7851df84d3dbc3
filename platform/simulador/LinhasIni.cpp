/*
 * Turns the text of a scenario file into numbered entries and offers the readers for their values.
 * linhasDoCenario first brings the whole text to Windows-1252, then leIni cuts it into section and
 * key entries in file order. The interpreter of a scenario then applies semComentario, palavras,
 * escapes and logico to the values it needs.
 */
#include "platform/simulador/LinhasIni.h"

#include <strings.h>

namespace simulador {

std::string apara(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

bool igual(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::optional<bool> logico(const std::string& v) {
    if (igual(v, "sim") || igual(v, "s") || igual(v, "1")) return true;
    if (igual(v, "nao") || igual(v, "n") || igual(v, "0") || igual(v, "não")) return false;
    return std::nullopt;
}

std::string semComentario(const std::string& v) {
    bool aspas = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '"') aspas = !aspas;
        // `10 ; note` gives `10`, while `a;b` and `0 texto="a ; b"` stay whole.
        if (!aspas && v[i] == ';' && i > 0 && (v[i - 1] == ' ' || v[i - 1] == '\t')) return apara(v.substr(0, i));
    }
    return v;
}

std::string paraCp1252(const std::string& s) {
    // Windows-1252 bytes 0x80-0x9F and the code points they stand for.
    static const char32_t extras[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // n is the number of continuation bytes. For é (C3 A9) n is 1, and 0x03 shifted by 6 plus
        // 0x29 gives 0xE9.
        int n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // One malformed or truncated sequence returns the whole input untouched, dropping what was
        // converted so far: the text is taken as all UTF-8 or not at all.
        if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) return s;  // not UTF-8: already Windows-1252
        char32_t cp = c & (n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07);
        for (int k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return s;
            cp = (cp << 6) | (d & 0x3F);
        }
        // A code point with no Windows-1252 byte stays '?'. U+20AC is found at index 0 and becomes
        // 0x80; the zeros in the table mark unused bytes and must not match.
        char b = '?';
        if (cp >= 0xA0 && cp <= 0xFF) b = static_cast<char>(cp);
        else
            for (int k = 0; k < 32; ++k)
                if (extras[k] == cp && cp != 0) b = static_cast<char>(0x80 + k);
        out += b;
        i += n + 1;
    }
    return out;
}

std::string escapes(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Both characters are consumed together, so the second backslash of a pair cannot begin
        // another escape. An unknown escape or a backslash at the very end is kept as written.
        if (v[i] == '\\' && i + 1 < v.size()) {
            char c = v[i + 1];
            if (c == 'n') { out += '\n'; ++i; continue; }
            if (c == 'r') { out += '\r'; ++i; continue; }
            if (c == '\\') { out += '\\'; ++i; continue; }
        }
        out += v[i];
    }
    return out;
}

std::vector<std::string> palavras(const std::string& s, bool& ok) {
    std::vector<std::string> out;
    std::string cur;
    // `tem` tells a word that has begun from no word: "" yields one empty word, but a run of
    // blanks yields none. Quotes may open inside a word, so texto="a b" is the single word
    // `texto=a b`.
    bool aspas = false, tem = false;
    ok = true;
    for (char c : s) {
        if (c == '"') {
            aspas = !aspas;
            tem = true;
            continue;
        }
        if (!aspas && (c == ' ' || c == '\t')) {
            if (tem) out.push_back(cur);
            cur.clear();
            tem = false;
            continue;
        }
        cur += c;
        tem = true;
    }
    if (aspas) ok = false;
    if (tem) out.push_back(cur);
    return out;
}

std::vector<LinhaIni> leIni(const std::string& texto, std::vector<int>* ruins) {
    std::vector<LinhaIni> out;
    std::string secao;
    std::size_t i = 0;
    int num = 0;
    if (texto.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i <= texto.size()) {
        std::size_t j = texto.find('\n', i);
        std::string l = apara(texto.substr(i, j == std::string::npos ? std::string::npos : j - i));
        // Blank and comment lines are counted too, so that the numbers match the file as an editor
        // shows it.
        ++num;
        if (!l.empty() && l[0] != '#' && l[0] != ';') {
            if (l[0] == '[') {
                auto f = l.find(']');
                if (f == std::string::npos) {
                    if (ruins) ruins->push_back(num);
                } else {
                    secao = apara(l.substr(1, f - 1));
                    // The entry with an empty key marks where a section opens, which lets the
                    // reader tell two sections of the same name apart. Text after the ']' is
                    // ignored.
                    out.push_back({secao, "", "", num});
                }
            } else {
                auto eq = l.find('=');
                if (eq == std::string::npos) {
                    if (ruins) ruins->push_back(num);
                } else {
                    std::string v = apara(l.substr(eq + 1));
                    // The pair goes only when no other quote lies between: "a b" loses its quotes,
                    // while "a" "b" keeps them for palavras to group.
                    if (v.size() >= 2 && v.front() == '"' && v.back() == '"' && v.find('"', 1) == v.size() - 1)
                        v = v.substr(1, v.size() - 2);
                    out.push_back({secao, apara(l.substr(0, eq)), v, num});
                }
            }
        }
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return out;
}

int linhasDoCenario(const std::string& texto, std::vector<LinhaIni>& linhas, std::string& erro) {
    std::vector<int> ruins;
    // `linhas` is filled even when some lines are bad. The bad numbers are collected in ascending
    // order, so the front one is the first.
    linhas = leIni(paraCp1252(texto), &ruins);
    if (ruins.empty()) return 0;
    erro = "linha sem '=' nem seção";
    return ruins.front();
}

}  // namespace simulador
