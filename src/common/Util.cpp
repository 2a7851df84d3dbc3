/*
 * Formats, parses and checks the text, amounts, dates and documents the program works with, and
 * adds small list and file helpers. Amounts go through digitosArredondados, which rounds on
 * decimal text; numeroFixo, the numeric Transform and centavos then place its digits, so a half
 * rounds the same way in each of them. Accent removal runs on one byte table, with a UTF-8 pass in
 * front of it for web text. Failures come back as an empty optional, false, zero or asterisks, and
 * the document, date and copy functions can also alert the operator. The functions keep no
 * changing state of their own, so they need no set order of calls.
 */
#include "src/common/Util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "src/common/Alertas.h"
#include "src/common/Log.h"
#include "src/common/NumeroTexto.h"
#include "src/common/Relogio.h"

namespace kel {

namespace {

// Accent groups, searched in order: a byte listed twice takes its first group. The bytes
// come from the Windows-1252 and the DOS code page 850 meanings, so text in either loses its
// accents; where a byte is a letter in Windows-1252 (program text), kLetras gives its base
// letter instead, so that "É" is "E" and not the "u" of its code page 850 meaning.
struct GrupoAcento {
    // Ends at its NUL: tabelaAcentos walks the bytes until it meets zero, so byte 0x00 cannot be a
    // member of a group.
    const char* bytes;
    char troca;
};
const GrupoAcento kGruposAcento[] = {
    {"\xC4\xE1\xE3\xB3\xB5\xC6\xC7\x84\x85\x8E\xB6\xB7\x83\xA0", 'a'},
    {"\xDF\xEA\xC9\xCA\xD2\x82\x88\x90", 'e'},
    {"\xED\xCD\xA1", 'i'},
    {"\xF3\xD3\xF5\xD5\xE0\xE5\xE2\xE4\x93\xA2\x94", 'o'},
    {"\xFA\xDA\xA3\xE9", 'u'},
    {"\xE7\xC7\x80\x87", 'c'},
    {"\xA6\xA7", '.'},
    {"'+", ' '},
    {"\xB3\xC3\xC1", 'A'},
};

// The bytes of the groups above that are Windows-1252 letters, with their base letters
// (the micro sign has none and keeps its group's letter).
const std::pair<unsigned char, char> kLetras[] = {
    {0xC4, 'A'}, {0xE1, 'a'}, {0xE3, 'a'}, {0xC6, 'A'}, {0xC7, 'C'}, {0x8E, 'Z'}, {0x83, 'f'},
    {0xDF, 's'}, {0xEA, 'e'}, {0xC9, 'E'}, {0xCA, 'E'}, {0xD2, 'O'},
    {0xED, 'i'}, {0xCD, 'I'},
    {0xF3, 'o'}, {0xD3, 'O'}, {0xF5, 'o'}, {0xD5, 'O'}, {0xE0, 'a'}, {0xE5, 'a'}, {0xE2, 'a'}, {0xE4, 'a'},
    {0xFA, 'u'}, {0xDA, 'U'}, {0xE9, 'e'},
    {0xE7, 'c'},
    {0xC3, 'A'}, {0xC1, 'A'},
};

// Replacement of each byte (0: none), built once from the two tables.
const std::array<char, 256>& tabelaAcentos() {
    // Entry 0 means "leave the byte alone", which is why a byte cannot be mapped to NUL. The
    // static is filled on the first call and only read afterwards.
    static const std::array<char, 256> t = [] {
        std::array<char, 256> r{};
        // Walked from the last group to the first, so that the earlier group writes last and wins:
        // 0xB3 is set to 'A' by the last group and then to 'a' by the first.
        for (auto it = std::rbegin(kGruposAcento); it != std::rend(kGruposAcento); ++it)
            for (const char* b = it->bytes; *b; ++b) r[static_cast<unsigned char>(*b)] = it->troca;
        // Must follow the groups, since it overwrites them: 0xC9 is 'e' after the loop above and
        // 'E' after this one.
        for (const auto& [byte, letra] : kLetras) r[byte] = letra;
        return r;
    }();
    return t;
}

// A UTF-8 sequence and the plain letter that takes its place; the table is applied from top to
// bottom by RETIRAACENTOUTF8.
struct ParUtf8 {
    const char* de;
    const char* para;
};
const ParUtf8 kParesUtf8[] = {
    {"\xC3\xA1", "a"}, {"\xE2", "a"},     {"\xC3\x81", "A"}, {"\xC3\xA9", "e"}, {"\xC3\x89", "E"},
    {"\xC3\xA3", "a"}, {"\xC3\x83", "A"}, {"\xC3\xAD", "i"}, {"\xC3\x8D", "I"}, {"\xC3\xB3", "o"},
    {"\xC3\x93", "O"}, {"\xC3\xBA", "u"}, {"\xC3\x9A", "U"}, {"\xC3\xA2", "a"}, {"\xC3\x82", "A"},
    {"\xC3\xAA", "e"}, {"\xC3\x8A", "E"}, {"\xC3\xB4", "o"}, {"\xC3\x94", "O"}, {"\xC3\xA7", "c"},
    {"\xC3\x87", "C"},
};

// Plain comparisons instead of isdigit and isspace: where char is signed, accented bytes are
// negative, and those functions are undefined for such values.
bool ehDigito(char c) { return c >= '0' && c <= '9'; }
bool ehBranco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void trocaTodos(std::string& s, const std::string& de, const std::string& para) {
    // An empty search text is found at every position, so the loop below would not end.
    if (de.empty()) return;
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (std::size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size())) s.replace(p, de.size(), para);
}

// The digits of |v| * 10^decimais rounded half away from zero, taken from the shortest
// decimal text that reads back as v: 1.005 is rounded as the 1.005 a person typed, not as
// the 1.00499... the double holds.
std::string digitosArredondados(double v, int decimais) {
    // Infinity and NaN come out as "0", so a caller that must tell them from a real zero tests
    // isfinite itself, as Transform does.
    if (!std::isfinite(v)) return "0";
    v = std::fabs(v);
    // Fixed notation writes exponents out as zeros: the largest double takes 309 digits and the
    // smallest over 320 characters, hence the size.
    char buf[400];
    auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    std::string texto(buf, fim);
    auto ponto = texto.find('.');
    std::string inteira = texto.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? "" : texto.substr(ponto + 1);
    const std::size_t dec = decimais > 0 ? static_cast<std::size_t>(decimais) : 0;
    // Guarantees that fracao[dec], the digit that decides the rounding, exists: 12 with two
    // decimals gets the fraction "000".
    if (fracao.size() < dec + 1) fracao.append(dec + 1 - fracao.size(), '0');
    std::string r = inteira + fracao.substr(0, dec);
    // The carry runs leftwards over the nines. 0.999 with two decimals starts as "099" and becomes
    // "100"; 9.995 starts as "999", runs out of digits and gets a new leading one, "1000".
    if (fracao[dec] >= '5') {
        std::size_t i = r.size();
        while (i > 0 && r[i - 1] == '9') r[--i] = '0';
        if (i == 0)
            r.insert(r.begin(), '1');
        else
            ++r[i - 1];
    }
    // Leading zeros go, so 0.05 with two decimals returns just "5". Callers that split off the
    // decimals must first pad back to at least decimais + 1 digits.
    auto nz = r.find_first_not_of('0');
    return nz == std::string::npos ? "0" : r.substr(nz);
}

bool todosZeros(const std::string& d) { return d.find_first_not_of('0') == std::string::npos; }

// Decimal text of v with exactly `decimais` decimals.
std::string numeroFixo(double v, int decimais) {
    std::string d = digitosArredondados(v, decimais);
    const std::size_t dec = static_cast<std::size_t>(std::max(decimais, 0));
    // Puts back the zeros that digitosArredondados strips: 0.05 with two decimals arrives as "5",
    // grows to "005" and is split into "0.05".
    if (d.size() < dec + 1) d.insert(0, dec + 1 - d.size(), '0');
    std::string r = dec ? d.substr(0, d.size() - dec) + "." + d.substr(d.size() - dec) : d;
    // The sign depends on the rounded digits, not on v alone: -0.001 with two decimals is "0.00",
    // without a minus.
    if (v < 0 && !todosZeros(d)) r.insert(r.begin(), '-');
    return r;
}

// "@EN 999.99": the function letters (upper-cased) and the mask after the first blank.
void separaPicture(const std::string& picture, std::string& funcoes, std::string& mascara) {
    funcoes.clear();
    mascara = picture;
    if (picture.empty() || picture[0] != '@') return;
    auto branco = picture.find(' ');
    // The letters start at index 1, so the blank's index less one is their count: in "@EN 999.99"
    // the blank is at 3 and two letters are taken. With no blank, the whole rest is functions and
    // the mask is empty.
    funcoes = Upper(picture.substr(1, branco == std::string::npos ? std::string::npos : branco - 1));
    mascara = branco == std::string::npos ? "" : picture.substr(branco + 1);
}

bool posicaoDigito(char c) { return c == '9' || c == '#'; }

// Swaps both marks in a single pass; two replacements one after the other would turn the first
// kind back again.
void trocaMarcas(std::string& s) {
    for (auto& c : s) {
        if (c == ',')
            c = '.';
        else if (c == '.')
            c = ',';
    }
}

void fecha(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

// ---- text and numbers -------------------------------------------------------------------

std::string APENASNUMEROS(const std::string& texto) {
    // Signs and marks are dropped along with the letters, so "-12,50" gives "1250".
    std::string r;
    for (char c : Trim(texto))
        if (ehDigito(c)) r += c;
    return r;
}

double RETORNAVALORNUMERICO(const std::string& texto) {
    // The last two digits are always the cents, whatever marks the text had: "5" is padded to
    // "005" and read as 0.05, and "1.234,5" becomes "12345" and is read as 123.45.
    const std::string d = APENASNUMEROS(texto);
    if (d.empty()) return 0.0;
    // Parsed as one decimal text so that "1234" is the double nearest 12.34.
    const std::string t = std::string(d.size() < 3 ? 3 - d.size() : 0, '0') + d;
    // Built by appends: GCC 12 warns falsely about an insert here at -O3.
    std::string n = t.substr(0, t.size() - 2);
    n += '.';
    n += t.substr(t.size() - 2);
    return numero::le(n).value_or(0.0);
}

std::optional<std::string> CONVERTEPARASTRING(const Valor& v) {
    switch (v.tipo()) {
        case Valor::Tipo::Numero: {
            // A number that carries decimals keeps that many, trailing zeros included: 12.5 with
            // two gives "12.50". Without decimals, the shortest text that reads back as the same
            // number is used, "12.5".
            if (v.decimais() > 0) return numeroFixo(v.numero(), v.decimais());
            double n = v.numero();
            if (!std::isfinite(n)) return std::nullopt;
            // Catches negative zero as well, which to_chars would write as "-0".
            if (n == 0) return std::string("0");
            char buf[400];
            auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
            if (ec != std::errc()) return std::nullopt;
            return std::string(buf, fim);
        }
        case Valor::Tipo::Data: return DDMMAAAA(v.data());
        case Valor::Tipo::Texto: {
            std::string s = v.texto();
            // NULs go first, because Trim does not count them as blanks and would stop at one
            // standing at the end.
            s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
            return Trim(s);
        }
        default: return std::nullopt;
    }
}

std::optional<bool> STRINGTOBOOLEAN(const std::string& texto) {
    // Letter case does not matter, but the text is not trimmed: " true" gives no value.
    const std::string u = Upper(texto);
    if (u == "TRUE") return true;
    if (u == "FALSE") return false;
    return std::nullopt;
}

std::string BOOLEANTOSTRING(bool v) { return v ? "TRUE" : "FALSE"; }

std::string RETIRAACENTOUTF8(const std::string& texto, const std::string& manter, bool maiusculas) {
    std::string s = texto;
    // The two-byte sequences must be replaced before T_ACENTOS, which works byte by byte. It would
    // read the "ç" in C3 A7 as two characters and return "A" and a blank instead of "c".
    for (const auto& p : kParesUtf8) trocaTodos(s, p.de, p.para);
    return T_ACENTOS(s, maiusculas, manter);
}

std::string T_ACENTOS(const std::string& texto, bool maiusculas, const std::string& manter) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        // Tested against the original byte, before any replacement, so a kept byte passes as it
        // came. Only the final Upper can still change it, if it is an ASCII letter.
        if (manter.find(c) != std::string::npos) {
            r += c;
            continue;
        }
        if (const char t = tabelaAcentos()[static_cast<unsigned char>(c)]) c = t;
        // Runs after the table, so bytes that the table turns into '.' end as blanks too: 0xA7
        // becomes '.' and then ' ', even when manter holds the point.
        if (c == '.' || c == ',') c = ' ';
        r += c;
    }
    return maiusculas ? Upper(r) : r;
}

// ---- documents --------------------------------------------------------------------------

std::string FORMATACNPJECPF(const std::string& texto, const std::string& separador) {
    if (texto.empty()) return texto;
    const std::string d = APENASNUMEROS(texto);
    // Gives an empty piece when the digits run out; substr alone throws once the start lies beyond
    // the end.
    auto parte = [&](std::size_t de, std::size_t n) { return de < d.size() ? d.substr(de, n) : std::string(); };
    const std::string ultimos = d.size() >= 2 ? d.substr(d.size() - 2) : d;
    // Eleven digits make a CPF, "123.456.789-01", and any other count takes the CNPJ layout,
    // "12.345.678/0001-95". The separator argument affects the CPF only, and no check digit is
    // tested here.
    if (d.size() == 11) return parte(0, 3) + "." + parte(3, 3) + "." + parte(6, 3) + separador + ultimos;
    return parte(0, 2) + "." + parte(2, 3) + "." + parte(5, 3) + "/" + parte(8, 4) + "-" + ultimos;
}

bool CPF_CNPJ_VALIDO(const std::string& texto, bool vazioPermitido, bool mensagem) {
    // Returns false in every case, so a check can alert and leave in one statement; with mensagem
    // false it stays silent.
    auto falha = [&](const char* m) {
        if (mensagem) MSGALERT(m);
        return false;
    };
    std::string d;
    for (char c : texto)
        if (ehDigito(c)) d += c;
    if (d.empty()) return vazioPermitido ? true : falha("O CNPJ/CPF é de preenchimento obrigatório!");
    // Padding with blanks makes the fixed positions readable for short input. A number of 12
    // digits then meets a blank at index 12 and fails the loop below, before any arithmetic is
    // done on it.
    const std::string p = PadR(d, 18);
    const bool cpf = d.size() == 11;
    const std::size_t n = cpf ? 11 : 14;
    for (std::size_t i = 0; i < n; ++i)
        if (!ehDigito(p[i])) return falha("CNPJ/CPF incorreto!");

    // Modulo 11 check digit: a sum of 295 leaves 9 and gives 2, while remainders 0 and 1 would
    // give 11 and 10 and become 0.
    auto digito = [](int soma) {
        int dv = 11 - soma % 11;
        return dv > 9 ? 0 : dv;
    };
    auto val = [&](std::size_t i) { return p[i] - '0'; };
    if (cpf) {
        int s1 = 0, s2 = 0;
        // The weights run from 10 down to 2 for the first check digit and from 11 down to 3 for
        // the second, which also counts the first one with weight 2.
        for (std::size_t i = 0; i < 9; ++i) {
            s1 += val(i) * static_cast<int>(10 - i);
            s2 += val(i) * static_cast<int>(11 - i);
        }
        const int dv1 = digito(s1);
        // Uses the calculated first digit, not the typed one; if the two differ, the comparison
        // below fails anyway.
        const int dv2 = digito(s2 + dv1 * 2);
        if (val(9) != dv1 || val(10) != dv2) return falha("CPF incorreto!");
        return true;
    }
    // Weights of the twelve base digits for the first and the second check digit; the second sum
    // adds the first check digit with weight 2.
    static const int p1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        s1 += val(i) * p1[i];
        s2 += val(i) * p2[i];
    }
    const int dv1 = digito(s1);
    const int dv2 = digito(s2 + dv1 * 2);
    // Everything after the twelfth digit must be the two check digits: longer numbers fail.
    if (Trim(p.substr(12)) != std::to_string(dv1) + std::to_string(dv2)) return falha("CNPJ incorreto!");
    return true;
}

// ---- dates ------------------------------------------------------------------------------

std::string DDMMAAAA(const Data& d, const std::string& separador) {
    // StrZero gives asterisks for a part that does not fit, so a year above 9999 shows as "****".
    return StrZero(d.dia, 2) + separador + StrZero(d.mes, 2) + separador + StrZero(d.ano, 4);
}

// Keeps the last two digits of the year only, so 1924 and 2024 both give "24".
std::string DDMMAA(const Data& d, const std::string& separador) {
    return StrZero(d.dia, 2) + separador + StrZero(d.mes, 2) + separador + StrZero(d.ano % 100, 2);
}

bool DATAVALIDA(const Data& d, void (*atualiza)()) {
    // Tests only that the date is filled in; whether the day exists is the business of dataExiste.
    // The callback runs on success alone.
    if (d.vazia()) {
        MSGALERT("Data não preenchida!");
        return false;
    }
    if (atualiza) atualiza();
    return true;
}

bool DATAMAIORVALIDA(const Data& inicio, const std::optional<Data>& fim, void (*atualiza)()) {
    // Without an end date, today stands in for it, so a start date in the future is refused. Equal
    // dates pass.
    if (fim.value_or(hoje()) < inicio) {
        MSGALERT("Data final menor que data inicial!");
        return false;
    }
    if (atualiza) atualiza();
    return true;
}

Data hoje() { return relogio::agora().data; }

// The upper limit keeps the year within the four digits that DDMMAAAA prints.
bool dataExiste(const Data& d) { return d.valida() && d.ano <= 9999; }

Data somaDias(const Data& d, int dias) {
    if (!dataExiste(d)) return d;
    // Works on a running day number, so the ends of months and years need no handling here.
    const Data::Civil r = Data::civil(d.juliano() + dias);
    return Data{static_cast<int>(r.ano), static_cast<int>(r.mes), static_cast<int>(r.dia)};
}

// ---- lists ------------------------------------------------------------------------------

bool INARRAY(const Valor& v, const Lista& lista) {
    for (const auto& e : lista) {
        // Numbers compare by value: 12.5 written with one or two decimals is one amount.
        if (v.isNumero() && e.isNumero()) {
            if (v.numero() == e.numero()) return true;
        } else if (e == v) {
            return true;
        }
    }
    return false;
}

Valor PEGACAMPOSEEXISTE(const Mapa& mapa, const std::string& chave, const Valor& padrao) {
    // A null pointer means that the key is absent; a key whose value is empty still returns that
    // value and not padrao.
    const Valor* v = mapa.find(chave);
    return v ? *v : padrao;
}

Lista ARRAYTRANSPOSE(const Lista& lista, bool quadrada) {
    // With quadrada the first row sets the number of columns and longer rows are cut. Otherwise
    // the widest row sets it, with a minimum of one, so an empty list gives one empty column.
    std::size_t colunas = 0;
    if (quadrada) {
        if (!lista.empty()) colunas = lista.front().isLista() ? lista.front().lista().size() : 1;
    } else {
        colunas = 1;
        for (const auto& linha : lista)
            if (linha.isLista()) colunas = std::max(colunas, linha.lista().size());
    }
    // Each column is created at full length, one place per row, so cells missing from short rows
    // keep a default Valor: {{1,2},{3}} becomes {{1,3},{2,default}}.
    Lista r(colunas, Valor(Lista(lista.size())));
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const Valor& linha = lista[i];
        if (!linha.isLista()) {
            // An item that is not a list counts as a row of one cell. The test covers quadrada
            // with an empty first row, where r has no column to write to.
            if (colunas) r[0].lista()[i] = linha;
            continue;
        }
        const Lista& l = linha.lista();
        for (std::size_t j = 0; j < colunas && j < l.size(); ++j) r[j].lista()[i] = l[j];
    }
    return r;
}

// ---- files ------------------------------------------------------------------------------

bool RCOPY(const std::string& origemDada, const std::string& destinoDado) {
    // Paths keep their letter case: on Linux a lower-cased path names another file.
    const std::string origem = Trim(origemDada);
    const std::string destino = Trim(destinoDado);

    struct stat st {};
    if (::stat(destino.c_str(), &st) == 0) {
        // The last four characters are taken to be the extension: "vendas.dbf" is kept as
        // "vendas.old". A shorter name is replaced whole, by ".old".
        const std::string copia = destino.substr(0, destino.size() >= 4 ? destino.size() - 4 : 0) + ".old";
        ::unlink(copia.c_str());
        ::rename(destino.c_str(), copia.c_str());
    }

    int fo = ::open(origem.c_str(), O_RDONLY | O_CLOEXEC);
    if (fo < 0) {
        // errno must be read right after the failed open, since a later call may overwrite it.
        const std::string descricao = descricaoErroArquivo(codigoErroArquivo(errno, origem));
        MSGALERT("Erro no acesso ao arquivo de ORIGEM: " + origem +
                 (descricao.empty() ? " - ERRO DESCONHECIDO" : " - ERRO: " + descricao));
        return false;
    }
    // Card data: a target left in place (its old copy could not be moved away) gets the mode too.
    constexpr mode_t kModoCopia = 0640;
    int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kModoCopia);
    if (fd < 0) {
        MSGALERT("Erro no acesso do arquivo DESTINO: " + destino);
        fecha(fo);
        return false;
    }
    // Common exit for failures once both files are open: closes them, removes the partial target
    // so that it cannot pass for a full copy, and returns false. The .old file stays.
    auto desiste = [&](const std::string& m) {
        fecha(fo);
        fecha(fd);
        ::unlink(destino.c_str());
        MSGALERT(m);
        return false;
    };
    // The mode given to open is reduced by the umask and ignored for a file that already exists,
    // so it is set again here, before any data is written.
    if (::fchmod(fd, kModoCopia) != 0) return desiste("Erro no acesso do arquivo DESTINO: " + destino);

    char buf[1024];
    for (;;) {
        ssize_t n = ::read(fo, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return desiste("Erro nos dados lendo arquivo de ORIGEM: " + origem);
        std::size_t feito = 0;
        // write may take fewer bytes than asked, so the rest is sent again from where it stopped.
        // A result of zero counts as a failure, or the loop could spin forever.
        while (feito < static_cast<std::size_t>(n)) {
            ssize_t w = ::write(fd, buf + feito, static_cast<std::size_t>(n) - feito);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return desiste("Erro nos dados gravando arquivo DESTINO: " + destino);
            feito += static_cast<std::size_t>(w);
        }
        // A block that is not full marks the end of the file. A source of exactly 2048 bytes needs
        // a third read, which returns 0 and ends here; an empty source ends in the first round.
        if (n < static_cast<ssize_t>(sizeof buf)) break;
    }

    struct stat so {}, sd {};
    // Catches a source whose size no longer matches what was copied, for instance because it grew
    // after the last read.
    if (::fstat(fo, &so) != 0 || ::fstat(fd, &sd) != 0 || so.st_size != sd.st_size)
        return desiste("Erro ocorrido durante a cópia: arquivos não possuem mesmo tamanho.");
    fecha(fo);
    fecha(fd);
    return true;
}

// Lowers ASCII letters only; accented bytes stay as they are.
std::string MULT_PATH(const std::string& caminho) {
    std::string r = caminho;
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// ---- general text utilities -------------------------------------------------------------

std::string Trim(const std::string& s) { return LTrim(RTrim(s)); }

std::string LTrim(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && ehBranco(s[i])) ++i;
    return s.substr(i);
}

std::string RTrim(const std::string& s) {
    std::size_t n = s.size();
    while (n > 0 && ehBranco(s[n - 1])) --n;
    return s.substr(0, n);
}

std::string Upper(const std::string& s) {
    std::string r = s;
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string MaiusculasCp1252(const std::string& s) {
    std::string r = s;
    for (auto& ch : r) {
        // Without the unsigned type, bytes from 0x80 up would be negative where char is signed and
        // would miss the ranges below. The letter 0xDF has no capital in this code page and stays
        // unchanged.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            ch = static_cast<char>(c - 'a' + 'A');
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)  // à..þ, not the division sign
            ch = static_cast<char>(c - 0x20);
        else if (c == 0x9A || c == 0x9C || c == 0x9E)  // š œ ž
            ch = static_cast<char>(c - 0x10);
        else if (c == 0xFF)  // ÿ
            ch = static_cast<char>(0x9F);
    }
    return r;
}

std::string PadR(const std::string& s, std::size_t n, char c) {
    return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), c);
}

std::string PadL(const std::string& s, std::size_t n, char c) {
    return s.size() >= n ? s.substr(0, n) : std::string(n - s.size(), c) + s;
}

std::string PadC(const std::string& s, std::size_t n, char c) {
    if (s.size() >= n) return s.substr(0, n);
    // Halves rounding down: "abc" in 6 gets one blank on the left and two on the right.
    const std::size_t esquerda = (n - s.size()) / 2;
    return std::string(esquerda, c) + s + std::string(n - s.size() - esquerda, c);
}

std::string StrZero(long long n, int largura) {
    const bool negativo = n < 0;
    // Negated as unsigned, because the most negative long long has no positive counterpart and
    // negating it directly would overflow.
    const unsigned long long m = negativo ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    std::string d = std::to_string(m);
    const std::size_t w = largura > 0 ? static_cast<std::size_t>(largura) : 0;
    // The sign takes one place of the width: -5 fits in 2 as "-5", but -10 does not and gives
    // "**". A width of zero or less gives an empty text.
    const std::size_t ocupado = d.size() + (negativo ? 1 : 0);
    if (ocupado > w) return std::string(w, '*');
    std::string r = negativo ? "-" : "";
    r.append(w - ocupado, '0');
    return r += d;
}

std::string Transform(double valor, const std::string& picture) {
    std::string funcoes, mascara;
    separaPicture(picture, funcoes, mascara);
    if (funcoes.find('Z') != std::string::npos) {
        // a zero shows as blanks of the width the value would take
        std::string outras;
        for (char c : funcoes)
            if (c != 'Z') outras.push_back(c);
        // The picture is put together again without the Z and formatted by a second call, which
        // therefore cannot come back to this branch.
        const std::string semZ = outras.empty() ? mascara : "@" + outras + (mascara.empty() ? "" : " " + mascara);
        const std::string r = Transform(valor, semZ);
        // Decided on the formatted text, so a value that rounds to zero is blanked too: 0.004 in
        // "@Z 9.99" gives four blanks. The asterisk in the set keeps an overflow visible.
        return r.find_first_of("123456789*") == std::string::npos ? std::string(r.size(), ' ') : r;
    }
    const bool europeu = funcoes.find('E') != std::string::npos;
    if (mascara.empty()) {
        std::string r = numeroFixo(valor, 2);
        if (europeu) trocaMarcas(r);
        return r;
    }

    // Only the first point splits the mask. The positions on either side are counted apart, so
    // "9,999.99" has four for the integer part and two for the decimals.
    const std::size_t ponto = mascara.find('.');
    const std::size_t fimInteira = ponto == std::string::npos ? mascara.size() : ponto;
    int posInteiras = 0, posDecimais = 0;
    for (std::size_t i = 0; i < mascara.size(); ++i)
        if (posicaoDigito(mascara[i])) ++(i < fimInteira ? posInteiras : posDecimais);

    std::string d = digitosArredondados(valor, posDecimais);
    const std::size_t dec = static_cast<std::size_t>(posDecimais);
    if (d.size() < dec + 1) d.insert(0, dec + 1 - d.size(), '0');
    std::string inteira = d.substr(0, d.size() - dec);
    const std::string decimais = d.substr(d.size() - dec);
    const bool negativo = valor < 0 && !todosZeros(d);
    if (inteira == "0" && posInteiras == 0) inteira.clear();  // ".99" shows no leading zero
    // A minus needs a digit position of its own: -123 fits "9,999", but -1234 gives asterisks.
    // Non-finite values are tested here because their digits arrived as "0".
    if (!std::isfinite(valor) ||
        inteira.size() + (negativo ? 1 : 0) > static_cast<std::size_t>(posInteiras))
        return std::string(mascara.size(), '*');

    std::string r = mascara;
    std::size_t restantes = inteira.size();
    bool sinalPosto = !negativo;
    // Filled from the decimal point leftwards, so the digits align right. With -12.5 in
    // "9,999.99", the 2 and the 1 are placed, the next position takes the sign and the rest turns
    // blank: "  -12.50".
    for (std::size_t i = fimInteira; i-- > 0;) {
        char m = mascara[i];
        if (posicaoDigito(m)) {
            if (restantes)
                r[i] = inteira[--restantes];
            else if (!sinalPosto) {
                r[i] = '-';
                sinalPosto = true;
            } else
                r[i] = ' ';
        } else if (m == ',') {
            // A thousands mark only between digits; the sign sits right before the first one.
            if (restantes)
                r[i] = ',';
            else if (!sinalPosto) {
                r[i] = '-';
                sinalPosto = true;
            } else
                r[i] = ' ';
        }
    }
    std::size_t k = 0;
    // The number of decimals was rounded to the count of these same positions, so k stays within
    // the text.
    for (std::size_t i = fimInteira; i < mascara.size(); ++i)
        if (posicaoDigito(mascara[i])) r[i] = decimais[k++];
    // Done last, because the mask is always read with a point for decimals: 1234.5 in "@E
    // 9,999.99" is built as "1,234.50" and then becomes "1.234,50".
    if (europeu) trocaMarcas(r);
    return r;
}

std::string Transform(const std::string& texto, const std::string& picture) {
    std::string funcoes, mascara;
    separaPicture(picture, funcoes, mascara);
    const bool maiusculas = funcoes.find('!') != std::string::npos;
    const bool modelo = funcoes.find('R') != std::string::npos;
    if (mascara.empty()) return maiusculas ? Upper(texto) : texto;

    static const std::string_view kPosicoes = "9#ANXLY!";
    std::string r;
    r.reserve(mascara.size());
    std::size_t j = 0;
    // The result is as long as the mask, and text left over is dropped. "123456" gives "123.456"
    // with "@R 999.999"; with "999.999" alone the point takes the place of the 4, giving "123.56"
    // and a blank.
    for (char m : mascara) {
        if (kPosicoes.find(m) != std::string_view::npos) {
            char c = j < texto.size() ? texto[j++] : ' ';
            if ((maiusculas || m == '!') && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            r += c;
        } else {
            // With @R the literals are inserted; without it they take the place of a character.
            r += m;
            if (!modelo) ++j;
        }
    }
    return r;
}

long long centavos(double reais) {
    if (!std::isfinite(reais)) return 0;
    // The digits with two decimals, read without a point, are the cents: 12.345 gives "1235", and
    // -12.345 gives -1235 because the rounding works on the absolute value.
    const std::string d = digitosArredondados(reais, 2);
    long long n = std::strtoll(d.c_str(), nullptr, 10);
    return reais < 0 ? -n : n;
}

double Val(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    // Steps over either sign, but only one; a second sign ends the number and gives 0.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    double v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    // Only a point starts the decimals, so "12,50" gives 12; reading stops at the first character
    // that does not belong.
    if (i < s.size() && s[i] == '.') {
        double f = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, f /= 10) v += (s[i] - '0') * f;
    }
    return neg ? -v : v;
}

}  // namespace kel
