// Simulated SiTef interactive client library (libclisitef.so).
//
// It exports the procedures of CliSiTefC.h with the real library's C types and behaves as the
// system expects the real one to: ConfiguraIntSiTefInterativoEx checks the shop's data and
// sets the library up; a function starts with IniciaFuncaoSiTefInterativo,
// CorrespondenteBancarioSiTefInterativo or ObtemDadoPinPadEx and then runs one command per
// ContinuaFuncaoSiTefInterativoA call (messages, questions, menus, field reads, interrupt
// checks, returned fields) until it ends with 0 or a failure code; an approved function waits
// in the server's state until FinalizaTransacaoSiTefInterativo confirms or undoes it, also in
// a later process. It never talks to a network or a PIN pad, names itself SIMULADOR CLISITEF
// and prints "SIMULADOR" on every receipt.
//
// What it answers comes from a scenario file (README.md beside this file has every key):
//   - the file named by the environment variable SITEFSIM_CENARIO, else
//   - "clisitef-sim.ini" in the folder of this library, else
//   - built-in defaults: every call succeeds and every function is approved.
// Other environment variables:
//   SITEFSIM_INI      path of clisitef.ini (default: "clisitef.ini" in the current folder)
//   SITEFSIM_DIARIO   file to which every journal line is appended (also [geral] diario)
//   SITEFSIM_ESTADO   the server's state file (also [geral] estado; default:
//                     "clisitef-sim.estado" in the current folder at the first call)
//
// Journal: one line per call, "Name(args) -> code", outputs after "=>", and events:
// "# FIM", "# PENDENTE", "# CONFIRMADA", "# DESFEITA", "# SEM PENDENTE", "# INTERRUPCAO", and
// "# VIOLACAO <what the caller did wrong>" (tests expect none). Card numbers typed for field
// 512 are journalled masked, expiry dates and security codes as their length only, the
// capture key and identifier and the software house's CNPJ never.
//
// The library is single-threaded, as its callers are; no call blocks or sleeps.

#include <dlfcn.h>
#include <unistd.h>

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/simulador/ArquivoCenario.h"
#include "platform/simulador/Diario.h"
#include "platform/simulador/LinhasIni.h"
#include "platform/sitef/Cenario.h"
#include "platform/sitef/SimuladorSitef.h"
#include "platform/win/EscritaAtomica.h"
#include "platform/win/Ini.h"

using namespace sitefsim;

namespace {

// Both a starter's result and each step's result use this value to mean that the function goes on;
// comeca treats a start code other than this or 0 as a refusal.
constexpr int32_t CONTINUA = 10000;
constexpr int32_t NAO_CONFIGURADA = -1;
constexpr int32_t FUNCAO_INVALIDA = -3;
constexpr int32_t SEM_COMUNICACAO = -5;
constexpr int32_t SEM_FUNCAO = -9;
constexpr int32_t FALTA_PARAMETRO = -10;
constexpr int32_t FUNCAO_EM_ANDAMENTO = -12;
constexpr int32_t PARAMETRO_INVALIDO = -20;
constexpr int32_t DADOS_INVALIDOS = -41;
// The configuration returns the code of the first check that fails, in this order: address, shop,
// terminal, additional parameters.
constexpr int32_t CFG_ENDERECO = 1, CFG_LOJA = 2, CFG_TERMINAL = 3, CFG_DADOS = 11;

constexpr std::size_t MAX_TEXTO = 20000;   // text of one command, braces not counted
// Two forms are built on this length: the first continuation of a function sends these blanks
// inside braces, 20003 bytes in all, and the continuation after a refused start sends them bare,
// 20001 bytes.
constexpr std::size_t BRANCOS = 20001;      // the caller's blank reply
constexpr int LIMITE_SEMPRE = 3000;         // sends of an endless step before the library gives up
// With 3, the question is repeated after the first, second and third unusable reply, and the
// fourth ends the function with DADOS_INVALIDOS.
constexpr int LIMITE_REENVIOS = 3;          // a question asked again after empty or refused replies
// When a finish pushes the list past this size the oldest entries go first, so a repeated finish
// of a coupon that has dropped out is journalled as having nothing pending instead of as a second
// finish.
constexpr std::size_t MAX_FINALIZADAS = 50;
constexpr std::size_t MAX_DIARIO = 200000;
const char* const MARCA = "*** SIMULADOR - SEM VALOR ***";

// An approved transaction waiting for its finish. Coupon, date and time together are the key by
// which FinalizaTransacaoSiTefInterativo finds it; the remaining values are kept for the journal
// and the state file.
struct Pendente {
    int32_t funcao = 0;
    std::string cupom, data, hora, valor, nsuSitef, nsuHost;
};

struct Finalizada {
    // 1 when the transaction was confirmed, 0 when it was undone.
    int acao = 0;
    int32_t funcao = 0;
    std::string cupom, data, hora;
};

// What the simulated server keeps between processes.
struct Servidor {
    // The last sequence number given out. comeca raises it and saves the state before it builds
    // any receipt, so a later process goes on from the saved number; a start that the scenario
    // refuses uses one up too.
    long long nsu = 0;
    std::vector<Pendente> pendentes;
    std::vector<Finalizada> finalizadas;  // the latest ones, for a second finish
};

// The function in progress, from a start answered with 10000 or 0 until termina. It holds its own
// copy of the scenario entry, because funcaoDoCenario takes that entry out of the scenario's list.
struct Rodando {
    Chamada chamada = Chamada::Inicia;
    int32_t funcao = 0;
    std::string valor, cupom, data, hora;
    Funcao f;
    // Cleared by the first continuation, the one call whose buffers must all arrive blank in their
    // full sizes.
    bool primeira = true;
    bool terminaComZero = false;          // the start answered 0
    // Empty until the first step goes out, which is how continua_ tells the opening call from a
    // reply.
    std::optional<std::size_t> emitido;  // the step sent last
    // emissoes counts the sends of the current step, for `vezes` and the endless-step limit;
    // reenvios counts unusable replies to it. emite resets both when it moves to a different step.
    int emissoes = 0, reenvios = 0;
    // Filled by emite from command 0 steps with a non-zero field, a later value replacing an
    // earlier one. termina takes the two NSU numbers of a pending transaction from 133 and 134.
    std::map<int, std::string> campos;   // fields handed over so far
};

// All that the library remembers between calls within one process. carrega replaces it whole, so
// loading a scenario also forgets the configuration, the running function and the journal held in
// memory.
struct Estado {
    bool carregado = false;
    Cenario cen;
    std::vector<std::string> diario;
    std::string arquivoEstado;
    Servidor srv;
    bool configurado = false;
    bool esperaContinuacao = false;  // a refused start waits for its blank continuation
    std::optional<Rodando> rodando;
    std::string display;
};

// The one instance, built at first use. Nothing guards it against concurrent calls, which fits the
// single-threaded rule of this library.
Estado& S() {
    static Estado s;
    return s;
}

// A null pointer from the caller becomes an empty text, so the checks that follow treat a missing
// argument like an empty one.
std::string texto(const char* p) { return p ? p : ""; }

// Trims spaces alone; tabs and line ends stay. A text made of nothing but spaces gives an empty
// one.
std::string apara(const std::string& v) {
    std::size_t a = v.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return v.substr(a, v.find_last_not_of(' ') - a + 1);
}

// Also true for an empty text, since there is no other character to find.
bool soBrancos(const std::string& v) { return v.find_first_not_of(' ') == std::string::npos; }

// False for an empty text, so callers need no separate test for emptiness before they convert or
// compare digits.
bool soDigitos(const std::string& v) {
    if (v.empty()) return false;
    for (char c : v)
        if (c < '0' || c > '9') return false;
    return true;
}

// ---- journal -------------------------------------------------------------------------------

// Texts are journalled up to 200 bytes.
std::string aspas(const std::string& s, std::size_t max = 200) { return simulador::aspas(s, max); }

// The destination is worked out again for each line, so a journal path read from the scenario
// applies to the lines that follow it.
void anota(const std::string& linha) {
    Estado& s = S();
    simulador::guardaLinha(s.diario, MAX_DIARIO, simulador::doAmbiente("SITEFSIM_DIARIO", s.cen.diario), linha);
}

void violacao(const std::string& o) { anota("# VIOLACAO " + o); }

std::string decimal(int32_t codigo) { return std::to_string(codigo); }

// Shared by the call records of this library: where their lines go, how a result code is written
// and how many bytes of a text are shown.
const simulador::Registro::Forma kFormaDiario{anota, decimal, 200};

class Registro : public simulador::Registro {
public:
    explicit Registro(const char* nome) : simulador::Registro(nome, kFormaDiario) {}
};

// ---- server state --------------------------------------------------------------------------

std::vector<std::string> divide(const std::string& l, char sep) {
    // Empty pieces are kept and there is at least one piece even for an empty text: "a;;b" gives
    // "a", "" and "b". leEstado relies on both, reading piece 0 unconditionally and counting
    // pieces to recognise a line.
    std::vector<std::string> out;
    std::size_t a = 0;
    for (;;) {
        std::size_t b = l.find(sep, a);
        out.push_back(l.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) return out;
        a = b + 1;
    }
}

// Fixes a relative path to the current folder at the moment of loading, so that a caller changing
// folders later does not move the state file. If the folder cannot be read, the path stays
// relative.
std::string absoluto(const std::string& p) {
    if (p.empty() || p[0] == '/') return p;
    char b[4096];
    if (!getcwd(b, sizeof b)) return p;
    return std::string(b) + "/" + p;
}

// One line per record: "nsu=N", then "P;" lines of 8 pieces for the pending transactions and "F;"
// lines of 6 for the finished ones. leEstado recognises records by those same counts, so a new
// field has to be added on both sides.
std::string estadoEmTexto() {
    const Servidor& v = S().srv;
    std::string t = "# SIMULADOR CLISITEF - estado do servidor simulado\n";
    t += "nsu=" + std::to_string(v.nsu) + "\n";
    for (const auto& p : v.pendentes)
        t += "P;" + std::to_string(p.funcao) + ";" + p.cupom + ";" + p.data + ";" + p.hora + ";" + p.valor + ";" +
             p.nsuSitef + ";" + p.nsuHost + "\n";
    for (const auto& f : v.finalizadas)
        t += "F;" + std::to_string(f.acao) + ";" + std::to_string(f.funcao) + ";" + f.cupom + ";" + f.data + ";" +
             f.hora + "\n";
    return t;
}

void gravaEstado() {
    // The file is created for its owner alone. A failed write is journalled and the call carries
    // on with the state in memory, so the caller's result does not change but a later process will
    // not see the update.
    kel::win::OpcoesEscrita o;
    o.modo = 0600;
    if (!kel::win::gravaAtomico(S().arquivoEstado, estadoEmTexto(), o))
        anota("# ESTADO não gravado: " + S().arquivoEstado);
}

// Texts the state keeps go in one field each.
std::string campoEstado(const std::string& v) {
    // Separators and line ends are dropped, not escaped, because leEstado splits blindly: a ';'
    // inside an NSU given by the scenario would make 9 pieces and the whole record would be
    // ignored on reading.
    std::string r;
    for (char c : v)
        if (c != ';' && c != '\n' && c != '\r') r += c;
    return r;
}

void leEstado() {
    Estado& s = S();
    // Starts from an empty server, so a missing or unreadable file means sequence number 0 and
    // nothing pending.
    s.srv = Servidor{};
    std::ifstream f(s.arquivoEstado, std::ios::binary);
    std::string l;
    while (std::getline(f, l)) {
        // Lines that fit none of the three shapes are passed over, among them the heading written
        // by estadoEmTexto. A number that does not parse counts as 0.
        auto c = divide(l, ';');
        if (l.rfind("nsu=", 0) == 0) s.srv.nsu = inteiro(l.substr(4)).value_or(0);
        else if (c[0] == "P" && c.size() == 8)
            s.srv.pendentes.push_back({static_cast<int32_t>(inteiro(c[1]).value_or(0)), c[2], c[3], c[4], c[5], c[6], c[7]});
        else if (c[0] == "F" && c.size() == 6)
            s.srv.finalizadas.push_back({static_cast<int>(inteiro(c[1]).value_or(0)),
                                         static_cast<int32_t>(inteiro(c[2]).value_or(0)), c[3], c[4], c[5]});
    }
}

// ---- scenario ------------------------------------------------------------------------------

using simulador::leArquivo;

void abreEstado() {
    Estado& s = S();
    // Has to run after the scenario is read, since the scenario may name the state file.
    std::string arq = simulador::doAmbiente("SITEFSIM_ESTADO", s.cen.estado);
    if (arq.empty()) arq = "clisitef-sim.estado";
    s.arquivoEstado = absoluto(arq);
    leEstado();
}

int32_t carrega(const char* caminho) {
    Estado& s = S();
    // Everything is reset before reading, and `carregado` is set at once: even a scenario that
    // fails to parse counts as loaded, so garante does not try again on the next call.
    s = Estado{};
    s.carregado = true;
    // The address of a function defined in this library serves to find the folder the library was
    // loaded from, where the default scenario file is looked for.
    const std::string pasta = simulador::pastaDaBiblioteca(reinterpret_cast<void*>(&SitefSimIdentifica));
    const std::string arq = simulador::arquivoCenario(caminho, "SITEFSIM_CENARIO", pasta, "clisitef-sim.ini");
    const int32_t r = simulador::leCenario(arq, s.cen, interpreta, anota);
    // The state file is opened whatever the scenario's result was, so calls made after a bad
    // scenario still have a server to work on.
    abreEstado();
    return r;
}

void garante() {
    // Loads the default scenario on first use. Exported procedures that need the scenario or the
    // server state call this first; a scenario loaded explicitly beforehand is left alone.
    if (!S().carregado) carrega(nullptr);
}

// ---- clisitef.ini --------------------------------------------------------------------------

std::string valorIni(const std::string& secao, const std::string& chave, bool* existe = nullptr) {
    // The file is read again on each call, so a change to it takes effect without reloading the
    // scenario.
    const std::string arq = simulador::doAmbiente("SITEFSIM_INI", "clisitef.ini");
    std::string conteudo;
    // `existe` lets the caller tell a key with an empty value from a key or file that is missing,
    // since both return an empty text.
    if (existe) *existe = false;
    if (!leArquivo(arq, conteudo)) return "";
    // Section and key are compared without regard to case, and the first matching line wins when a
    // key is repeated.
    for (const auto& l : simulador::leIni(conteudo))
        if (strcasecmp(l.secao.c_str(), secao.c_str()) == 0 && strcasecmp(l.chave.c_str(), chave.c_str()) == 0) {
            if (existe) *existe = true;
            return l.valor;
        }
    return "";
}

// ---- output buffers ------------------------------------------------------------------------

// Writes a text and its NUL, never more than `max` characters.
void escreve(char* buf, const std::string& v, std::size_t max) {
    // `max` leaves out the NUL, so the buffer needs max + 1 bytes: "10000" with a maximum of 5
    // takes 6. A longer text is cut, and a null buffer is skipped.
    if (!buf) return;
    std::size_t n = v.size() < max ? v.size() : max;
    std::memcpy(buf, v.data(), n);
    buf[n] = 0;
}

// ---- default functions ---------------------------------------------------------------------

std::string descricao(Chamada c, int32_t funcao) {
    if (c == Chamada::Captura) return "CAPTURA NO PINPAD";
    if (c == Chamada::Correspondente) return "CORRESPONDENTE BANCARIO";
    switch (funcao) {
        case 2: return "VENDA DEBITO";
        case 3: return "VENDA CREDITO";
        case 112: return "REIMPRESSAO";
        case 200:
        case 210:
        case 211: return "CANCELAMENTO";
        case 300: return "RECARGA DE CELULAR";
        case 601: return "CONSULTA DE SALDO";
        default: return "FUNCAO " + std::to_string(funcao);
    }
}

std::string zeros(long long n, int largura) {
    // The width is a minimum, not a limit: 42 at width 6 gives "000042", while 1234567 at width 6
    // keeps its seven digits.
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", largura, n);
    return b;
}

std::string reais(const std::string& valor) {
    // Turns the decimal point into a comma without regrouping digits: "1250.00" gives "R$
    // 1250,00".
    std::string v = valor;
    auto p = v.find('.');
    if (p != std::string::npos) v[p] = ',';
    return "R$ " + v;
}

// A receipt in the library's form: lines separated by "\".
std::string cupom(const Rodando& r, const char* via, long long nsu) {
    // The simulator's mark stands on the first and the last line, so a receipt shows it at both
    // ends.
    std::string c = std::string(MARCA) + "\\SIMULADOR CLISITEF\\" + descricao(r.chamada, r.funcao) + "\\" + via + "\\";
    // The banking correspondent has an empty amount and the other functions without a sale have
    // "0"; both leave this line out.
    if (!r.valor.empty() && r.valor != "0") c += "VALOR: " + reais(r.valor) + "\\";
    c += "CUPOM: " + r.cupom + "  DATA: " + r.data + "\\";
    // The host number is the SiTef number plus 100000: for 42 the receipt shows 000042 and 100042.
    // funcaoPadrao uses the same sum for field 134, so receipt and returned fields agree.
    c += "NSU SITEF: " + zeros(nsu, 6) + "  NSU HOST: " + zeros(100000 + nsu, 6) + "\\";
    return c + MARCA;
}

Passo passo(int comando, const std::string& textoPasso = "", int campo = 0, int vezes = 1) {
    Passo p;
    p.comando = comando;
    p.texto = textoPasso;
    p.campo = campo;
    p.vezes = vezes;
    return p;
}

// The document a capture gives by default: a valid CPF or CNPJ of the length asked for.
std::string documentoPadrao(int tamanho) {
    if (tamanho == 11) return "52998224725";
    if (tamanho == 14) return "11222333000181";
    // Any other length gets a run of ones, and a length of zero or less gets eleven of them.
    // ObtemDadoPinPadEx lets just 11 and 14 through.
    return std::string(tamanho > 0 ? static_cast<std::size_t>(tamanho) : 11, '1');
}

Funcao funcaoPadrao(const Rodando& r, int tamanhoDocumento) {
    // Builds the approved course of a function the scenario says nothing about. The other values
    // keep the defaults of Funcao: the start answers 10000 and the function ends with 0 after its
    // last step.
    Funcao f;
    f.chamada = r.chamada;
    // comeca has already raised the number, so this is the one that belongs to the function being
    // started.
    const long long nsu = S().srv.nsu;
    auto& p = f.passos;
    if (r.chamada == Chamada::Captura) {
        p.push_back(passo(3, "DIGITE NO PINPAD"));
        // Two polls in a row give the caller two chances to stop the function before the document
        // comes back in field 670.
        p.push_back(passo(23, "", 0, 2));
        p.push_back(passo(0, documentoPadrao(tamanhoDocumento), 670));
        return f;
    }
    const bool venda = r.chamada == Chamada::Inicia && (r.funcao == 2 || r.funcao == 3);
    if (venda) {
        p.push_back(passo(2, "INSIRA OU PASSE O CARTAO NA LEITORA"));
        p.push_back(passo(23, "", 0, 2));
        p.push_back(passo(2, "DIGITE A SENHA"));
        p.push_back(passo(23));
    }
    p.push_back(passo(3, "AGUARDE, EM PROCESSAMENTO..."));
    p.push_back(passo(0, cupom(r, "VIA CLIENTE", nsu), 121));
    p.push_back(passo(0, cupom(r, "VIA ESTABELECIMENTO", nsu), 122));
    // A reprint produces no transaction of its own, so it returns receipts but no NSU field.
    if (r.funcao != 112) p.push_back(passo(0, zeros(nsu, 6), 133));
    if (venda) {
        p.push_back(passo(0, zeros(100000 + nsu, 6), 134));
        p.push_back(passo(0, "999999", 136));
        // The remainder keeps the text at four digits: number 12345 gives "2345".
        p.push_back(passo(0, zeros(nsu % 10000, 4), 1190));
        p.push_back(passo(0, "S" + zeros(nsu, 5), 952));
    }
    if (r.chamada == Chamada::Correspondente) {
        p.push_back(passo(0, "1000", 609));
        p.push_back(passo(0, zeros(200000 + nsu, 6), 614));
    }
    p.push_back(passo(1, venda ? "TRANSACAO APROVADA" : "OPERACAO CONCLUIDA"));
    return f;
}

bool combina(const Funcao& f, Chamada c, int32_t funcao) {
    // Qualquer and an absent function code act as wildcards. The amount takes no part in the
    // choice; comeca compares it afterwards and journals a difference.
    if (f.chamada != Chamada::Qualquer && f.chamada != c) return false;
    return !f.funcao || *f.funcao == funcao;
}

std::optional<Funcao> funcaoDoCenario(Chamada c, int32_t funcao) {
    auto& fs = S().cen.funcoes;
    // The first entry that fits is used up, so several entries for one function answer its
    // successive starts in order. With `repete` the entry goes to the end of the list instead: two
    // entries A and B answer A, B, A and so on.
    for (std::size_t i = 0; i < fs.size(); ++i) {
        if (!combina(fs[i], c, funcao)) continue;
        // Copied before the erase, which would invalidate a reference to the entry.
        Funcao f = fs[i];
        fs.erase(fs.begin() + static_cast<long>(i));
        if (S().cen.repete) fs.push_back(f);
        return f;
    }
    return std::nullopt;
}

bool pendentePorPadrao(const Rodando& r) {
    // A capture, a reprint (112) and a balance query (601) leave nothing to confirm. The
    // scenario's `pendente` overrides this choice in termina.
    if (r.chamada == Chamada::Captura) return false;
    if (r.chamada == Chamada::Correspondente) return true;
    return r.funcao != 112 && r.funcao != 601;
}

// ---- checks of the starters ----------------------------------------------------------------

bool dataValida(const std::string& d) {
    // Takes YYYYMMDD and checks it against the calendar. The digit test comes first so that the
    // conversions below see nothing but digits.
    if (d.size() != 8 || !soDigitos(d)) return false;
    int a = std::atoi(d.substr(0, 4).c_str()), m = std::atoi(d.substr(4, 2).c_str()),
        dia = std::atoi(d.substr(6, 2).c_str());
    static const int dias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (a < 1900 || m < 1 || m > 12 || dia < 1) return false;
    // February gains a day in leap years: 20240229 passes and 20230229 does not; 1900 is divisible
    // by 100 but not by 400 and keeps 28 days.
    int max = dias[m - 1] + (m == 2 && ((a % 4 == 0 && a % 100 != 0) || a % 400 == 0) ? 1 : 0);
    return dia <= max;
}

bool horaValida(const std::string& h) {
    // Two forms are accepted, HHMMSS and HH:MM; seconds stay 0 in the second. "2359" fits neither
    // and is refused.
    int hh, mm, ss = 0;
    if (h.size() == 6 && soDigitos(h)) {
        hh = std::atoi(h.substr(0, 2).c_str());
        mm = std::atoi(h.substr(2, 2).c_str());
        ss = std::atoi(h.substr(4, 2).c_str());
    } else if (h.size() == 5 && h[2] == ':' && soDigitos(h.substr(0, 2)) && soDigitos(h.substr(3))) {
        hh = std::atoi(h.substr(0, 2).c_str());
        mm = std::atoi(h.substr(3, 2).c_str());
    } else {
        return false;
    }
    return hh < 24 && mm < 60 && ss < 60;
}

// What every starter refuses before a function runs; 0 when it may start.
int32_t podeIniciar(const char* nome) {
    // Called by the three starters before they look at their arguments, so a call out of order is
    // refused with its own code even when its arguments are wrong too.
    Estado& s = S();
    if (!s.configurado) {
        violacao(std::string(nome) + " antes de ConfiguraIntSiTefInterativoEx");
        return NAO_CONFIGURADA;
    }
    if (s.rodando) {
        violacao(std::string(nome) + " com outra função em andamento");
        return FUNCAO_EM_ANDAMENTO;
    }
    // After a refused start the caller still owes one blank continuation without braces. Until
    // ContinuaFuncaoSiTefInterativoA receives it, no new function may start.
    if (s.esperaContinuacao) {
        violacao(std::string(nome) + " sem a continuação da função recusada");
        return FUNCAO_EM_ANDAMENTO;
    }
    return 0;
}

int32_t checaCupomDataHora(const char* nome, const std::string& cupomFiscal, const std::string& data,
                           const std::string& hora) {
    // An empty value and a malformed one get different codes, FALTA_PARAMETRO and
    // PARAMETRO_INVALIDO, so emptiness is tested before form.
    if (cupomFiscal.empty() || data.empty() || hora.empty()) {
        violacao(std::string(nome) + ": cupom, data ou hora vazios");
        return FALTA_PARAMETRO;
    }
    if (!soDigitos(cupomFiscal) || !dataValida(data) || !horaValida(hora)) {
        violacao(std::string(nome) + ": cupom " + aspas(cupomFiscal) + ", data " + aspas(data) + " ou hora " +
                 aspas(hora) + " inválidos");
        return PARAMETRO_INVALIDO;
    }
    return 0;
}

// Starts the function of the scenario (or the default) and answers the start.
int32_t comeca(Registro& r, Rodando novo, int tamanhoDocumento = 0) {
    Estado& s = S();
    // The scenario entry is used up here, whether its start then succeeds or is refused.
    std::optional<Funcao> doCenario = funcaoDoCenario(novo.chamada, novo.funcao);
    // Must come before funcaoPadrao, which prints the current number on the receipts and in the
    // NSU fields.
    ++s.srv.nsu;
    gravaEstado();
    novo.f = doCenario ? *doCenario : funcaoPadrao(novo, tamanhoDocumento);
    // An unexpected amount is journalled as the caller's mistake, but the function goes on as the
    // scenario describes.
    if (novo.f.valor && *novo.f.valor != novo.valor)
        violacao("valor esperado " + aspas(*novo.f.valor) + ", recebido " + aspas(novo.valor));
    const int32_t inicio = novo.f.codigoInicio;
    // A refused start leaves no running function. What may remain is the wait for the blank
    // continuation, if the entry asks for one.
    if (inicio != CONTINUA && inicio != 0) {
        s.esperaContinuacao = novo.f.continuaDepois;
        return r.fim(inicio);
    }
    // A start answered with 0 still counts as running: the next continuation ends it with 0,
    // without sending a step or leaving a pending transaction.
    novo.terminaComZero = inicio == 0;
    s.rodando = novo;
    return r.fim(inicio);
}

// ---- the continuation ----------------------------------------------------------------------

bool pedeResposta(int comando) {
    return comando == 20 || comando == 21 || comando == 30 || comando == 34 || comando == 35;
}

// The option numbers of a menu text: pieces "n:text" joined by ';', n not 0.
std::vector<std::string> opcoes(const std::string& t) {
    // For "1:A VISTA;2:PARCELADO;0:VOLTAR" the result is "1" and "2". Numbers are written out
    // again in plain form, so an option shown as "01" must be answered with "1".
    std::vector<std::string> out;
    for (const auto& peca : divide(t, ';')) {
        auto dp = peca.find(':');
        if (dp == std::string::npos) continue;
        std::string n = apara(peca.substr(0, dp));
        auto v = inteiro(n);
        if (v && *v != 0) out.push_back(std::to_string(*v));
    }
    return out;
}

// A reply as the journal may show it.
std::string mascarado(const std::string& v, int campo) {
    // A number of 16 digits shows its first 6 and last 4 with six stars between. Up to 10
    // characters those two ends would cover the whole text, so it is starred entirely.
    if (campo == 512) {
        if (v.size() <= 10) return std::string(v.size(), '*');
        return v.substr(0, 6) + std::string(v.size() - 10, '*') + v.substr(v.size() - 4);
    }
    // The length alone is shown, since even part of these values would give too much away.
    if (campo == 513 || campo == 514) return "***(" + std::to_string(v.size()) + ")";
    return v;
}

// Why a reply does not answer its step (empty: it does).
std::string recusaResposta(const Passo& p, const std::string& v) {
    // Expects a reply that is not empty; continua_ handles the empty one itself, by asking again
    // without a violation.
    switch (p.comando) {
        case 20:
            if (v != "0" && v != "1") return "resposta " + aspas(v) + " a uma pergunta sim/não";
            break;
        case 21: {
            // The reply has to equal one of the option numbers exactly, and option 0 is not among
            // them.
            auto ops = opcoes(p.texto);
            bool achou = false;
            for (const auto& o : ops) achou = achou || o == v;
            if (!achou) return "opção " + aspas(v) + " fora do menu " + aspas(p.texto);
            break;
        }
        case 34:
            // One or two decimals after a point are optional: "10", "10.5" and "10.50" pass,
            // "10,50" and "10.505" do not.
            if (!std::regex_match(v, std::regex("[0-9]+(\\.[0-9]{1,2})?")))
                return "valor " + aspas(mascarado(v, p.campo)) + " não é um número decimal";
            break;
        // Commands 30 and 35 come here and are judged by length. A maximum of 0 means no upper
        // limit. Field 514 needs exactly 5 digits whatever limits its step states, and the message
        // leaves the value out.
        default: {
            std::size_t n = v.size();
            if (p.campo == 514) {
                if (n != 5 || !soDigitos(v)) return "código de segurança não tem 5 dígitos";
            } else if ((p.max > 0 && n > static_cast<std::size_t>(p.max)) || n < static_cast<std::size_t>(p.min)) {
                return "resposta de " + std::to_string(n) + " caracteres fora de [" + std::to_string(p.min) + ", " +
                       std::to_string(p.max) + "]";
            }
        }
    }
    return "";
}

std::optional<std::size_t> indiceDoRotulo(const Funcao& f, const std::string& rotulo) {
    // When two steps carry the same label, the first one is the target.
    for (std::size_t i = 0; i < f.passos.size(); ++i)
        if (f.passos[i].rotulo == rotulo) return i;
    return std::nullopt;
}

// The caller's buffers for one continuation call, with the room found in them. The pointers belong
// to the caller and are not kept after the call.
struct Saidas {
    char* resultado;
    std::size_t capResultado;
    char* comando;
    char* tipo;
    char* minimo;
    char* maximo;
    char* dados;
    std::size_t capDados;  // characters the data buffer holds, its NUL not counted
};

std::string descricaoFim(const Rodando& r) {
    return "funcao=" + std::to_string(r.funcao) + " cupom=" + r.cupom + " data=" + r.data + " hora=" + r.hora;
}

// Ends the running function with `codigo` (a pending transaction when it went well) and
// returns the code.
int32_t termina(Registro& reg, const Saidas& o, int32_t codigo) {
    Estado& s = S();
    // Taken as a copy because the next line destroys the running function; references the callers
    // hold into it are dead from there on, so they return at once with the code.
    Rodando r = *s.rodando;
    s.rodando.reset();
    escreve(o.resultado, std::to_string(codigo), o.capResultado);
    reg.saida("fim");
    anota("# FIM " + std::to_string(codigo) + " " + descricaoFim(r));
    // Three cases leave nothing to confirm: a failure code, a start that answered 0, and a
    // function that, by the scenario or by default, does not wait for its finish.
    if (codigo != 0 || r.terminaComZero || !r.f.pendente.value_or(pendentePorPadrao(r))) return codigo;
    // A field that was never handed over reads as an empty text here.
    Pendente p{r.funcao, r.cupom, r.data, r.hora, r.valor, r.campos[133], r.campos[134]};
    // Coupon, date and time are the whole key of a finish, so two pending transactions sharing
    // them cannot be told apart. Both are kept, and one finish settles both.
    for (const auto& q : s.srv.pendentes)
        if (q.cupom == p.cupom && q.data == p.data && q.hora == p.hora)
            anota("# COLISAO com a pendente funcao=" + std::to_string(q.funcao) + " do mesmo cupom, data e hora");
    for (std::string* t : {&p.cupom, &p.data, &p.hora, &p.valor, &p.nsuSitef, &p.nsuHost}) *t = campoEstado(*t);
    s.srv.pendentes.push_back(p);
    // Saved before the caller learns the result, so a process that stops right after the approval
    // leaves a transaction the next one can confirm or undo.
    gravaEstado();
    anota("# PENDENTE " + descricaoFim(r) + " nsu=" + p.nsuSitef);
    return codigo;
}

// Sends the step at `i` (or ends the function when there is none); the outcome written.
int32_t emite(Registro& reg, const Saidas& o, std::size_t i) {
    Rodando& r = *S().rodando;
    // Running past the last step is the normal way to end; a step marked as an end carries its own
    // code instead.
    if (i >= r.f.passos.size()) return termina(reg, o, r.f.fim);
    const Passo& p = r.f.passos[i];
    if (p.fim) return termina(reg, o, p.codigoFim);
    // Before the first step `emitido` is empty and equals no index, so the counters are set up in
    // the other branch.
    if (r.emitido == i) {
        ++r.emissoes;
    } else {
        r.emitido = i;
        r.emissoes = 1;
        r.reenvios = 0;
    }
    // Send number 3001 of an endless step ends the function with SEM_COMUNICACAO, so a caller that
    // never stops it does not loop for good.
    if (p.sempre && r.emissoes > LIMITE_SEMPRE) {
        anota("# LIMITE de " + std::to_string(LIMITE_SEMPRE) + " envios do passo da linha " + std::to_string(p.linha));
        return termina(reg, o, SEM_COMUNICACAO);
    }
    // Worked on as a copy, so a repeated step starts from its full text each time.
    std::string t = p.texto;
    // a receipt never looks like a real one
    if (p.comando == 0 && (p.campo == 121 || p.campo == 122) && t.find("SIMULADOR") == std::string::npos)
        t = std::string(MARCA) + "\\" + t;
    if (t.size() > MAX_TEXTO) {
        anota("# TEXTO cortado em " + std::to_string(MAX_TEXTO) + " caracteres (linha " + std::to_string(p.linha) + ")");
        t.resize(MAX_TEXTO);
    }
    // The braces need two places: with room for 100 characters the text is cut to 98. The shortage
    // is journalled as the caller's mistake and the step still goes out.
    if (t.size() + 2 > o.capDados) {
        violacao("buffer de dados de " + std::to_string(o.capDados) + " caracteres menor que a resposta de " +
                 std::to_string(t.size() + 2));
        t.resize(o.capDados >= 2 ? o.capDados - 2 : 0);
    }
    int32_t codigo = CONTINUA;
    if (p.resultado) {
        // a result the caller must not read as "carry on" (or nothing at all)
        if (!p.resultado->empty()) escreve(o.resultado, *p.resultado, o.capResultado);
        codigo = static_cast<int32_t>(inteiro(*p.resultado).value_or(0));
    } else {
        escreve(o.resultado, std::to_string(CONTINUA), o.capResultado);
    }
    // Eleven characters and the NUL fill a buffer of 12; the limits below use 5 and the NUL for
    // theirs of 6.
    escreve(o.comando, std::to_string(p.comando), 11);
    escreve(o.tipo, std::to_string(p.campo), 11);
    escreve(o.minimo, std::to_string(p.min), 5);
    escreve(o.maximo, std::to_string(p.max), 5);
    if (o.capDados >= 2) escreve(o.dados, "{" + t + "}", o.capDados);
    // Keeps what was actually sent, after any cut.
    if (p.comando == 0 && p.campo != 0) r.campos[p.campo] = t;
    reg.saida(std::to_string(p.comando) + " " + std::to_string(p.campo) + " " + std::to_string(p.min) + " " +
              std::to_string(p.max) + " " + aspas(t, 80));
    return codigo;
}

// The step after `i` once it is done with the reply `v`.
std::size_t seguinte(const Rodando& r, std::size_t i, const std::string& v) {
    // A branch for this very reply comes first, then the step's own `vai`, then the following
    // step. Labels must name a step of this function, because the index found is used directly.
    // The result may lie one past the end, which emite takes as the end.
    const Passo& p = r.f.passos[i];
    for (const auto& [resposta, rotulo] : p.desvios)
        if (resposta == v) return *indiceDoRotulo(r.f, rotulo);
    if (!p.vai.empty()) return *indiceDoRotulo(r.f, p.vai);
    return i + 1;
}

// One continuation of the running function: the reply to the step sent last is checked, then
// the next step is sent (or the function ends); the outcome written.
int32_t continua_(Registro& reg, const Saidas& o, const std::string& resposta, bool interrompe) {
    Rodando& r = *S().rodando;
    // Tested before the stop flag, so a function whose start answered 0 ends with 0 even when the
    // caller asks to stop.
    if (r.terminaComZero) return termina(reg, o, 0);
    const Passo* ultimo = r.emitido ? &r.f.passos[*r.emitido] : nullptr;
    const int campo = ultimo ? ultimo->campo : 0;
    // A stop ends the function with the scenario's interruption code, and the reply that came with
    // it is not examined.
    if (interrompe) {
        anota("# INTERRUPCAO após o comando " + (ultimo ? std::to_string(ultimo->comando) : std::string("nenhum")));
        return termina(reg, o, r.f.interrupcao);
    }
    // The opening call has no step to answer, so it just sends the first one.
    if (!ultimo) return emite(reg, o, 0);
    const std::size_t i = *r.emitido;
    if (!pedeResposta(ultimo->comando)) {
        // A reply nobody asked for is journalled, but it does not hold the function up.
        if (!resposta.empty())
            violacao("resposta " + aspas(mascarado(resposta, campo)) + " ao comando " + std::to_string(ultimo->comando) +
                     ", que não pede resposta");
        // With `vezes` 2, the first call after the step finds one send and repeats it, and the
        // next finds two and moves on. A `sempre` step repeats until a stop or the limit in emite.
        return emite(reg, o, ultimo->sempre || r.emissoes < ultimo->vezes ? i : seguinte(r, i, resposta));
    }
    const std::string porque = resposta.empty() ? "" : recusaResposta(*ultimo, resposta);
    if (!porque.empty()) violacao(porque);
    // An empty reply and a refused one both repeat the question, but just the refused one is a
    // violation.
    if (resposta.empty() || !porque.empty()) {
        if (++r.reenvios > LIMITE_REENVIOS) {
            anota("# RESPOSTAS recusadas " + std::to_string(LIMITE_REENVIOS) + " vezes");
            return termina(reg, o, DADOS_INVALIDOS);
        }
        // emite adds one for a step sent again, so taking one off first leaves the count
        // unchanged.
        --r.emissoes;  // the same question again, not one more send
        return emite(reg, o, i);
    }
    // A valid reply other than the expected one is journalled, and the function follows the reply
    // really given.
    if (ultimo->espera && *ultimo->espera != resposta)
        violacao("passo da linha " + std::to_string(ultimo->linha) + ": esperado " + aspas(*ultimo->espera) +
                 ", recebido " + aspas(mascarado(resposta, campo)));
    return emite(reg, o, seguinte(r, i, resposta));
}

}  // namespace

// ---- exported procedures -------------------------------------------------------------------

extern "C" {

// Its address also serves carrega, which uses it to find the folder of this library.
const char* SitefSimIdentifica(void) { return "SIMULADOR CLISITEF 1.0 - sem valor"; }

int32_t SitefSimCarregaCenario(const char* caminho) { return carrega(caminho); }

// Does not load a scenario, so reading the journal before any other call has no effect on the
// state.
int32_t SitefSimDiario(char* buf, int32_t tam) {
    return simulador::copiaParaBuffer(simulador::emTexto(S().diario), buf, tam);
}

// Empties the journal in memory; lines already appended to a file stay there.
void SitefSimLimpaDiario(void) { S().diario.clear(); }

int32_t SitefSimEstado(char* buf, int32_t tam) {
    // The state has to be loaded first, or the text would describe an empty server instead of the
    // saved one.
    garante();
    return simulador::copiaParaBuffer(estadoEmTexto(), buf, tam);
}

int32_t ConfiguraIntSiTefInterativoEx(char* IPSiTef, char* IdLoja, char* IdTerminal, char* Reservado,
                                      char* ParametrosAdicionais) {
    garante();
    Estado& s = S();
    const std::string endereco = texto(IPSiTef), loja = texto(IdLoja), terminal = texto(IdTerminal),
                      reservado = texto(Reservado), params = texto(ParametrosAdicionais);
    // The software house's CNPJ (item 2) is never journalled.
    static const std::regex formaParams("\\[ParmsClient=1=([0-9]{0,14});2=([0-9]*)\\]");
    std::smatch m;
    const bool paramsBons = std::regex_match(params, m, formaParams) && m[2].length() == 14;
    // "[ParmsClient=1=123;2=12345]" is journalled with five stars after "2=" and refused later for
    // its length. A text of another shape is cut after ";2=", so that the CNPJ does not slip
    // through.
    std::string paramsDiario = params;
    if (std::regex_match(params, m, formaParams))
        paramsDiario = "[ParmsClient=1=" + m[1].str() + ";2=" + std::string(static_cast<std::size_t>(m[2].length()), '*') + "]";
    else if (auto p = params.find(";2="); p != std::string::npos)
        paramsDiario = params.substr(0, p) + ";2=...";
    Registro r("ConfiguraIntSiTefInterativoEx");
    r.t(IPSiTef).t(IdLoja).t(IdTerminal).t(Reservado).t(ParametrosAdicionais ? paramsDiario.c_str() : nullptr);
    // The running function is dropped without going through termina, so it gets no end line and
    // leaves no pending transaction.
    if (s.rodando) {
        violacao("ConfiguraIntSiTefInterativoEx com uma função em andamento");
        s.rodando.reset();
    }
    // Cleared before any check: a failed configuration leaves the library unconfigured even if an
    // earlier one had succeeded.
    s.configurado = false;
    if (!s.cen.configura.empty()) {
        int32_t c = s.cen.configura.front();
        s.cen.configura.pop_front();
        // A scripted failure is returned without any check. A scripted 0 is used up and the normal
        // checks below decide.
        if (c != 0) return r.fim(c);
    }
    if (reservado != "0") violacao("ConfiguraIntSiTefInterativoEx: reservado " + aspas(reservado));
    bool noIni = false;
    const std::string doIni = apara(valorIni("SiTef", "EnderecoIP", &noIni));
    // The scenario's address has priority; otherwise the one in clisitef.ini counts, if the key is
    // there. A difference is journalled and does not refuse the configuration, nor do the shop and
    // terminal comparisons below.
    if (s.cen.endereco ? endereco != *s.cen.endereco : (noIni && endereco != doIni))
        violacao("ConfiguraIntSiTefInterativoEx: endereço " + aspas(endereco) + ", esperado " +
                 aspas(s.cen.endereco.value_or(doIni)));
    if (s.cen.loja && loja != *s.cen.loja) violacao("loja " + aspas(loja) + ", esperada " + aspas(*s.cen.loja));
    if (s.cen.terminal && terminal != *s.cen.terminal)
        violacao("terminal " + aspas(terminal) + ", esperado " + aspas(*s.cen.terminal));
    if (apara(endereco).empty()) return r.fim(CFG_ENDERECO);
    // The shop needs exactly 8 digits, while the terminal needs 8 characters of any kind.
    if (loja.size() != 8 || !soDigitos(loja)) return r.fim(CFG_LOJA);
    if (terminal.size() != 8) return r.fim(CFG_TERMINAL);
    if (!paramsBons) {
        violacao("ConfiguraIntSiTefInterativoEx: parâmetros adicionais fora da forma [ParmsClient=1=<CNPJ>;2=<14 dígitos>]");
        return r.fim(CFG_DADOS);
    }
    s.configurado = true;
    return r.fim(0);
}

int32_t IniciaFuncaoSiTefInterativo(int32_t Funcao, char* Valor, char* CupomFiscal, char* DataFiscal,
                                    char* HoraFiscal, char* Operador, char* ParamAdic) {
    garante();
    Registro r("IniciaFuncaoSiTefInterativo");
    r.n(Funcao).t(Valor).t(CupomFiscal).t(DataFiscal).t(HoraFiscal).t(Operador).t(ParamAdic);
    if (int32_t c = podeIniciar("IniciaFuncaoSiTefInterativo")) return r.fim(c);
    // Code 310 is left out because it has its own starter; the violation text points there.
    static const int funcoes[] = {2, 3, 112, 200, 210, 211, 300, 601};
    bool conhecida = false;
    for (int f : funcoes) conhecida = conhecida || f == Funcao;
    if (!conhecida) {
        violacao("IniciaFuncaoSiTefInterativo: função " + std::to_string(Funcao) +
                 (Funcao == 310 ? " (pelo correspondente bancário)" : ""));
        return r.fim(FUNCAO_INVALIDA);
    }
    const std::string valor = texto(Valor);
    if (int32_t c = checaCupomDataHora("IniciaFuncaoSiTefInterativo", texto(CupomFiscal), texto(DataFiscal),
                                       texto(HoraFiscal)))
        return r.fim(c);
    const bool venda = Funcao == 2 || Funcao == 3;
    // A sale needs an amount with exactly two decimals, such as "10.00"; the other functions must
    // receive exactly "0".
    if (venda ? !std::regex_match(valor, std::regex("[0-9]+\\.[0-9]{2}")) : valor != "0") {
        violacao("IniciaFuncaoSiTefInterativo: valor " + aspas(valor) + (venda ? " sem duas decimais" : " (esperado \"0\")"));
        return r.fim(PARAMETRO_INVALIDO);
    }
    Rodando novo;
    novo.chamada = Chamada::Inicia;
    novo.funcao = Funcao;
    novo.valor = valor;
    novo.cupom = texto(CupomFiscal);
    novo.data = texto(DataFiscal);
    novo.hora = texto(HoraFiscal);
    return comeca(r, novo);
}

int32_t CorrespondenteBancarioSiTefInterativo(char* CupomFiscal, char* DataFiscal, char* Horario, char* Operador,
                                              char* ParamAdic) {
    garante();
    Registro r("CorrespondenteBancarioSiTefInterativo");
    r.t(CupomFiscal).t(DataFiscal).t(Horario).t(Operador).t(ParamAdic);
    if (int32_t c = podeIniciar("CorrespondenteBancarioSiTefInterativo")) return r.fim(c);
    if (int32_t c = checaCupomDataHora("CorrespondenteBancarioSiTefInterativo", texto(CupomFiscal),
                                       texto(DataFiscal), texto(Horario)))
        return r.fim(c);
    Rodando novo;
    novo.chamada = Chamada::Correspondente;
    // Set here because this procedure receives no function code. Scenario entries for 310 can
    // match on it, and it goes into the pending transaction and the journal. The amount stays
    // empty.
    novo.funcao = 310;
    novo.cupom = texto(CupomFiscal);
    novo.data = texto(DataFiscal);
    novo.hora = texto(Horario);
    return comeca(r, novo);
}

int32_t ObtemDadoPinPadEx(char* ChaveAcesso, char* Identificador, char* Entrada) {
    garante();
    Estado& s = S();
    const std::string chave = texto(ChaveAcesso), id = texto(Identificador), entrada = texto(Entrada);
    static const std::regex base64("[A-Za-z0-9+/]+=*");
    static const std::regex cnpj("[0-9]{2}\\.[0-9]{3}\\.[0-9]{3}/[0-9]{4}-[0-9]{2}");
    // Key and identifier are judged by form alone, and the journal receives the verdict and the
    // length, never the text.
    const bool chaveBoa = std::regex_match(chave, base64);
    const bool idBom = std::regex_match(id, cnpj);
    Registro r("ObtemDadoPinPadEx");
    r.b(std::string("chave ") + (chaveBoa ? "ok" : "inválida") + "(" + std::to_string(chave.size()) + ")")
        .b(std::string("identificador ") + (idBom ? "ok" : "inválido") + "(" + std::to_string(id.size()) + ")")
        .t(Entrada);
    if (int32_t c = podeIniciar("ObtemDadoPinPadEx")) return r.fim(c);
    if (!chaveBoa || !idBom) {
        violacao("ObtemDadoPinPadEx: chave de acesso ou identificador fora da forma");
        return r.fim(PARAMETRO_INVALIDO);
    }
    // "01", the length twice (11 or 14), the prompt in 32 and "Confirme:" in 16.
    static const std::regex descricao("01(11|14)\\1.{32}Confirme: {7}");
    // 2 + 2 + 2 + 32 + 16 makes the 54 characters, the last part being "Confirme:" and 7 blanks.
    // The repeated length must equal the first, so "011114" at the start is refused.
    if (entrada.size() != 54 || !std::regex_match(entrada, descricao)) {
        violacao("ObtemDadoPinPadEx: descrição da entrada " + aspas(entrada));
        return r.fim(PARAMETRO_INVALIDO);
    }
    // Refused before comeca, so neither a scenario entry nor a sequence number is used up.
    if (s.cen.identificador && id != *s.cen.identificador) return r.fim(DADOS_INVALIDOS);
    Rodando novo;
    novo.chamada = Chamada::Captura;
    novo.funcao = 0;
    // The two characters after "01" are the length, 11 or 14, and choose the default document.
    return comeca(r, novo, std::atoi(entrada.substr(2, 2).c_str()));
}

void ContinuaFuncaoSiTefInterativoA(char* Resultado, char* Comando, char* TipoCampo, char* TamMinimo, char* TamMaximo,
                                    char* Buffer, char* TamBuffer, char* Continua) {
    garante();
    Estado& s = S();
    Registro reg("ContinuaFuncaoSiTefInterativoA");
    // Nothing is written to any buffer in this case, and a running function stays at its step.
    if (!Resultado || !Comando || !TipoCampo || !TamMinimo || !TamMaximo || !Buffer || !TamBuffer || !Continua) {
        violacao("ContinuaFuncaoSiTefInterativoA com um ponteiro nulo");
        reg.fim(PARAMETRO_INVALIDO);
        return;
    }
    // Copied before anything is written, because the same buffers carry the input and the output.
    // Their text lengths also tell how much room there is: 6 blanks in the result leave room for 5
    // characters and the NUL.
    const std::string resultado = Resultado, dados = Buffer, tam = TamBuffer, continua = Continua;
    Saidas o{Resultado, resultado.size() < 5 ? resultado.size() : 5, Comando, TipoCampo, TamMinimo, TamMaximo,
             Buffer, dados.size()};
    if (resultado != "      ") violacao("resultado " + aspas(resultado) + " em vez de 6 brancos");
    if (continua != "      " && continua != "-00001") violacao("continuação " + aspas(continua));
    if (tam.size() != 6 || !soDigitos(tam)) {
        violacao("tamanho do buffer " + aspas(tam) + " não tem 6 dígitos");
    } else {
        // A size as large as the text or larger becomes the room of the data buffer. A smaller one
        // contradicts the text already in it, so it is journalled and the text's own length stays
        // in force.
        auto n = static_cast<std::size_t>(std::atol(tam.c_str()));
        if (n < dados.size()) violacao("tamanho do buffer " + tam + " menor que os seus " + std::to_string(dados.size()) + " caracteres");
        else o.capDados = n;
    }
    // The exact form of the continuation owed after a refused start: bare blanks and a size of
    // 020001.
    const bool semChaves = dados.size() == BRANCOS && soBrancos(dados) && tam == "020001";
    // Looked up before continua_ moves on, since the incoming reply belongs to the step sent last:
    // its field decides the masking and its command the "0:" prefix.
    const Passo* ultimo = s.rodando && s.rodando->emitido ? &s.rodando->f.passos[*s.rodando->emitido] : nullptr;
    const int campo = ultimo ? ultimo->campo : 0;  // what the reply answers, for its masking

    // The reply: one pair of braces off, "0:" off after a command 35, blanks trimmed.
    std::string resposta;
    if (!semChaves) {
        if (dados.size() < 2 || dados.front() != '{' || dados.back() != '}') {
            violacao("dados sem chaves");
            resposta = apara(dados);
        } else {
            resposta = dados.substr(1, dados.size() - 2);
            // For command 35 a reply "{0:123}" becomes "123". A blank reply needs no prefix; it
            // counts as empty and leads to the question being repeated.
            if (ultimo && ultimo->comando == 35 && !soBrancos(resposta)) {
                if (resposta.rfind("0:", 0) != 0) violacao("resposta ao comando 35 sem \"0:\"");
                else resposta = resposta.substr(2);
            }
            resposta = apara(resposta);
        }
    }
    reg.b(std::to_string(dados.size()) + " bytes").b("resposta=" + aspas(mascarado(resposta, campo), 80)).t(TamBuffer).t(Continua);

    if (semChaves && !s.rodando) {
        // the one continuation after a refused start (or a stray one when nothing runs)
        s.esperaContinuacao = false;
        escreve(Resultado, std::to_string(SEM_FUNCAO), o.capResultado);
        reg.fim(SEM_FUNCAO);
        return;
    }
    // A call in another form with nothing running is a violation and does not settle the
    // continuation owed after a refused start.
    if (!s.rodando) {
        violacao("ContinuaFuncaoSiTefInterativoA sem função em andamento");
        escreve(Resultado, std::to_string(SEM_FUNCAO), o.capResultado);
        reg.fim(SEM_FUNCAO);
        return;
    }
    Rodando& r = *s.rodando;
    if (semChaves) violacao("continuação sem chaves durante a função");
    // These checks read the caller's buffers, so they must come before continua_ overwrites them.
    // Deviations are journalled and the function goes on.
    if (r.primeira) {
        r.primeira = false;
        if (std::string(Comando) != std::string(12, ' ') || std::string(TipoCampo) != std::string(12, ' ') ||
            std::string(TamMinimo) != std::string(6, ' ') || std::string(TamMaximo) != std::string(6, ' '))
            violacao("primeira continuação sem os buffers em branco (12, 12, 6, 6)");
        if (dados != "{" + std::string(BRANCOS, ' ') + "}" || tam != "020003")
            violacao("primeira continuação sem os 20001 brancos entre chaves e o tamanho 020003");
    }
    // The procedure returns nothing: the caller reads the outcome from the buffers, and the code
    // returned here goes to the journal.
    reg.fim(continua_(reg, o, resposta, continua == "-00001"));
}

void FinalizaTransacaoSiTefInterativo(int16_t Confirma, char* CupomFiscal, char* DataFiscal, char* HoraFiscal) {
    garante();
    Estado& s = S();
    Registro r("FinalizaTransacaoSiTefInterativo");
    r.n(Confirma).t(CupomFiscal).t(DataFiscal).t(HoraFiscal);
    const std::string cupomFiscal = texto(CupomFiscal), data = texto(DataFiscal), hora = texto(HoraFiscal);
    // A value other than 0 and 1 is journalled and then handled as an undo.
    if (Confirma != 0 && Confirma != 1) violacao("FinalizaTransacaoSiTefInterativo: confirma " + std::to_string(Confirma));
    if (s.rodando) violacao("FinalizaTransacaoSiTefInterativo com uma função em andamento");
    // Closes the call's own line first, so the events below follow it in the journal.
    r.fim(0);
    bool achou = false;
    // Each pending transaction with this key is settled, not just the first. The texts are
    // compared exactly, so a time started as "10:30" is not found as "103000".
    for (auto it = s.srv.pendentes.begin(); it != s.srv.pendentes.end();) {
        if (it->cupom != cupomFiscal || it->data != data || it->hora != hora) {
            ++it;
            continue;
        }
        achou = true;
        anota(std::string(Confirma == 1 ? "# CONFIRMADA" : "# DESFEITA") + " funcao=" + std::to_string(it->funcao) +
              " cupom=" + it->cupom + " data=" + it->data + " hora=" + it->hora + " valor=" + it->valor +
              " nsu=" + it->nsuSitef);
        // Copied to the finished list before the erase, which destroys the entry `it` points to.
        s.srv.finalizadas.push_back({Confirma == 1 ? 1 : 0, it->funcao, it->cupom, it->data, it->hora});
        it = s.srv.pendentes.erase(it);
    }
    if (achou) {
        while (s.srv.finalizadas.size() > MAX_FINALIZADAS) s.srv.finalizadas.erase(s.srv.finalizadas.begin());
        gravaEstado();
        return;
    }
    // Reached when nothing was pending under this key. A match among the finished ones means a
    // repeated finish, which is a violation and leaves the state as it was.
    for (const auto& f : s.srv.finalizadas)
        if (f.cupom == cupomFiscal && f.data == data && f.hora == hora) {
            violacao("segunda finalização do cupom " + cupomFiscal + " de " + data + " " + hora + " (já " +
                     (f.acao == 1 ? "confirmado" : "desfeito") + ")");
            return;
        }
    anota("# SEM PENDENTE cupom=" + cupomFiscal + " data=" + data + " hora=" + hora);
}

void EscreveMensagemPermanentePinPadA(char* Resultado, char* Mensagem) {
    garante();
    Estado& s = S();
    Registro r("EscreveMensagemPermanentePinPadA");
    r.t(Resultado).t(Mensagem);
    const std::string m = texto(Mensagem);
    // Needs at least one character already in the buffer, because "0" and its NUL take two bytes.
    if (!Resultado || std::strlen(Resultado) < 1) {
        violacao("EscreveMensagemPermanentePinPadA sem buffer de resultado");
    } else {
        escreve(Resultado, "0", 1);
    }
    if (m.size() < 2 || m.front() != '{' || m.back() != '}') {
        violacao("EscreveMensagemPermanentePinPadA: mensagem sem chaves");
        // Without braces the message is kept whole, so the length note below counts the text as it
        // was received.
        s.display = m;
    } else {
        s.display = m.substr(1, m.size() - 2);
    }
    if (s.display.size() > 32) anota("# MENSAGEM de " + std::to_string(s.display.size()) + " caracteres no PIN pad");
    r.fim(0);
}

int32_t VerificaPresencaPinPad(void) {
    garante();
    Estado& s = S();
    Registro r("VerificaPresencaPinPad");
    // Scripted results are used up one per call; after them the scenario's fixed answer applies,
    // and last the clisitef.ini setting.
    if (!s.cen.presenca.empty()) {
        int32_t c = s.cen.presenca.front();
        s.cen.presenca.pop_front();
        return r.fim(c);
    }
    if (s.cen.conectado) return r.fim(*s.cen.conectado ? 1 : 0);
    // Just the port value NENHUM, in any case, means absent. A missing file or key gives an empty
    // text and so counts as present.
    return r.fim(strcasecmp(apara(valorIni("PinPadCompartilhado", "Porta")).c_str(), "NENHUM") == 0 ? 0 : 1);
}

}  // extern "C"
