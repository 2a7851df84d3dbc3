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
#include "src/tabelas/Arquivo.h"
#include "src/tabelas/Cdx.h"

namespace kel::dbf {

namespace {

constexpr char kFimArquivo = 0x1A;
constexpr char kFimCabecalho = 0x0D;
constexpr std::uint8_t kPaginaCodigo1252 = 0x03;
// Lock bytes far past any data: the append lock and one byte per row below it.
constexpr std::uint64_t kTravaInclusao = 0x7FFFFFFEull;
constexpr std::uint32_t kLote = 4096;  // rows read at a time when scanning

std::string maiusculas(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
std::string minusculas(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
std::string apara(const std::string& s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}
bool mesmoNome(const std::string& a, const std::string& b) { return maiusculas(a) == maiusculas(b); }

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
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

std::string mensagemSistema(const std::string& oque, const std::string& arquivo) {
    return oque + " " + arquivo + ": " + std::strerror(errno);
}

void dataCabecalho(char* p) {
    DataHora agora = relogio::agora();
    int ano = agora.data.ano - 1900;
    p[0] = static_cast<char>(std::clamp(ano, 0, 255));
    p[1] = static_cast<char>(agora.data.mes);
    p[2] = static_cast<char>(agora.data.dia);
}

long long potencia10(int n) {
    long long p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

int diasNoMes(int a, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((a % 4 == 0 && a % 100 != 0) || a % 400 == 0)) return 29;
    return d[m - 1];
}

bool leData(const std::string& bruto, Data& d) {
    d = Data{};
    if (bruto.size() < 8) return false;
    for (int i = 0; i < 8; ++i)
        if (bruto[i] < '0' || bruto[i] > '9') return false;
    int a = std::stoi(bruto.substr(0, 4)), m = std::stoi(bruto.substr(4, 2)), dia = std::stoi(bruto.substr(6, 2));
    if (a < 1 || m < 1 || m > 12 || dia < 1 || dia > diasNoMes(a, m)) return false;
    d = Data{a, m, dia};
    return true;
}

std::string textoData(const Data& d) {
    if (d.vazia()) return std::string(8, ' ');
    char s[16];
    std::snprintf(s, sizeof s, "%04d%02d%02d", d.ano % 10000, d.mes % 100, d.dia % 100);
    return std::string(s, 8);
}

// Rescales exactly, rounding half away from zero; false on overflow.
bool reescala(const Decimal& v, int casas, long long& out) {
    __int128 u = v.unidades;
    if (casas >= v.casas) {
        for (int i = v.casas; i < casas; ++i) {
            u *= 10;
            if (u > static_cast<__int128>(9'000'000'000'000'000'000LL) || u < -static_cast<__int128>(9'000'000'000'000'000'000LL))
                return false;
        }
    } else {
        __int128 div = potencia10(v.casas - casas);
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

std::string ajusta(const std::string& s, int largura) {
    std::string r = s.substr(0, static_cast<std::size_t>(largura));
    r.resize(static_cast<std::size_t>(largura), ' ');
    return r;
}

// Key expressions: field names, dtos(<date field>) and '+' joins.
struct Termo {
    std::size_t campo;
    bool dtos;
};
struct Expressao {
    std::vector<Termo> termos;
    bool data = false;  // a lone date field: a date key
    std::size_t largura = 0;
};

bool compila(const std::string& texto, const Estrutura& campos, Expressao& e, std::string& erro) {
    e = Expressao{};
    std::string s = minusculas(texto);
    std::size_t ini = 0;
    while (true) {
        std::size_t mais = s.find('+', ini);
        std::string parte = apara(s.substr(ini, mais == std::string::npos ? std::string::npos : mais - ini));
        bool dtos = false;
        if (parte.rfind("dtos(", 0) == 0 && parte.size() > 6 && parte.back() == ')') {
            dtos = true;
            parte = apara(parte.substr(5, parte.size() - 6));
        }
        std::size_t idx = campos.size();
        for (std::size_t i = 0; i < campos.size(); ++i)
            if (mesmoNome(campos[i].nome, parte)) idx = i;
        if (idx == campos.size()) {
            erro = "campo desconhecido na expressão de índice: " + texto;
            return false;
        }
        const Campo& c = campos[idx];
        if (dtos && c.tipo != 'D') {
            erro = "dtos() sobre campo que não é data: " + texto;
            return false;
        }
        if (!dtos && c.tipo != 'C' && c.tipo != 'D') {
            erro = "tipo de campo não suportado em índice: " + texto;
            return false;
        }
        e.termos.push_back(Termo{idx, dtos || c.tipo == 'D'});
        e.largura += c.tipo == 'D' ? 8 : static_cast<std::size_t>(c.largura);
        if (!dtos && c.tipo == 'D') e.data = true;
        if (mais == std::string::npos) break;
        ini = mais + 1;
    }
    if (e.data && e.termos.size() > 1) {
        erro = "data somada a outro campo na expressão de índice: " + texto;
        return false;
    }
    return true;
}

}  // namespace

double Decimal::paraDouble() const { return static_cast<double>(unidades) / static_cast<double>(potencia10(casas)); }

std::string formataNumero(const Decimal& v, int largura, int decimais, bool* coube) {
    long long u = 0;
    bool ok = reescala(v, decimais, u);
    std::string s;
    if (ok) {
        unsigned long long a = u < 0 ? 0ull - static_cast<unsigned long long>(u) : static_cast<unsigned long long>(u);
        unsigned long long p = static_cast<unsigned long long>(potencia10(decimais));
        s = std::to_string(a / p);
        if (decimais > 0) {
            std::string f = std::to_string(a % p);
            s += "." + std::string(static_cast<std::size_t>(decimais) - f.size(), '0') + f;
        }
        if (u < 0) s = "-" + s;
        ok = s.size() <= static_cast<std::size_t>(largura);
    }
    if (coube) *coube = ok;
    if (!ok) return std::string(static_cast<std::size_t>(largura), '*');
    return std::string(static_cast<std::size_t>(largura) - s.size(), ' ') + s;
}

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
    if (inteiros.empty() && fracao.empty()) return false;
    if (i < s.size()) {
        // Foreign float fields may carry an exponent. Read without the process locale: a
        // comma-decimal locale would stop strtod at the '.'.
        if (s[i] != 'e' && s[i] != 'E') return false;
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
    inteiros.erase(0, std::min(inteiros.find_first_not_of('0'), inteiros.size()));
    if (inteiros.size() + static_cast<std::size_t>(decimais) > 18) return false;
    Decimal lido{0, static_cast<int>(std::min<std::size_t>(fracao.size(), 18 - inteiros.size()))};
    std::string digitos = inteiros + fracao.substr(0, static_cast<std::size_t>(lido.casas));
    for (char c : digitos) lido.unidades = lido.unidades * 10 + (c - '0');
    long long u = 0;
    if (!reescala(lido, decimais, u)) return false;
    v.unidades = negativo ? -u : u;
    return true;
}

std::string converteCampo(const Campo& de, const std::string& bruto, const Campo& para) {
    if (de.tipo == para.tipo && de.largura == para.largura && de.decimais == para.decimais) return bruto;
    switch (para.tipo) {
    case 'C':
        if (de.tipo == 'C') return ajusta(bruto, para.largura);
        return ajusta(apara(bruto), para.largura);
    case 'N':
    case 'F': {
        Decimal v;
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
// Tags

struct Tabela::Tag {
    struct Sonda {
        const char* p;
        std::size_t n;
    };
    struct Cmp {
        const Tag* t;
        using is_transparent = void;
        bool operator()(std::uint32_t a, std::uint32_t b) const {
            int c = std::memcmp(t->k(a), t->k(b), t->expr.largura);
            return c < 0 || (c == 0 && a < b);
        }
        bool operator()(std::uint32_t a, const Sonda& s) const { return std::memcmp(t->k(a), s.p, s.n) < 0; }
        bool operator()(const Sonda& s, std::uint32_t a) const { return std::memcmp(s.p, t->k(a), s.n) < 0; }
    };

    std::string nome, expressao;
    Expressao expr;
    std::vector<bool> usaCampo;
    std::vector<char> chaves;  // key of record r at r * largura
    std::set<std::uint32_t, Cmp> ordem{Cmp{this}};

    const char* k(std::uint32_t r) const { return chaves.data() + static_cast<std::size_t>(r) * expr.largura; }
    char* k(std::uint32_t r) { return chaves.data() + static_cast<std::size_t>(r) * expr.largura; }

    void calcula(const char* registro, const std::vector<std::size_t>& desl, const Estrutura& campos, char* saida) const {
        for (const Termo& t : expr.termos) {
            const Campo& c = campos[t.campo];
            const char* v = registro + desl[t.campo];
            if (t.dtos) {
                bool ok = c.largura >= 8;
                for (int i = 0; ok && i < 8; ++i) ok = v[i] >= '0' && v[i] <= '9';
                if (ok)
                    std::memcpy(saida, v, 8);
                else
                    std::memset(saida, ' ', 8);
                saida += 8;
            } else {
                std::memcpy(saida, v, static_cast<std::size_t>(c.largura));
                saida += c.largura;
            }
        }
    }
    bool casa(std::uint32_t r, const std::string& s) const { return std::memcmp(k(r), s.data(), s.size()) == 0; }
};

// ---------------------------------------------------------------------------------------
// Creating and opening

bool Tabela::cria(const std::string& arquivo, const Estrutura& campos, std::string* erro) {
    auto falha = [&](const std::string& m) {
        if (erro) *erro = m;
        return false;
    };
    if (campos.empty()) return falha("estrutura sem campos");
    std::size_t registro = 1;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const Campo& c = campos[i];
        std::string n = maiusculas(c.nome);
        bool nomeOk = !n.empty() && n.size() <= 10 && n[0] >= 'A' && n[0] <= 'Z';
        for (char ch : n) nomeOk = nomeOk && ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_');
        for (std::size_t j = 0; j < i; ++j) nomeOk = nomeOk && !mesmoNome(campos[j].nome, n);
        if (!nomeOk) return falha("nome de campo inválido: " + c.nome);
        bool ok = false;
        switch (c.tipo) {
        case 'C': ok = c.largura >= 1 && c.largura <= 254 && c.decimais == 0; break;
        case 'N':
        case 'F':
            ok = c.largura >= 1 && c.largura <= 20 && c.decimais >= 0 && c.decimais <= 15 &&
                 (c.decimais == 0 || c.decimais <= c.largura - 2);
            break;
        case 'D': ok = c.largura == 8 && c.decimais == 0; break;
        case 'L': ok = c.largura == 1 && c.decimais == 0; break;
        default: ok = false;
        }
        if (!ok) return falha("definição inválida do campo " + n);
        registro += static_cast<std::size_t>(c.largura);
    }
    std::size_t cab = 32 + 32 * campos.size() + 1;
    std::string dados(cab, '\0');
    dados[0] = 0x03;
    dataCabecalho(&dados[1]);
    poe32(&dados[4], 0);
    poe16(&dados[8], static_cast<std::uint32_t>(cab));
    poe16(&dados[10], static_cast<std::uint32_t>(registro));
    dados[29] = static_cast<char>(kPaginaCodigo1252);
    std::size_t desl = 1;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        char* d = &dados[32 + 32 * i];
        std::string n = maiusculas(campos[i].nome);
        std::memcpy(d, n.data(), n.size());
        d[11] = campos[i].tipo;
        poe32(d + 12, static_cast<std::uint32_t>(desl));
        d[16] = static_cast<char>(campos[i].largura);
        d[17] = static_cast<char>(campos[i].decimais);
        desl += static_cast<std::size_t>(campos[i].largura);
    }
    dados[cab - 1] = kFimCabecalho;
    dados += kFimArquivo;

    std::string tmp = arquivo + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, arquivo::kModo);
    if (fd < 0) return falha(mensagemSistema("não foi possível criar", tmp));
    bool ok = arquivo::escreve(fd, dados.data(), dados.size(), 0) && ::fsync(fd) == 0;
    std::string msg = ok ? "" : mensagemSistema("erro gravando", tmp);
    ::close(fd);
    if (ok && ::rename(tmp.c_str(), arquivo.c_str()) != 0) {
        ok = false;
        msg = mensagemSistema("erro renomeando", tmp);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return falha(msg);
    }
    std::string pasta = arquivo.find('/') == std::string::npos ? "." : arquivo.substr(0, arquivo.rfind('/') + 1);
    int dfd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::unique_ptr<Tabela> Tabela::abre(const std::string& arquivo, bool exclusivo, Falha* falha, std::string* detalhe) {
    auto erro = [&](Falha f, const std::string& d) -> std::unique_ptr<Tabela> {
        if (falha) *falha = f;
        if (detalhe) *detalhe = d;
        return nullptr;
    };
    if (falha) *falha = Falha::Nenhuma;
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
    if (t->cabecalho_ < 32 + 32 + 1 || t->tamRegistro_ < 2) return danificado("cabeçalho inválido");
    if (t->cabecalho_ > tamanho) return danificado("arquivo truncado no cabeçalho");
    std::vector<unsigned char> cab(t->cabecalho_);
    if (!arquivo::le(fd, reinterpret_cast<char*>(cab.data()), cab.size(), 0))
        return erro(Falha::Erro, mensagemSistema("não foi possível ler", arquivo));
    std::size_t desl = 1;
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
    if (desl > t->tamRegistro_) return danificado("cabeçalho inválido (tamanho do registro)");
    std::uint64_t necessario = t->cabecalho_ + static_cast<std::uint64_t>(contagem) * t->tamRegistro_;
    if (necessario > tamanho) return danificado("número de registros além do fim do arquivo");

    t->total_ = t->noDisco_ = t->gravados_ = contagem;
    t->excluidos_.assign(contagem + 1, 0);
    std::vector<char> lote(static_cast<std::size_t>(kLote) * t->tamRegistro_);
    for (std::uint32_t r = 1; r <= contagem; r += kLote) {
        std::uint32_t n = std::min(kLote, contagem - r + 1);
        if (!arquivo::le(fd, lote.data(), static_cast<std::size_t>(n) * t->tamRegistro_,
                    static_cast<off_t>(t->cabecalho_ + static_cast<std::uint64_t>(r - 1) * t->tamRegistro_)))
            return erro(Falha::Erro, mensagemSistema("não foi possível ler", arquivo));
        for (std::uint32_t j = 0; j < n; ++j) t->excluidos_[r + j] = lote[static_cast<std::size_t>(j) * t->tamRegistro_] == '*';
    }
    t->buf_.assign(t->tamRegistro_, ' ');
    try {
        t->vaiTopo();
    } catch (const Erro& e) {
        return erro(Falha::Erro, e.what());
    }
    return t;
}

Tabela::~Tabela() {
    try {
        fecha();
    } catch (...) {
        // a destructor cannot report; confirma() and fecha() do
    }
}

void Tabela::fecha() {
    if (fd_ < 0) return;
    escreve();
    atualizaContagem();
    if (bagSujo_) gravaIndices();
    ::fdatasync(fd_);
    ::close(fd_);  // releases the flock and every byte-range lock of this open
    fd_ = -1;
    travas_.clear();
    travaInclusao_ = false;
}

void Tabela::confirma() {
    if (fd_ < 0) return;
    escreve();
    atualizaContagem();
    if (!arquivo::sincroniza(fd_)) throw Erro(mensagemSistema("erro gravando", arquivo_));
    if (bagSujo_) gravaIndices();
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
    off_t off = static_cast<off_t>(cabecalho_ + static_cast<std::uint64_t>(r - 1) * tamRegistro_);
    if (!arquivo::le(fd_, destino, tamRegistro_, off)) throw Erro(mensagemSistema("erro lendo", arquivo_));
}

void Tabela::carrega(std::uint32_t r) {
    if (r < 1 || r > total_) {
        posicionaFim();
        return;
    }
    leituraDireta(r, buf_.data());
    excluidos_[r] = buf_[0] == '*';
    recno_ = r;
    eof_ = false;
}

void Tabela::posicionaFim() {
    recno_ = total_ + 1;
    std::fill(buf_.begin(), buf_.end(), ' ');
    eof_ = true;
}

bool Tabela::visivel(std::uint32_t r) const { return r >= 1 && r <= total_ && !excluidos_[r]; }

std::uint32_t Tabela::primeiro() const {
    if (ordem_ == 0) {
        for (std::uint32_t r = 1; r <= total_; ++r)
            if (visivel(r)) return r;
        return 0;
    }
    for (auto r : tags_[ordem_ - 1]->ordem)
        if (visivel(r)) return r;
    return 0;
}

std::uint32_t Tabela::ultimo() const {
    if (ordem_ == 0) {
        for (std::uint32_t r = total_; r >= 1; --r)
            if (visivel(r)) return r;
        return 0;
    }
    const auto& o = tags_[ordem_ - 1]->ordem;
    for (auto it = o.rbegin(); it != o.rend(); ++it)
        if (visivel(*it)) return *it;
    return 0;
}

std::uint32_t Tabela::seguinte(std::uint32_t r) const {
    if (ordem_ == 0) {
        for (std::uint32_t s = r + 1; s <= total_; ++s)
            if (visivel(s)) return s;
        return 0;
    }
    const auto& o = tags_[ordem_ - 1]->ordem;
    auto it = o.find(r);
    if (it == o.end()) return 0;
    for (++it; it != o.end(); ++it)
        if (visivel(*it)) return *it;
    return 0;
}

std::uint32_t Tabela::anterior(std::uint32_t r) const {
    if (ordem_ == 0) {
        for (std::uint32_t s = r - 1; s >= 1; --s)
            if (visivel(s)) return s;
        return 0;
    }
    const auto& o = tags_[ordem_ - 1]->ordem;
    auto it = o.find(r);
    while (it != o.begin()) {
        --it;
        if (visivel(*it)) return *it;
    }
    return 0;
}

bool Tabela::excluido() const { return !eof_ && buf_[0] == '*'; }

void Tabela::vaiTopo() {
    escreve();
    achou_ = false;
    std::uint32_t r = primeiro();
    if (r) {
        carrega(r);
        bof_ = false;
    } else {
        posicionaFim();
        bof_ = true;
    }
}

void Tabela::vaiFim() {
    escreve();
    achou_ = false;
    std::uint32_t r = ultimo();
    if (r) {
        carrega(r);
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
        if (!eof_) carrega(recno_);
        return;
    }
    bof_ = false;
    if (n > 0) {
        for (long i = 0; i < n && !eof_; ++i) {
            std::uint32_t r = seguinte(recno_);
            if (r)
                carrega(r);
            else
                posicionaFim();
        }
        return;
    }
    for (long i = 0; i < -n; ++i) {
        std::uint32_t r = eof_ ? ultimo() : anterior(recno_);
        if (r) {
            carrega(r);
            continue;
        }
        // before the first row: stay on the first visible one
        bof_ = true;
        std::uint32_t p = primeiro();
        if (p)
            carrega(p);
        else
            posicionaFim();
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Orders

bool Tabela::criaTag(const std::string& bag, const std::string& tag, const std::string& expressao, std::string* erro) {
    escreve();
    auto tg = std::make_unique<Tag>();
    std::string motivo;
    if (!compila(expressao, campos_, tg->expr, motivo)) {
        if (erro) *erro = motivo;
        return false;
    }
    if (!bag_.empty() && bag_ != bag) {
        tags_.clear();
        ordem_ = 0;
    }
    bag_ = bag;
    tg->nome = maiusculas(tag);
    tg->expressao = expressao;
    tg->usaCampo.assign(campos_.size(), false);
    for (auto& t : tg->expr.termos) tg->usaCampo[t.campo] = true;
    const std::size_t L = tg->expr.largura;
    tg->chaves.assign((static_cast<std::size_t>(total_) + 1) * L, ' ');

    std::vector<char> lote(static_cast<std::size_t>(kLote) * tamRegistro_);
    for (std::uint32_t r = 1; r <= total_; r += kLote) {
        std::uint32_t n = std::min(kLote, total_ - r + 1);
        off_t off = static_cast<off_t>(cabecalho_ + static_cast<std::uint64_t>(r - 1) * tamRegistro_);
        if (!arquivo::le(fd_, lote.data(), static_cast<std::size_t>(n) * tamRegistro_, off)) {
            if (erro) *erro = mensagemSistema("erro lendo", arquivo_);
            return false;
        }
        for (std::uint32_t j = 0; j < n; ++j)
            tg->calcula(lote.data() + static_cast<std::size_t>(j) * tamRegistro_, deslocamento_, campos_, tg->k(r + j));
    }
    std::vector<std::uint32_t> ordem(total_);
    for (std::uint32_t r = 1; r <= total_; ++r) ordem[r - 1] = r;
    Tag::Cmp cmp{tg.get()};
    std::sort(ordem.begin(), ordem.end(), cmp);
    for (auto r : ordem) tg->ordem.insert(tg->ordem.end(), r);

    int n = 0;
    for (std::size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i]->nome == tg->nome) n = static_cast<int>(i) + 1;
    if (n) {
        tags_[n - 1] = std::move(tg);
    } else {
        tags_.push_back(std::move(tg));
        n = static_cast<int>(tags_.size());
    }
    ordem_ = n;
    bagSujo_ = true;
    return true;
}

bool Tabela::gravaIndices(std::string* erro) {
    if (bag_.empty() || !bagSujo_) return true;
    std::vector<cdx::TagBag> bag;
    for (auto& t : tags_) {
        cdx::TagBag b;
        b.nome = t->nome;
        b.expressao = t->expressao;
        b.data = t->expr.data;
        b.largura = static_cast<int>(t->expr.largura);
        b.chaves = t->chaves.data();
        b.ordem.assign(t->ordem.begin(), t->ordem.end());
        bag.push_back(std::move(b));
    }
    if (!cdx::grava(bag_, bag, erro)) return false;
    bagSujo_ = false;
    return true;
}

std::vector<std::string> Tabela::tags() const {
    std::vector<std::string> v;
    for (auto& t : tags_) v.push_back(t->nome);
    return v;
}

bool Tabela::setOrdem(int n) {
    if (n < 0 || n > static_cast<int>(tags_.size())) return false;
    ordem_ = n;
    return true;
}

bool Tabela::setOrdem(const std::string& tag) {
    for (std::size_t i = 0; i < tags_.size(); ++i)
        if (mesmoNome(tags_[i]->nome, tag)) return setOrdem(static_cast<int>(i) + 1);
    return false;
}

std::string Tabela::chave() const {
    if (ordem_ == 0) return "";
    const Tag& t = *tags_[ordem_ - 1];
    std::string k(t.expr.largura, ' ');
    t.calcula(buf_.data(), deslocamento_, campos_, k.data());
    return k;
}

bool Tabela::busca(const std::string& chave, bool suave, bool ultimo) {
    escreve();
    achou_ = false;
    bof_ = false;
    if (ordem_ == 0) {
        posicionaFim();
        return false;
    }
    const Tag& t = *tags_[ordem_ - 1];
    std::string s = chave.substr(0, t.expr.largura);
    Tag::Sonda sonda{s.data(), s.size()};
    auto it = ultimo ? t.ordem.upper_bound(sonda) : t.ordem.lower_bound(sonda);
    if (ultimo) {
        for (auto j = it; j != t.ordem.begin();) {
            --j;
            if (!t.casa(*j, s)) break;
            if (visivel(*j)) {
                carrega(*j);
                achou_ = true;
                return true;
            }
        }
    } else {
        while (it != t.ordem.end() && !visivel(*it)) ++it;
        if (it != t.ordem.end() && t.casa(*it, s)) {
            carrega(*it);
            achou_ = true;
            return true;
        }
    }
    if (suave) {
        while (it != t.ordem.end() && !visivel(*it)) ++it;
        if (it != t.ordem.end()) {
            carrega(*it);
            return false;
        }
    }
    posicionaFim();
    return false;
}

bool Tabela::busca(const Data& data, bool suave, bool ultimo) { return busca(textoData(data), suave, ultimo); }

void Tabela::restaura(const Posicao& p) {
    setOrdem(p.ordem);
    vaiPara(p.recno);
}

// ---------------------------------------------------------------------------------------
// Fields

std::string Tabela::texto(std::size_t i) const {
    if (i >= campos_.size()) throw Erro("campo inexistente na tabela " + arquivo_ + ": " + std::to_string(i + 1));
    return std::string(buf_.data() + deslocamento_[i], static_cast<std::size_t>(campos_[i].largura));
}

Decimal Tabela::decimal(std::size_t i) const {
    std::string t = texto(i);
    Decimal d;
    if (campos_[i].tipo == 'D' || campos_[i].tipo == 'L' || !leNumero(t, campos_[i].decimais, d)) d = Decimal{0, campos_[i].decimais};
    return d;
}

long long Tabela::inteiro(std::size_t i) const {
    Decimal d = decimal(i);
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

bool Tabela::podeGravar() const {
    if (fd_ < 0 || eof_ || recno_ < 1 || recno_ > total_) return false;
    return exclusiva_ || travas_.count(recno_) > 0;
}

void Tabela::gravaCampo(std::size_t i, const std::string& bruto) {
    std::memcpy(buf_.data() + deslocamento_[i], bruto.data(), static_cast<std::size_t>(campos_[i].largura));
    sujo_ = true;
    atualizaChaves(i);
}

void Tabela::atualizaChaves(std::size_t campo) {
    for (auto& t : tags_) {
        if (campo < t->usaCampo.size() && !t->usaCampo[campo]) continue;
        std::string nova(t->expr.largura, ' ');
        t->calcula(buf_.data(), deslocamento_, campos_, nova.data());
        if (std::memcmp(nova.data(), t->k(recno_), nova.size()) == 0) continue;
        t->ordem.erase(recno_);  // found by its old key
        std::memcpy(t->k(recno_), nova.data(), nova.size());
        t->ordem.insert(recno_);
        bagSujo_ = true;
    }
}

bool Tabela::poeTexto(std::size_t i, const std::string& v) {
    if (i >= campos_.size()) texto(i);  // throws
    if (!podeGravar()) return false;
    const Campo& c = campos_[i];
    Campo origem{c.nome, 'C', static_cast<int>(std::max<std::size_t>(v.size(), 1)), 0};
    std::string bruto = c.tipo == 'C' ? ajusta(v, c.largura) : converteCampo(origem, ajusta(v, origem.largura), c);
    gravaCampo(i, bruto);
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

bool Tabela::poeNumero(std::size_t i, double v) {
    if (i >= campos_.size()) texto(i);
    int casas = numerico(campos_[i].tipo) ? campos_[i].decimais : 2;
    double esc = v * static_cast<double>(potencia10(casas));
    if (std::isfinite(esc) && std::fabs(esc) < 9e18) return poeDecimal(i, Decimal{std::llround(esc), casas});
    if (!podeGravar()) return false;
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
        gravaCampo(i, brancos(campos_[i]));
        return true;
    default: return false;
    }
}

bool Tabela::copiaDe(const Tabela& origem, std::size_t n) {
    if (!podeGravar()) return false;
    n = std::min({n, origem.nCampos(), nCampos()});
    for (std::size_t i = 0; i < n; ++i) gravaCampo(i, converteCampo(origem.campos_[i], origem.texto(i), campos_[i]));
    return true;
}

bool Tabela::exclui() {
    if (!podeGravar()) return false;
    buf_[0] = '*';
    excluidos_[recno_] = 1;
    sujo_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------
// Appending, writing, locks

bool Tabela::travaByte(std::uint64_t offset, bool travar) {
    struct flock fl {};
    fl.l_type = static_cast<short>(travar ? F_WRLCK : F_UNLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
}

void Tabela::soltaTravaInclusao() {
    if (!travaInclusao_) return;
    travaByte(kTravaInclusao, false);
    travaInclusao_ = false;
}

void Tabela::integraNovos() {
    unsigned char c[4];
    if (!arquivo::le(fd_, reinterpret_cast<char*>(c), 4, 4)) throw Erro(mensagemSistema("erro lendo", arquivo_));
    std::uint32_t disco = le32(c);
    if (disco <= noDisco_) return;
    std::vector<char> reg(tamRegistro_);
    for (std::uint32_t r = noDisco_ + 1; r <= disco; ++r) {
        leituraDireta(r, reg.data());
        excluidos_.push_back(reg[0] == '*');
        for (auto& t : tags_) {
            t->chaves.resize((static_cast<std::size_t>(r) + 1) * t->expr.largura);
            t->calcula(reg.data(), deslocamento_, campos_, t->k(r));
            t->ordem.insert(r);
        }
    }
    total_ = noDisco_ = gravados_ = disco;
    bagSujo_ = bagSujo_ || !tags_.empty();
}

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
    std::uint32_t r = total_ + 1;
    if (!exclusiva_) {
        if (!travaByte(kTravaInclusao - r, true)) {
            soltaTravaInclusao();
            return false;
        }
        travas_.insert(r);
    }
    total_ = r;
    excluidos_.push_back(0);
    std::fill(buf_.begin(), buf_.end(), ' ');
    recno_ = r;
    eof_ = bof_ = false;
    sujo_ = novo_ = true;
    for (auto& t : tags_) {
        t->chaves.resize((static_cast<std::size_t>(r) + 1) * t->expr.largura);
        t->calcula(buf_.data(), deslocamento_, campos_, t->k(r));
        t->ordem.insert(r);
    }
    if (!tags_.empty()) bagSujo_ = true;
    return true;
}

void Tabela::escreve() {
    if (!sujo_ || fd_ < 0) return;
    off_t off = static_cast<off_t>(cabecalho_ + static_cast<std::uint64_t>(recno_ - 1) * tamRegistro_);
    if (!novo_) {
        if (!arquivo::escreve(fd_, buf_.data(), buf_.size(), off)) throw Erro(mensagemSistema("erro gravando", arquivo_));
        sujo_ = false;
        return;
    }
    std::vector<char> dados(buf_);
    dados.push_back(kFimArquivo);
    if (!arquivo::escreve(fd_, dados.data(), dados.size(), off)) throw Erro(mensagemSistema("erro gravando", arquivo_));
    gravados_ = recno_;
    sujo_ = novo_ = false;
    // Other holders see a shared table's row at once; an exclusive table counts its new rows
    // when it is committed or closed.
    if (!exclusiva_) atualizaContagem();
}

void Tabela::atualizaContagem() {
    if (gravados_ == noDisco_) return;
    // The rows reach the disk before the count that covers them.
    if (!arquivo::sincroniza(fd_)) throw Erro(mensagemSistema("erro gravando", arquivo_));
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
    noDisco_ = gravados_;
    soltaTravaInclusao();
}

bool Tabela::trava() { return !eof_ && trava(recno_); }

bool Tabela::trava(std::uint32_t registro) {
    if (fd_ < 0 || registro < 1 || registro > total_) return false;
    if (exclusiva_ || travas_.count(registro)) return true;
    if (!travaByte(kTravaInclusao - registro, true)) return false;
    travas_.insert(registro);
    return true;
}

bool Tabela::travado(std::uint32_t registro) const { return exclusiva_ || travas_.count(registro) > 0; }

void Tabela::destrava() {
    escreve();
    for (auto r : travas_) travaByte(kTravaInclusao - r, false);
    travas_.clear();
}

void Tabela::destrava(std::uint32_t registro) {
    if (registro == recno_) escreve();
    if (travas_.erase(registro)) travaByte(kTravaInclusao - registro, false);
}

// ---------------------------------------------------------------------------------------
// Work areas

Tabela& Areas::abre(const std::string& alias, std::unique_ptr<Tabela> t) {
    fecha(alias);
    areas_.emplace_back(maiusculas(alias), std::move(t));
    return *areas_.back().second;
}

Tabela* Areas::area(const std::string& alias) {
    std::string a = maiusculas(alias);
    for (auto& [nome, t] : areas_)
        if (nome == a) return t.get();
    return nullptr;
}

void Areas::fecha(const std::string& alias) {
    std::string a = maiusculas(alias);
    for (auto it = areas_.begin(); it != areas_.end(); ++it)
        if (it->first == a) {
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
    static Areas a;
    return a;
}

}  // namespace kel::dbf
