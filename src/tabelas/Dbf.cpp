/*
 * Creates, opens, reads and changes DBF tables one row at a time. The current row lives in buf_:
 * moves load it, the setters change it there and mark it sujo_, and escreve puts it in the file
 * before the cursor leaves it, the locks go or the table closes. An append also passes through
 * adiciona, which reserves the number, and atualizaContagem, which makes the row count in the
 * header. Three counts track this: total_ includes the row being added, gravados_ the rows written
 * and noDisco_ the count in the header. Areas keeps open tables by alias.
 */
#include "src/tabelas/Dbf.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "src/common/Relogio.h"
#include "src/common/Util.h"
#include "src/tabelas/Arquivo.h"
#include "src/tabelas/OrdensDbf.h"

namespace kel::dbf {

namespace {

constexpr char kFimArquivo = 0x1A;
constexpr char kFimCabecalho = 0x0D;
constexpr std::uint8_t kPaginaCodigo1252 = 0x03;

// Trims blanks only, not tabs or zero bytes; text of nothing but blanks becomes empty.
std::string apara(const std::string& s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}
bool mesmoNome(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to 32 bits unsigned before the shift, since moving a high byte by 24 in a
// signed int could overflow.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void poe16(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}
void poe32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The default argument reads errno at each call, so call this before anything else can change it,
// or pass the saved value.
std::string mensagemSistema(const std::string& oque, const std::string& arquivo, int erro = errno) {
    return oque + " " + arquivo + ": " + std::strerror(erro);
}

void dataCabecalho(char* p) {
    DataHora agora = relogio::agora();
    // The header keeps the year as one byte counted from 1900, so 2024 is stored as 124; the clamp
    // keeps other years within the byte.
    int ano = agora.data.ano - 1900;
    p[0] = static_cast<char>(std::clamp(ano, 0, 255));
    p[1] = static_cast<char>(agora.data.mes);
    p[2] = static_cast<char>(agora.data.dia);
}

// Good for n up to 18, since 10 to the 19th does not fit a long long. Zero or a negative n gives
// 1.
long long potencia10(int n) {
    long long p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

bool leData(const std::string& bruto, Data& d) {
    // Cleared first, so that a caller may ignore the result and still hold a default date on
    // failure, as Tabela::data does.
    d = Data{};
    if (bruto.size() < 8) return false;
    // The digit check also protects the conversions below, because std::stoi throws on text that
    // is no number.
    for (int i = 0; i < 8; ++i)
        if (bruto[i] < '0' || bruto[i] > '9') return false;
    int a = std::stoi(bruto.substr(0, 4)), m = std::stoi(bruto.substr(4, 2)), dia = std::stoi(bruto.substr(6, 2));
    const Data lida{a, m, dia};
    if (!lida.valida()) return false;
    d = lida;
    return true;
}


// Rescales exactly, rounding half away from zero; false on overflow.
bool reescala(const Decimal& v, int casas, long long& out) {
    // Work is done in 128 bits so that a multiplication by 10 cannot overflow before the limit is
    // tested.
    __int128 u = v.unidades;
    if (casas >= v.casas) {
        for (int i = v.casas; i < casas; ++i) {
            u *= 10;
            // The limit lies just under the largest long long and is tested after each step. With
            // equal decimals the loop does not run and the value passes unchanged.
            if (u > static_cast<__int128>(9'000'000'000'000'000'000LL) || u < -static_cast<__int128>(9'000'000'000'000'000'000LL))
                return false;
        }
    } else {
        __int128 div = potencia10(v.casas - casas);
        // Division truncates toward zero, so the sign decides the direction of rounding: 125 with
        // 2 decimals brought to 1 gives 12 remainder 5 and becomes 13, and -125 becomes -13.
        __int128 q = u / div, r = u % div;
        if (r < 0) r = -r;
        if (r * 2 >= div) q += (u < 0 ? -1 : 1);
        u = q;
    }
    out = static_cast<long long>(u);
    return true;
}

bool numerico(char t) { return t == 'N' || t == 'F'; }

std::string brancos(const Campo& c) { return std::string(static_cast<std::size_t>(c.largura), ' '); }

// Cuts what is too long and pads what is too short, so the result has exactly largura bytes, as
// gravaCampo needs.
std::string ajusta(const std::string& s, int largura) {
    std::string r = s.substr(0, static_cast<std::size_t>(largura));
    r.resize(static_cast<std::size_t>(largura), ' ');
    return r;
}

}  // namespace

std::string textoData(const Data& d) {
    // A date field left blank holds the same eight blanks, which leData turns down again when
    // reading.
    if (d.vazia()) return std::string(8, ' ');
    char s[16];
    std::snprintf(s, sizeof s, "%04d%02d%02d", d.ano % 10000, d.mes % 100, d.dia % 100);
    return std::string(s, 8);
}

double Decimal::paraDouble() const { return static_cast<double>(unidades) / static_cast<double>(potencia10(casas)); }

// Rescales to whole units, writes the digits from the left into b and then places them at the
// right edge. For -1.5 with width 8 and 2 decimals, u is -150 and the result is "-1.50" after
// three blanks.
std::string formataNumero(const Decimal& v, int largura, int decimais, bool* coube) {
    long long u = 0;
    bool ok = decimais >= 0 && decimais <= 18 && largura >= 0 && reescala(v, decimais, u);
    // Digits without the process locale: a sign, the whole part, the point and the decimals.
    char b[48];
    std::size_t n = 0;
    if (ok) {
        // Negating as unsigned is defined even for the lowest long long, which reescala can let
        // through.
        const unsigned long long a = u < 0 ? 0ull - static_cast<unsigned long long>(u) : static_cast<unsigned long long>(u);
        const unsigned long long p = static_cast<unsigned long long>(potencia10(decimais));
        // The sign is taken after rounding, so -0.004 with 2 decimals prints as 0.00 without a
        // minus.
        if (u < 0) b[n++] = '-';
        n = static_cast<std::size_t>(std::to_chars(b + n, b + sizeof b, a / p).ptr - b);
        if (decimais > 0) {
            char f[24];
            const auto nf = static_cast<std::size_t>(std::to_chars(f, f + sizeof f, a % p).ptr - f);
            b[n++] = '.';
            // Restores the zeros that the integer remainder loses: for 1.05 the remainder is 5,
            // one digit, so a zero goes before it.
            for (std::size_t i = nf; i < static_cast<std::size_t>(decimais); ++i) b[n++] = '0';
            std::memcpy(b + n, f, nf);
            n += nf;
        }
        ok = n <= static_cast<std::size_t>(largura);
    }
    if (coube) *coube = ok;
    // A value that does not fit fills the field with asterisks instead of being cut, which would
    // leave a plausible but wrong number.
    if (!ok) return std::string(static_cast<std::size_t>(std::max(largura, 0)), '*');
    std::string s(static_cast<std::size_t>(largura), ' ');
    std::memcpy(s.data() + s.size() - n, b, n);
    return s;
}

// On false, v stays at zero with the requested decimals. Blank text counts as zero and returns
// true, so a caller that must tell the two apart has to test for blanks itself.
bool leNumero(const std::string& bruto, int decimais, Decimal& v) {
    v = Decimal{0, decimais};
    std::string s = apara(bruto);
    if (s.empty()) return true;
    std::size_t i = 0;
    bool negativo = false;
    if (s[i] == '-' || s[i] == '+') negativo = s[i++] == '-';
    std::string inteiros, fracao;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') inteiros += s[i++];
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') fracao += s[i++];
    }
    // Refuses a lone sign or point and also the asterisks of an overflowed field.
    if (inteiros.empty() && fracao.empty()) return false;
    if (i < s.size()) {
        // Foreign float fields may carry an exponent. Read without the process locale: a
        // comma-decimal locale would stop strtod at the '.'.
        if (s[i] != 'e' && s[i] != 'E') return false;
        // std::from_chars accepts a leading minus but no plus, so a plus is skipped.
        const char* ini = s.data() + (s[0] == '+' ? 1 : 0);
        const char* fim = s.data() + s.size();
        double d = 0;
        auto [ate, ec] = std::from_chars(ini, fim, d);
        if (ec != std::errc() || ate != fim || !std::isfinite(d)) return false;
        double esc = std::round(std::fabs(d) * static_cast<double>(potencia10(decimais)));
        if (esc > 9e18) return false;
        v.unidades = static_cast<long long>(esc) * (d < 0 ? -1 : 1);
        return true;
    }
    // Leading zeros must not use up the 18 digits allowed. For all zeros the search finds nothing
    // and min turns that into erasing the whole string.
    inteiros.erase(0, std::min(inteiros.find_first_not_of('0'), inteiros.size()));
    if (inteiros.size() + static_cast<std::size_t>(decimais) > 18) return false;
    // Keeps as many decimals as fit in 18 digits, and reescala then rounds: "12.345" for 2
    // decimals is read as 12345 with 3 and becomes 1235, that is 12.35.
    Decimal lido{0, static_cast<int>(std::min<std::size_t>(fracao.size(), 18 - inteiros.size()))};
    std::string digitos = inteiros + fracao.substr(0, static_cast<std::size_t>(lido.casas));
    for (char c : digitos) lido.unidades = lido.unidades * 10 + (c - '0');
    long long u = 0;
    if (!reescala(lido, decimais, u)) return false;
    v.unidades = negativo ? -u : u;
    return true;
}

std::string converteCampo(const Campo& de, const std::string& bruto, const Campo& para) {
    // An identical definition returns the bytes untouched, so even contents that could not be
    // parsed survive the copy.
    if (de.tipo == para.tipo && de.largura == para.largura && de.decimais == para.decimais) return bruto;
    switch (para.tipo) {
    case 'C':
        if (de.tipo == 'C') return ajusta(bruto, para.largura);
        // Numbers are right-aligned in their field, so they are trimmed first and start at the
        // left edge of the text.
        return ajusta(apara(bruto), para.largura);
    case 'N':
    case 'F': {
        Decimal v;
        // The blank test keeps an empty source empty, since leNumero alone would turn it into 0.
        if ((numerico(de.tipo) || de.tipo == 'C') && leNumero(bruto, para.decimais, v) && !apara(bruto).empty())
            return formataNumero(v, para.largura, para.decimais);
        return brancos(para);
    }
    case 'D': {
        Data d;
        if ((de.tipo == 'D' || de.tipo == 'C') && leData(apara(bruto), d)) return ajusta(textoData(d), para.largura);
        return brancos(para);
    }
    case 'L': {
        std::string t = apara(bruto);
        if ((de.tipo == 'L' || de.tipo == 'C') && !t.empty()) {
            char c = t[0];
            if (std::strchr("TtYyJjSs", c)) return ajusta("T", para.largura);
            if (std::strchr("FfNn", c)) return ajusta("F", para.largura);
        }
        return brancos(para);
    }
    default:
        return ajusta(bruto, para.largura);
    }
}

// ---------------------------------------------------------------------------------------
// Creating and opening

Resultado Tabela::cria(const std::string& arquivo, const Estrutura& campos) {
    auto invalida = [&](const std::string& m) { return Resultado(Falha::Invalido, m); };
    if (campos.empty()) return invalida("estrutura sem campos");
    // Starts at 1 for the deletion mark that precedes the fields of each row.
    std::size_t registro = 1;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const Campo& c = campos[i];
        std::string n = Upper(c.nome);
        bool nomeOk = !n.empty() && n.size() <= 10 && n[0] >= 'A' && n[0] <= 'Z';
        for (char ch : n) nomeOk = nomeOk && ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_');
        // Compares with the earlier fields only, ignoring case, so the second of two equal names
        // is the one reported.
        for (std::size_t j = 0; j < i; ++j) nomeOk = nomeOk && !mesmoNome(campos[j].nome, n);
        if (!nomeOk) return invalida("nome de campo inválido: " + c.nome);
        bool ok = false;
        switch (c.tipo) {
        case 'C': ok = c.largura >= 1 && c.largura <= 254 && c.decimais == 0; break;
        case 'N':
        case 'F':
            // The decimals leave at least two columns for the point and one whole digit: width 5
            // allows 3, as in 9.999.
            ok = c.largura >= 1 && c.largura <= 20 && c.decimais >= 0 && c.decimais <= 15 &&
                 (c.decimais == 0 || c.decimais <= c.largura - 2);
            break;
        case 'D': ok = c.largura == 8 && c.decimais == 0; break;
        case 'L': ok = c.largura == 1 && c.decimais == 0; break;
        default: ok = false;
        }
        if (!ok) return invalida("definição inválida do campo " + n);
        registro += static_cast<std::size_t>(c.largura);
    }
    // A 32-byte base block, 32 bytes per field and the terminator: two fields give 97.
    std::size_t cab = 32 + 32 * campos.size() + 1;
    std::string dados(cab, '\0');
    dados[0] = 0x03;
    dataCabecalho(&dados[1]);
    poe32(&dados[4], 0);
    poe16(&dados[8], static_cast<std::uint32_t>(cab));
    poe16(&dados[10], static_cast<std::uint32_t>(registro));
    dados[29] = static_cast<char>(kPaginaCodigo1252);
    // Offset of the field inside the row, after the deletion mark. Fields of width 10 and 8 start
    // at 1 and 11 and make a row of 19 bytes.
    std::size_t desl = 1;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        char* d = &dados[32 + 32 * i];
        std::string n = Upper(campos[i].nome);
        std::memcpy(d, n.data(), n.size());
        d[11] = campos[i].tipo;
        poe32(d + 12, static_cast<std::uint32_t>(desl));
        d[16] = static_cast<char>(campos[i].largura);
        d[17] = static_cast<char>(campos[i].decimais);
        desl += static_cast<std::size_t>(campos[i].largura);
    }
    dados[cab - 1] = kFimCabecalho;
    dados += kFimArquivo;

    return arquivo::substitui(arquivo, dados);
}

// Locks before reading anything, so that the header is not judged while an exclusive holder is
// changing it, then checks each size against the file before relying on it. From the lock on, an
// early return leaves closing the descriptor to the destructor of t.
Aberta Tabela::abre(const std::string& arquivo, bool exclusivo) {
    auto erro = [&](Falha f, const std::string& d) { return Aberta{nullptr, Resultado(f, d)}; };
    int fd = ::open(arquivo.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        std::string d = mensagemSistema("não foi possível abrir", arquivo);
        if (e == ENOENT) return erro(Falha::NaoEncontrado, d);
        if (e == EACCES || e == EPERM) return erro(Falha::EmUso, d);
        return erro(Falha::Erro, d);
    }
    std::unique_ptr<Tabela> t(new Tabela());
    t->fd_ = fd;
    t->arquivo_ = arquivo;
    t->exclusiva_ = exclusivo;
    if (::flock(fd, (exclusivo ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        int e = errno;
        // Detached first so that the destructor does not run fecha on a table whose lock was not
        // obtained. errno is saved because close may change it, and restored for the message
        // below.
        t->fd_ = -1;
        ::close(fd);
        if (e == EWOULDBLOCK) return erro(Falha::EmUso, arquivo + " está em uso por outro processo");
        errno = e;
        return erro(Falha::Erro, mensagemSistema("não foi possível travar", arquivo));
    }
    auto danificado = [&](const std::string& motivo) { return erro(Falha::Danificado, motivo); };

    struct stat st {};
    if (::fstat(fd, &st) != 0) return erro(Falha::Erro, mensagemSistema("não foi possível ler", arquivo));
    auto tamanho = static_cast<std::uint64_t>(st.st_size);
    unsigned char base[32];
    if (tamanho < 32 || !arquivo::le(fd, reinterpret_cast<char*>(base), 32, 0)) return danificado("arquivo truncado");
    static const std::uint8_t versoes[] = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43, 0x63,
                                           0x83, 0x8B, 0x8E, 0xCB, 0xE5, 0xF5, 0xFB};
    if (std::find(std::begin(versoes), std::end(versoes), base[0]) == std::end(versoes))
        return danificado("cabeçalho inválido (não é uma tabela DBF)");
    t->versao_ = base[0];
    std::uint32_t contagem = le32(base + 4);
    t->cabecalho_ = le16(base + 8);
    t->tamRegistro_ = le16(base + 10);
    // The least possible is the base block, one descriptor and the terminator (65 bytes), and a
    // row of the deletion mark plus one byte.
    if (t->cabecalho_ < 32 + 32 + 1 || t->tamRegistro_ < 2) return danificado("cabeçalho inválido");
    if (t->cabecalho_ > tamanho) return danificado("arquivo truncado no cabeçalho");
    std::vector<unsigned char> cab(t->cabecalho_);
    if (!arquivo::le(fd, reinterpret_cast<char*>(cab.data()), cab.size(), 0))
        return erro(Falha::Erro, mensagemSistema("não foi possível ler", arquivo));
    std::size_t desl = 1;
    // Stops at the terminator or when less than a whole descriptor is left, so a header without
    // terminator is still read within bounds.
    for (std::size_t at = 32; at + 32 <= cab.size() && cab[at] != static_cast<unsigned char>(kFimCabecalho); at += 32) {
        const unsigned char* d = &cab[at];
        Campo c;
        std::size_t n = 0;
        while (n < 11 && d[n] != 0) ++n;
        c.nome = apara(std::string(reinterpret_cast<const char*>(d), n));
        c.tipo = static_cast<char>(d[11]);
        if (c.tipo >= 'a' && c.tipo <= 'z') c.tipo = static_cast<char>(c.tipo - 'a' + 'A');
        c.largura = d[16];
        c.decimais = d[17];
        if (c.tipo == 'C' && c.decimais > 0) {  // wide character fields keep the high byte here
            // A low byte of 44 with a high byte of 1 gives a width of 300.
            c.largura += 256 * c.decimais;
            c.decimais = 0;
        }
        if (c.nome.empty() || c.tipo <= ' ' || c.tipo > '~' || c.largura == 0)
            return danificado("cabeçalho inválido (descritor de campo)");
        t->deslocamento_.push_back(desl);
        desl += static_cast<std::size_t>(c.largura);
        t->campos_.push_back(c);
    }
    if (t->campos_.empty()) return danificado("cabeçalho inválido (sem campos)");
    // The fields may end before the row does, but a field reaching past it would read outside
    // buf_.
    if (desl > t->tamRegistro_) return danificado("cabeçalho inválido (tamanho do registro)");
    // Computed in 64 bits because count times row size can exceed 32. The end-of-file byte is not
    // demanded, so a table without it opens.
    std::uint64_t necessario = t->cabecalho_ + static_cast<std::uint64_t>(contagem) * t->tamRegistro_;
    if (necessario > tamanho) return danificado("número de registros além do fim do arquivo");

    // On opening all three counts agree, which tells atualizaContagem that nothing is pending.
    t->total_ = t->noDisco_ = t->gravados_ = contagem;
    t->buf_.assign(t->tamRegistro_, ' ');
    t->original_ = t->buf_;
    try {
        // Moving reads a row and reports failure by exception; it is turned into a result here
        // because abre reports its other failures that way.
        t->vaiTopo();
    } catch (const Erro& e) {
        return erro(Falha::Erro, e.what());
    }
    return Aberta{std::move(t), {}};
}

Tabela::Tabela() : b_(std::make_unique<Bag>()) {}

Tabela::~Tabela() {
    try {
        fecha();
    } catch (...) {
        // a destructor cannot report; confirma() and fecha() do
    }
}

// The pending row is written and counted first, since both need the descriptor and the locks. A
// second call finds fd_ below 0 and does nothing, so the destructor may follow an explicit close.
void Tabela::fecha() {
    if (fd_ < 0) return;
    escreve();
    atualizaContagem();
    // The rows reach the disk before a seal that vouches for them.
    arquivo::sincroniza(fd_);
    fechaBag();
    ::close(fd_);  // releases the flock and every byte-range lock of this open
    fd_ = -1;
    travas_.clear();
    travaInclusao_ = false;
}

// Rows and count are made durable before any page of the bag is written. A failed sync throws
// first, so index pages do not get ahead of the rows they name.
void Tabela::confirma() {
    if (fd_ < 0) return;
    escreve();
    atualizaContagem();
    if (!arquivo::sincroniza(fd_)) throw Erro(mensagemSistema("erro gravando", arquivo_));
    UsoBag uso(*this);
    if (uso.ativo() && garanteBag()) gravaPaginas();  // what fails stays pending, retried later
}

int Tabela::indice(const std::string& nome) const {
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (mesmoNome(campos_[i].nome, nome)) return static_cast<int>(i);
    return -1;
}

std::size_t Tabela::pos(const std::string& nome) const {
    int i = indice(nome);
    if (i < 0) throw Erro("campo inexistente na tabela " + arquivo_ + ": " + nome);
    return static_cast<std::size_t>(i);
}

// ---------------------------------------------------------------------------------------
// Rows and moves

void Tabela::leituraDireta(std::uint32_t r, char* destino) const {
    // Rows count from 1, so r must not be 0. With a header of 97 and rows of 19 bytes, row 3
    // starts at 97 + 2 * 19 = 135.
    off_t off = static_cast<off_t>(cabecalho_ + static_cast<std::uint64_t>(r - 1) * tamRegistro_);
    if (!arquivo::le(fd_, destino, tamRegistro_, off)) throw Erro(mensagemSistema("erro lendo", arquivo_));
}

// Overwrites buf_ without saving it, so pending changes must have gone through escreve before. A
// number outside the table puts the cursor at the end.
void Tabela::carrega(std::uint32_t r) {
    if (r < 1 || r > total_) {
        posicionaFim();
        return;
    }
    leituraDireta(r, buf_.data());
    original_ = buf_;
    recno_ = r;
    eof_ = false;
}

// For a deleted row the result is false although the row is now loaded; a number out of range
// leaves the cursor as it was.
bool Tabela::carregaVisivel(std::uint32_t r) {
    if (r < 1 || r > total_) return false;
    carrega(r);
    return buf_[0] != '*';
}

std::uint32_t Tabela::contagemNoDisco() const {
    // Read from the file and not from noDisco_, because other handles may have raised the count
    // since.
    unsigned char c[4];
    if (!arquivo::le(fd_, c, 4, 4)) throw Erro(mensagemSistema("erro lendo", arquivo_));
    return le32(c);
}

void Tabela::posicionaFim() {
    // The end is a blank row one past the last, so field reads there give blanks instead of the
    // previous row's data.
    recno_ = total_ + 1;
    std::fill(buf_.begin(), buf_.end(), ' ');
    eof_ = true;
}

bool Tabela::excluido() const { return !eof_ && buf_[0] == '*'; }

void Tabela::vaiTopo() {
    // Saved before the cursor moves, because the buffer holds a single row and loading another
    // would lose the changes.
    escreve();
    achou_ = false;
    // Found: the row is loaded.
    if (primeiro()) {
        bof_ = false;
    } else {
        posicionaFim();
        // With no row to show, both bof_ and eof_ are true, which is how a caller recognises an
        // empty view.
        bof_ = true;
    }
}

void Tabela::vaiFim() {
    escreve();
    achou_ = false;
    // Found: the row is loaded.
    if (ultimo()) {
        bof_ = false;
    } else {
        posicionaFim();
        bof_ = true;
    }
}

void Tabela::vaiPara(std::uint32_t registro) {
    escreve();
    achou_ = false;
    bof_ = false;
    // Goes to the row by number even when it is marked deleted.
    if (registro >= 1 && registro <= total_)
        carrega(registro);
    else {
        posicionaFim();
        bof_ = total_ == 0;
    }
}

void Tabela::pula(long n) {
    escreve();
    achou_ = false;
    if (n == 0) {
        // A skip of 0 reads the row again, which picks up what other holders have written to it.
        if (!eof_) carrega(recno_);
        return;
    }
    bof_ = false;
    if (n > 0) {
        for (long i = 0; i < n && !eof_; ++i) {
            if (!seguinte(recno_)) posicionaFim();
        }
        return;
    }
    for (long i = 0; i < -n; ++i) {
        // From the end, the first step back lands on the last row, not on the one before it.
        if (eof_ ? ultimo() : anterior(recno_)) continue;
        // before the first row: stay on the first visible one
        bof_ = true;
        if (!primeiro()) posicionaFim();
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Fields

std::string Tabela::texto(std::size_t i) const {
    // The setters call this just for the exception, so they share one range check and one message.
    if (i >= campos_.size()) throw Erro("campo inexistente na tabela " + arquivo_ + ": " + std::to_string(i + 1));
    return std::string(buf_.data() + deslocamento_[i], static_cast<std::size_t>(campos_[i].largura));
}

Decimal Tabela::decimal(std::size_t i) const {
    std::string t = texto(i);
    Decimal d;
    // Unreadable contents, such as the asterisks of an overflow, count as 0. Text fields are read
    // too, with 0 decimals, so "12.7" gives 13.
    if (campos_[i].tipo == 'D' || campos_[i].tipo == 'L' || !leNumero(t, campos_[i].decimais, d)) d = Decimal{0, campos_[i].decimais};
    return d;
}

long long Tabela::inteiro(std::size_t i) const {
    Decimal d = decimal(i);
    // Integer division drops the decimals without rounding: -1.99 gives -1.
    return d.unidades / potencia10(d.casas);
}

Data Tabela::data(std::size_t i) const {
    std::string t = texto(i);
    Data d;
    if (campos_[i].tipo == 'D') leData(t, d);
    return d;
}

bool Tabela::logico(std::size_t i) const {
    std::string t = texto(i);
    // std::strchr also finds the terminating zero of its text, so a zero byte in the field needs
    // the extra test to count as false.
    return campos_[i].tipo == 'L' && !t.empty() && std::strchr("TtYy", t[0]) && t[0] != '\0';
}

Valor Tabela::valor(std::size_t i) const {
    switch (campos_.at(i).tipo) {
    case 'N':
    case 'F': return Valor(numero(i), campos_[i].decimais);
    case 'D': return Valor(data(i));
    case 'L': return Valor(logico(i));
    default: return Valor(texto(i));
    }
}

// Each setter asks this before touching the buffer: the cursor must be on a real row, and a shared
// table needs the lock on that row.
bool Tabela::podeGravar() const {
    if (fd_ < 0 || eof_ || recno_ < 1 || recno_ > total_) return false;
    return exclusiva_ || travas_.count(recno_) > 0;
}

void Tabela::gravaCampo(std::size_t i, const std::string& bruto) {
    // Copies the full field width, so bruto must have at least that many bytes. Only the buffer
    // changes; sujo_ makes the next escreve store it.
    std::memcpy(buf_.data() + deslocamento_[i], bruto.data(), static_cast<std::size_t>(campos_[i].largura));
    sujo_ = true;
}

bool Tabela::poeTexto(std::size_t i, const std::string& v) {
    if (i >= campos_.size()) texto(i);  // throws
    if (!podeGravar()) return false;
    const Campo& c = campos_[i];
    // The value is treated as a text field of its own length, at least 1, so that conversions
    // follow the same rules as copying between tables.
    Campo origem{c.nome, 'C', static_cast<int>(std::max<std::size_t>(v.size(), 1)), 0};
    std::string bruto = c.tipo == 'C' ? ajusta(v, c.largura) : converteCampo(origem, ajusta(v, origem.largura), c);
    gravaCampo(i, bruto);
    // Asterisks in a field that is not text mean the number did not fit. They are stored all the
    // same; false only reports it.
    return bruto.find('*') == std::string::npos || c.tipo == 'C';
}

bool Tabela::poeDecimal(std::size_t i, const Decimal& v) {
    if (i >= campos_.size()) texto(i);
    if (!podeGravar()) return false;
    const Campo& c = campos_[i];
    bool coube = true;
    std::string bruto;
    if (numerico(c.tipo))
        bruto = formataNumero(v, c.largura, c.decimais, &coube);
    else if (c.tipo == 'C')
        bruto = ajusta(apara(formataNumero(v, 20, std::max(v.casas, 0), &coube)), c.largura);
    else
        return false;
    gravaCampo(i, bruto);
    return coube;
}

// Scales to whole units and rounds: 3.14159 for 2 decimals becomes 314. A target that is not
// numeric is given 2 decimals.
bool Tabela::poeNumero(std::size_t i, double v) {
    if (i >= campos_.size()) texto(i);
    int casas = numerico(campos_[i].tipo) ? campos_[i].decimais : 2;
    double esc = v * static_cast<double>(potencia10(casas));
    if (std::isfinite(esc) && std::fabs(esc) < 9e18) return poeDecimal(i, Decimal{std::llround(esc), casas});
    if (!podeGravar()) return false;
    // Infinity, NaN and values too large for a long long are marked as overflow, like a number
    // that is too wide.
    gravaCampo(i, std::string(static_cast<std::size_t>(campos_[i].largura), '*'));
    return false;
}

bool Tabela::poeData(std::size_t i, const Data& v) {
    if (i >= campos_.size()) texto(i);
    if (!podeGravar()) return false;
    const Campo& c = campos_[i];
    if (c.tipo != 'D' && c.tipo != 'C') return false;
    gravaCampo(i, ajusta(textoData(v), c.largura));
    return true;
}

bool Tabela::poeLogico(std::size_t i, bool v) {
    if (i >= campos_.size()) texto(i);
    if (!podeGravar()) return false;
    gravaCampo(i, ajusta(v ? "T" : "F", campos_[i].largura));
    return true;
}

bool Tabela::poeValor(std::size_t i, const Valor& v) {
    switch (v.tipo()) {
    case Valor::Tipo::Texto: return poeTexto(i, v.texto());
    case Valor::Tipo::Numero: return poeNumero(i, v.numero());
    case Valor::Tipo::Data: return poeData(i, v.data());
    case Valor::Tipo::Logico: return poeLogico(i, v.logico());
    case Valor::Tipo::Nulo:
        if (i >= campos_.size()) texto(i);
        if (!podeGravar()) return false;
        // Null is stored as blanks, which a numeric field later reads as 0.
        gravaCampo(i, brancos(campos_[i]));
        return true;
    default: return false;
    }
}

bool Tabela::copiaDe(const Tabela& origem, std::size_t n) {
    if (!podeGravar()) return false;
    // Fields are matched by position, not by name, and the smaller table sets the limit. The
    // deletion mark is not copied.
    n = std::min({n, origem.nCampos(), nCampos()});
    for (std::size_t i = 0; i < n; ++i) gravaCampo(i, converteCampo(origem.campos_[i], origem.texto(i), campos_[i]));
    return true;
}

bool Tabela::exclui() {
    if (!podeGravar()) return false;
    // Only marks the row. It keeps its number and its place in the file, and the mark reaches the
    // disk with the next escreve.
    buf_[0] = '*';
    sujo_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------
// Appending, writing, locks

bool Tabela::travaByte(std::uint64_t offset, bool travar, bool esperar, bool exclusiva) {
    // Zeroed because open file description locks require l_pid to be 0. They belong to this open
    // of the file, not to the process, so two handles within one program also exclude each other.
    struct flock fl {};
    fl.l_type = static_cast<short>(!travar ? F_UNLCK : (exclusiva ? F_WRLCK : F_RDLCK));
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    int r;
    do {
        r = ::fcntl(fd_, esperar ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    } while (r != 0 && esperar && errno == EINTR);
    return r == 0;
}

void Tabela::soltaTravaInclusao() {
    if (!travaInclusao_) return;
    travaByte(kTravaInclusao, false);
    travaInclusao_ = false;
}

// Rows other holders appended meanwhile (their keys reach the bag by their own writes, or
// by the next change of a handle that keeps the bag).
void Tabela::integraNovos() {
    std::uint32_t disco = contagemNoDisco();
    if (disco <= noDisco_) return;
    // gravados_ rises along with the rest; otherwise the other holders' rows would look like a
    // count of our own still to be written.
    total_ = noDisco_ = gravados_ = disco;
}

// Reserves a number and prepares a blank row; nothing reaches the file until escreve. In a shared
// table the append lock stays held until atualizaContagem has counted the row, so no other handle
// can take the same number meanwhile.
bool Tabela::adiciona() {
    if (fd_ < 0) return false;
    escreve();
    achou_ = false;
    if (!exclusiva_) {
        if (!travaByte(kTravaInclusao, true)) return false;
        travaInclusao_ = true;
        try {
            integraNovos();  // rows other processes appended meanwhile
        } catch (...) {
            soltaTravaInclusao();
            throw;
        }
    }
    // Must follow integraNovos: if total_ was 5 and others added two rows, the new one is 8 and
    // not 6.
    std::uint32_t r = total_ + 1;
    if (!exclusiva_) {
        // Row locks lie below the append lock's byte by their row number, and since rows start at
        // 1 the two cannot coincide.
        if (!travaByte(kTravaInclusao - r, true)) {
            soltaTravaInclusao();
            return false;
        }
        travas_.insert(r);
    }
    total_ = r;
    std::fill(buf_.begin(), buf_.end(), ' ');
    recno_ = r;
    eof_ = bof_ = false;
    sujo_ = novo_ = true;
    return true;
}

// Writes the row, then in a shared table the header count, then the keys. Does nothing unless the
// buffer was changed, which is why moves can call it freely.
void Tabela::escreve() {
    if (!sujo_ || fd_ < 0) return;
    // The bag stays locked from before the row is written until its keys are in: no other
    // handle sees the row counted and its keys missing.
    UsoBag uso(*this);
    const bool comTags = uso.ativo() && garanteBag();
    // Kept aside because novo_ is cleared before the keys are changed.
    const bool eraNovo = novo_;
    off_t off = static_cast<off_t>(cabecalho_ + static_cast<std::uint64_t>(recno_ - 1) * tamRegistro_);
    if (!novo_) {
        if (!arquivo::escreve(fd_, buf_.data(), buf_.size(), off)) throw Erro(mensagemSistema("erro gravando", arquivo_));
        sujo_ = false;
    } else {
        std::vector<char> dados(buf_);
        // The new row overwrites the old end-of-file byte, so row and new end byte go out in one
        // write.
        dados.push_back(kFimArquivo);
        if (!arquivo::escreve(fd_, dados.data(), dados.size(), off)) throw Erro(mensagemSistema("erro gravando", arquivo_));
        gravados_ = recno_;
        // Cleared before the count is updated, since that may throw: the row is in the file by
        // then and must not be written as new again.
        sujo_ = novo_ = false;
        // Other holders see a shared table's row at once; an exclusive table counts its new
        // rows when it is committed or closed.
        if (!exclusiva_) {
            try {
                atualizaContagem();
            } catch (const Erro&) {
                // Written, not counted: the next commit counts it. Its keys go in meanwhile,
                // in memory only, so that the bag on the disk never names a row not counted.
                if (comTags) mudaChaves(eraNovo, false);
                original_ = buf_;
                throw;
            }
        }
    }
    if (comTags) mudaChaves(eraNovo, true);  // a bag still to be rebuilt takes the row from the file
    original_ = buf_;
}

void Tabela::atualizaContagem() {
    if (gravados_ == noDisco_) return;
    // The rows reach the disk before the count that covers them.
    if (!arquivo::sincroniza(fd_)) throw Erro(mensagemSistema("erro gravando", arquivo_));
    // Three bytes of date and four of count are adjacent from offset 1, so a single write updates
    // both.
    char cab[7];
    dataCabecalho(cab);
    poe32(cab + 3, gravados_);
    if (!arquivo::escreve(fd_, cab, sizeof cab, 1)) throw Erro(mensagemSistema("erro gravando", arquivo_));
    // Bytes of a torn earlier append beyond the new end are dropped.
    off_t fim = static_cast<off_t>(cabecalho_ + static_cast<std::uint64_t>(gravados_) * tamRegistro_ + 1);
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > fim) {
        if (!arquivo::trunca(fd_, fim)) {
            // harmless: rows beyond the header's count are never read
        }
    }
    // Set only after the write succeeded. If anything above throws, the counts still differ and
    // the next call tries again, with the append lock still held.
    noDisco_ = gravados_;
    soltaTravaInclusao();
}

bool Tabela::trava() { return !eof_ && trava(recno_); }

bool Tabela::trava(std::uint32_t registro) {
    if (fd_ < 0 || registro < 1 || registro > total_) return false;
    // A lock already held is not requested again, and an exclusive table needs none because its
    // flock keeps others out.
    if (exclusiva_ || travas_.count(registro)) return true;
    if (!travaByte(kTravaInclusao - registro, true)) return false;
    travas_.insert(registro);
    return true;
}

bool Tabela::travado(std::uint32_t registro) const { return exclusiva_ || travas_.count(registro) > 0; }

void Tabela::destrava() {
    // The row is written while its lock is still held; released first, another handle could change
    // it in between.
    escreve();
    for (auto r : travas_) travaByte(kTravaInclusao - r, false);
    travas_.clear();
}

void Tabela::destrava(std::uint32_t registro) {
    // Only the current row can have pending changes, so unlocking another one needs no write.
    if (registro == recno_) escreve();
    if (travas_.erase(registro)) travaByte(kTravaInclusao - registro, false);
}

// ---------------------------------------------------------------------------------------
// Work areas

Tabela& Areas::abre(const std::string& alias, std::unique_ptr<Tabela> t) {
    // An area already open under this alias is closed first, so an alias names one table at most.
    // The reference returned stays good until that area is closed, because the table itself lives
    // on the heap.
    fecha(alias);
    areas_.emplace_back(Upper(alias), std::move(t));
    return *areas_.back().second;
}

Tabela* Areas::area(const std::string& alias) {
    std::string a = Upper(alias);
    for (auto& [nome, t] : areas_)
        if (nome == a) return t.get();
    return nullptr;
}

void Areas::fecha(const std::string& alias) {
    // Copied before anything is erased: fechaTodas passes a reference into areas_ itself, which
    // dies with the entry.
    std::string a = Upper(alias);
    for (auto it = areas_.begin(); it != areas_.end(); ++it)
        if (it->first == a) {
            // Taken out of the list before closing, so that if fecha throws the area is already
            // gone and fechaTodas does not meet it again.
            std::unique_ptr<Tabela> t = std::move(it->second);
            areas_.erase(it);
            t->fecha();
            return;
        }
}

void Areas::fechaTodas() {
    while (!areas_.empty()) fecha(areas_.back().first);
}

std::vector<std::string> Areas::aliases() const {
    std::vector<std::string> v;
    for (auto& a : areas_) v.push_back(a.first);
    return v;
}

Areas& areas() {
    // Built on first use and shared by the whole program. Tables still open at exit are closed by
    // their destructors, where errors are swallowed, so close them earlier if failures matter.
    static Areas a;
    return a;
}

}  // namespace kel::dbf
