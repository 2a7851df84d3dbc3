// Simulated Scope client library (libScopeApi.so).
//
// It exports the procedures of ScopeApiC.h with the real library's C types and behaves as the
// system expects the real one to: ScopeOpen reads the server section of scope.ini, the TEF
// session keeps a control file (*.sc_) while transactions wait for confirmation or undo,
// ScopeStatus answers 0xFE00 while "processing", then the collection states 0xFC00..0xFCFF
// of the running operation, then 0 (approved) or the code that ended it; the PIN pad shows
// texts, captures keys and data and loads QR pictures. It never talks to a network or a
// serial port, gives only masked card numbers, names itself SIMULADOR SCOPE and prints
// "SIMULADOR" on every receipt.
//
// What it answers comes from a scenario file:
//   - the file named by the environment variable SCOPESIM_CENARIO, else
//   - "scope-sim.ini" in the folder of this library, else
//   - built-in defaults: every call succeeds and every operation is approved.
// Scenario format (README.md beside this file has every key with an example): INI lines,
// "#" comment lines, " ;" starts a trailing comment; codes in hex when "0x"-prefixed or
// holding a hex letter, else decimal; lists of codes are answers to successive calls.
//   [geral]    diario, repete
//   [servidor] abrir, aplColeta, configura               (code lists)
//   [sessao]   abrir, fechar (code lists), fecharOcupado, falhaConfirmacao, desfezAnterior
//   [pinpad]   conectado, porta, exclusivo, qrcode, largura, altura, abrir, exibir,
//              iniciarTecla, iniciarDados, iniciarSenha (code lists), teclas, dados
//              ("[N*]ok|value|!code": N polls answer 1 first)
//   [operacao] one per operation, used by the starters in file order:
//              inicio, valor, codigoInicio, codigoCancelamento,
//              passo = ocupado N|sempre
//              passo = estado FCxx [linha1=..] [linha2=..] [espera=..] [recusa=N]
//                      [valida=digitos[:N]] [vazio=nao] [obrigatorio=sim] [limite=N]
//                      [codigoLimite=C]
//              passo = aprova | fim CODE,
//              fields (cartao, nsu, ... idPix), cupomCliente/Loja/Reduzido/Promocional
//              ("\n" = line feed), vias, menu, operadoras, valores ("|"-separated lists).
// Other environment variables:
//   SCOPESIM_INI       path of scope.ini (default: "scope.ini" in the current folder)
//   SCOPESIM_DIARIO    file to which every journal line is appended (also [geral] diario)
//
// Journal: one line per call, "Name(args) -> code" (codes and states from 0xF000 in hex), output
// buffers after "=>", and events as "# APROVADA", "# CONFIRMADA", "# DESFEITA",
// "# CANCELADA", "# FIM", "# VIOLACAO <what the caller did wrong>". With a journal file,
// ScopeSimDiario gives only the latest lines; the file has them all.
//
// Like a real server it keeps its counters (NSU, handle) and the transactions that wait for
// confirmation in a state file beside the control files ("simulador-scope.estado"), so a
// restarted program never sees an earlier process's numbers again, and what an earlier
// process left pending is undone even when its control file was deleted.
//
// Strict where the real library is: it writes only what it answers and leaves the rest of the
// caller's buffers as they were, and it refuses (and journals as a violation) a menu index
// outside the list, a second different answer to a state already answered, an empty
// acknowledgement where the state requires a value, a cancel after the operation ended (no
// effect) and a card operation while the shared PIN pad is not open.
//
// The library is single-threaded, as its callers are; no call blocks or sleeps: every wait
// is counted in polls.

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scope/Cenario.h"
#include "platform/scope/SimuladorScope.h"
#include "platform/simulador/ArquivoCenario.h"
#include "platform/simulador/Diario.h"

using namespace scopesim;

namespace {

constexpr int32_t OK = 0;
constexpr int32_t OCUPADO = 0xFE00;
constexpr int32_t NAO_INICIALIZADA = 0xFE01;
constexpr int32_t JA_INICIALIZADA = 0xFE02;
constexpr int32_t SEM_TRANSACAO = 0xFE05;
constexpr int32_t SEM_SERVIDOR_INI = 0xFE09;
constexpr int32_t HANDLE_INVALIDO = 0xFF0D;
constexpr int32_t DADO_INVALIDO = 0xFF10;
constexpr int32_t SEM_CUPOM = 0xFF11;
constexpr int32_t ABORTADA = 0xFF0B;
constexpr int32_t SESSAO_EM_ANDAMENTO = 0xFF1D;
constexpr int32_t SERVICO_NAO_CONFIGURADO = 0xFF22;
constexpr int32_t ESTADO_NAO_DEFINIDO = 0xFF27;
constexpr int32_t NAO_PERMITIDA = 0xFF28;
constexpr int32_t CONTROLE_ANTERIOR = 0xFF36;
constexpr int32_t LISTA_INDISPONIVEL = 0xFF3B;
constexpr int32_t PINPAD_FECHADO = 0xFF54;
constexpr int32_t PP_AGUARDANDO = 1;
constexpr int32_t PP_OPERACAO_PREVIA = 10;
constexpr int32_t PP_PARAMETRO = 11;
constexpr int32_t PP_JA_ABERTO = 14;
constexpr int32_t PP_NAO_ABERTO = 15;
constexpr int32_t PP_NAO_SUPORTADA = 17;
constexpr int32_t PP_NAO_DISPONIVEL = 18;
constexpr int32_t PP_DESCONECTADO = 31;
constexpr int32_t PP_ABERTO_PELO_SCOPE = 205;
constexpr int32_t PP_NAO_ABERTO_PELA_APLICACAO = 211;
constexpr std::size_t MAX_DIARIO = 200000;
// With a journal file the file holds every line; memory keeps only the latest ones.
constexpr std::size_t MAX_DIARIO_COM_ARQUIVO = 2000;
// Finished transactions kept for their fields and receipts, the latest ones.
constexpr std::size_t MAX_HISTORICO = 64;
const char* const MARCA = "*** SIMULADOR - SEM VALOR ***";

enum class Situacao { Nenhuma, Rodando, Aprovada, Terminada };

// The ScopeGetParam record as the platform's library lays it out: packed on Windows (409
// bytes); on Linux the record is not packed, so a filler byte follows the 17-byte key and
// the later elements sit one byte further (410 bytes). Elements 1 to 8 are the same.
struct LayoutColeta {
    std::size_t e10, e11, e12, e13, e14, e15, tamanho;
};
#if defined(_WIN32)
constexpr LayoutColeta kColeta{279, 281, 301, 302, 303, 304, 409};
#else
constexpr LayoutColeta kColeta{280, 282, 302, 303, 304, 305, 410};
#endif
static_assert(kColeta.e15 + 105 == kColeta.tamanho, "element 15 ends the record");

// A transaction the server holds until it is confirmed or undone.
struct Pendente {
    std::string pdv;
    int32_t handle = 0;
    std::string nsu, valor, inicio;
};

struct Transacao {
    int32_t handle = 0;
    std::string inicio, valor;
    std::map<std::string, std::string> campos;
    std::map<int32_t, std::string> respostas;  // collection state -> answer given
    Operacao op;
};

struct Estado {
    bool carregado = false;
    Cenario cen;
    std::vector<std::string> diario;

    // connection
    bool aberto = false;
    std::string empresa, filial, pdv;
    std::vector<LinhaIni> ini;
    std::string pastaControle;
    std::map<int32_t, int32_t> configura;
    bool aplColeta = false, mtef = false;
    int validaPP = 0;

    // session
    bool sessao = false;
    int fechaOcupado = -1;  // 0xFE00 answers left in the current close; -1: not closing
    bool desfeitaAnterior = false;
    bool desfezAnteriorUsado = false;
    std::vector<Transacao> pendentes;  // approved in this session
    std::vector<Pendente> servidor;    // every pending one, of every process (state file)

    // operation
    Situacao sit = Situacao::Nenhuma;
    int32_t ultimo = NAO_PERMITIDA;
    Transacao atual;
    std::size_t passo = 0;
    bool feito = false;
    int polls = 0, recusadas = 0;
    std::string resposta;
    std::map<int32_t, Transacao> historico;
    bool houveTransacao = false;
    int32_t proximoHandle = 1001;
    int sequencia = 0;
    int itensMenu = -1;  // items of the last menu handed out; -1: none

    // PIN pad
    bool ppAberto = false;
    std::string ppTela;
    bool teclaAtiva = false;
    EntradaPinPad tecla;
    int teclaPolls = 0;
    bool dadoAtivo = false, dadoSenha = false;
    int dadoTam = 0;
    EntradaPinPad dado;
    int dadoPolls = 0;
    std::string midia, midiaArquivo;
};

Estado& S() {
    static Estado s;
    return s;
}

// ---- journal ---------------------------------------------------------------------------

std::string fmtCodigo(int32_t c) {
    char b[32];
    if (c >= 0xF000) std::snprintf(b, sizeof b, "0x%04X", static_cast<unsigned>(c));
    else std::snprintf(b, sizeof b, "%d", c);
    return b;
}

using simulador::aspas;

void anota(const std::string& linha) {
    Estado& s = S();
    const std::string arq = simulador::doAmbiente("SCOPESIM_DIARIO", s.cen.diario);
    simulador::guardaLinha(s.diario, arq.empty() ? MAX_DIARIO : MAX_DIARIO_COM_ARQUIVO, arq, linha);
}

void violacao(const std::string& o) { anota("# VIOLACAO " + o); }

const simulador::Registro::Forma kFormaDiario{anota, fmtCodigo, std::string::npos};

class Registro : public simulador::Registro {
public:
    explicit Registro(const char* nome) : simulador::Registro(nome, kFormaDiario) {}
};

// ---- scenario ---------------------------------------------------------------------------

using simulador::leArquivo;

int32_t carrega(const char* caminho) {
    Estado& s = S();
    s = Estado{};
    s.carregado = true;
    const std::string pasta = simulador::pastaDaBiblioteca(reinterpret_cast<void*>(&ScopeSimIdentifica));
    const std::string arq = simulador::arquivoCenario(caminho, "SCOPESIM_CENARIO", pasta, "scope-sim.ini");
    return simulador::leCenario(arq, s.cen, interpreta, anota);
}

void garante() {
    if (!S().carregado) carrega(nullptr);
}

template <class T>
std::optional<T> tira(std::deque<T>& fila) {
    if (fila.empty()) return std::nullopt;
    T v = fila.front();
    fila.pop_front();
    return v;
}

// ---- scope.ini --------------------------------------------------------------------------

std::string valorIni(const std::string& secao, const std::string& chave) {
    for (const auto& l : S().ini)
        if (strcasecmp(l.secao.c_str(), secao.c_str()) == 0 && strcasecmp(l.chave.c_str(), chave.c_str()) == 0)
            return l.valor;
    return "";
}

bool temSecaoIni(const std::string& secao) {
    for (const auto& l : S().ini)
        if (strcasecmp(l.secao.c_str(), secao.c_str()) == 0) return true;
    return false;
}

std::string caminhoIni() {
    return simulador::doAmbiente("SCOPESIM_INI", "scope.ini");
}

std::string apara(const std::string& v) {
    std::size_t a = v.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return v.substr(a, v.find_last_not_of(' ') - a + 1);
}

std::string secaoServidor() { return apara(S().empresa) + apara(S().filial); }

bool thinClient() {
    std::string v = valorIni(secaoServidor(), "ThinClient");
    return v == "s" || v == "S";
}

// ---- control files ----------------------------------------------------------------------

std::string nomePdv() {
    std::string nome;
    for (char c : S().pdv)
        if (std::isalnum(static_cast<unsigned char>(c))) nome += c;
    return nome;
}

std::string arquivoControle() { return S().pastaControle + "/scope" + nomePdv() + ".sc_"; }

// ---- the server's state across processes ------------------------------------------------

std::string arquivoEstado() { return S().pastaControle + "/simulador-scope.estado"; }

void gravaEstado() {
    const Estado& s = S();
    std::string texto = "SIMULADOR SCOPE - estado do servidor\n";
    texto += "sequencia=" + std::to_string(s.sequencia) + "\n";
    texto += "handle=" + std::to_string(s.proximoHandle) + "\n";
    for (const auto& p : s.servidor)
        texto += "P;" + p.pdv + ";" + std::to_string(p.handle) + ";" + p.nsu + ";" + p.valor + ";" + p.inicio + "\n";
    const std::string arq = arquivoEstado(), tmp = arq + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << texto;
    }
    std::rename(tmp.c_str(), arq.c_str());
}

std::vector<std::string> campos(const std::string& linha) {
    std::vector<std::string> out;
    std::size_t i = 0;
    for (std::size_t j; (j = linha.find(';', i)) != std::string::npos; i = j + 1) out.push_back(linha.substr(i, j - i));
    out.push_back(linha.substr(i));
    return out;
}

// Counters never go back: a second connection of the same process keeps the larger ones.
void leEstado() {
    Estado& s = S();
    std::ifstream f(arquivoEstado(), std::ios::binary);
    s.servidor.clear();
    for (std::string l; std::getline(f, l);) {
        if (l.rfind("sequencia=", 0) == 0) s.sequencia = std::max(s.sequencia, std::atoi(l.c_str() + 10));
        else if (l.rfind("handle=", 0) == 0) s.proximoHandle = std::max(s.proximoHandle, std::atoi(l.c_str() + 7));
        else if (l.rfind("P;", 0) == 0) {
            auto c = campos(l.substr(2));
            if (c.size() == 5) s.servidor.push_back({c[0], std::atoi(c[1].c_str()), c[2], c[3], c[4]});
        }
    }
}

bool existeControle() {
    DIR* d = opendir(S().pastaControle.c_str());
    if (!d) return false;
    bool achou = false;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".sc_") == 0) achou = true;
    }
    closedir(d);
    return achou;
}

// Replaced whole (a temporary file renamed over it), as the library's own record of what
// waits for confirmation: a caller killed at any moment leaves the old list or the new one.
void gravaControle() {
    const std::string arquivo = arquivoControle(), temporario = arquivo + ".novo";
    {
        std::ofstream f(temporario, std::ios::binary | std::ios::trunc);
        f << "SIMULADOR SCOPE - controle da sessao TEF\n";
        for (const auto& t : S().pendentes)
            f << "T;" << t.handle << ';' << t.campos.at("nsu") << ';' << t.valor << ';' << t.inicio << '\n';
    }
    std::rename(temporario.c_str(), arquivo.c_str());
}

// Transactions a previous process left waiting for confirmation.
std::vector<std::string> pendentesAnteriores() {
    std::vector<std::string> out;
    std::string texto;
    if (!leArquivo(arquivoControle(), texto)) return out;
    std::istringstream in(texto);
    std::string l;
    while (std::getline(in, l))
        if (l.rfind("T;", 0) == 0) out.push_back(l.substr(2));
    return out;
}

// What an earlier process of this PDV left waiting: the server undoes it, whether or not
// its control file is still there. The journal tells what the library did once it is done:
// a caller killed in between finds the state and the journal agreeing (so also for
// approvals and closes below).
void desfazAnteriores() {
    Estado& s = S();
    std::vector<std::string> linhas;
    std::vector<std::string> handles;
    for (const auto& t : pendentesAnteriores()) {
        linhas.push_back(t);
        handles.push_back(campos(t)[0]);
    }
    std::vector<Pendente> resto;
    for (const auto& p : s.servidor) {
        if (p.pdv != nomePdv()) {
            resto.push_back(p);
            continue;
        }
        const std::string h = std::to_string(p.handle);
        if (std::find(handles.begin(), handles.end(), h) == handles.end())
            linhas.push_back(h + ";" + p.nsu + ";" + p.valor + ";" + p.inicio);
    }
    if (resto.size() != s.servidor.size()) {
        s.servidor = resto;
        gravaEstado();
    }
    std::remove(arquivoControle().c_str());
    for (const auto& t : linhas) anota("# DESFEITA anterior " + t);
    if (!linhas.empty()) s.desfeitaAnterior = true;
}

// ---- operations -------------------------------------------------------------------------

std::string descricao(const std::string& inicio) {
    static const std::map<std::string, std::string> d = {
        {"ScopeCompraCartaoDebito", "COMPRA DEBITO"},   {"ScopeCompraCartaoCredito", "COMPRA CREDITO"},
        {"ScopeCarteiraVirtualEx", "CARTEIRA DIGITAL"}, {"ScopeCompraCartaoVirtual", "CARTEIRA DIGITAL"},
        {"ScopePagamento", "PAGAMENTO DE CONTA"},       {"ScopeCancelamento", "CANCELAMENTO"},
        {"ScopeConsultaSaldoDebito", "CONSULTA SALDO"}, {"ScopeConsultaSaldoCredito", "CONSULTA SALDO"},
        {"ScopeRecargaCelular", "RECARGA CELULAR"},     {"ScopeSimulacaoCrediario", "SIMULACAO CREDIARIO"},
        {"ScopeReimpressaoOffLine", "REIMPRESSAO"}};
    auto it = d.find(inicio);
    return it == d.end() ? inicio : it->second;
}

bool carteira(const std::string& inicio) {
    return inicio == "ScopeCarteiraVirtualEx" || inicio == "ScopeCompraCartaoVirtual";
}

// Operations that read a card on the PIN pad.
bool comCartao(const std::string& inicio) {
    static const char* const nomes[] = {"ScopeCompraCartaoDebito",  "ScopeCompraCartaoCredito",
                                        "ScopePagamento",           "ScopeCancelamento",
                                        "ScopeConsultaSaldoDebito", "ScopeConsultaSaldoCredito",
                                        "ScopeRecargaCelular",      "ScopeSimulacaoCrediario"};
    for (const char* n : nomes)
        if (inicio == n) return true;
    return false;
}

Passo passoDe(TipoPasso t, int32_t codigo = 0, int vezes = 0) {
    Passo p;
    p.tipo = t;
    p.codigo = codigo;
    p.vezes = vezes;
    return p;
}

Operacao operacaoPadrao(const std::string& inicio) {
    Operacao op;
    op.inicio = inicio;
    op.passos.push_back(passoDe(TipoPasso::Ocupado, 0, 2));
    if (carteira(inicio)) {
        op.passos.push_back(passoDe(TipoPasso::Estado, 0xFC34));
        op.passos.push_back(passoDe(TipoPasso::Estado, 0xFC87));
        op.passos.push_back(passoDe(TipoPasso::Estado, 0xFCF3));
    }
    Passo cupom = passoDe(TipoPasso::Estado, 0xFC46);
    cupom.linha2 = "TRANSACAO APROVADA";
    op.passos.push_back(cupom);
    op.passos.push_back(passoDe(TipoPasso::Aprova));
    return op;
}

Operacao proximaOperacao(const std::string& inicio) {
    auto& ops = S().cen.operacoes;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (!ops[i].inicio.empty() && ops[i].inicio != inicio) continue;
        Operacao op = ops[i];
        ops.erase(ops.begin() + static_cast<long>(i));
        if (S().cen.repete) ops.push_back(op);
        return op;
    }
    return operacaoPadrao(inicio);
}

std::string zeros(long long n, int largura) {
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", largura, n);
    return b;
}

void camposPadrao(Transacao& t) {
    Estado& s = S();
    int n = ++s.sequencia;
    std::time_t agora = std::time(nullptr);
    std::tm tm{};
    localtime_r(&agora, &tm);
    char data[8], hora[8];
    std::strftime(data, sizeof data, "%m%d", &tm);
    std::strftime(hora, sizeof hora, "%H%M%S", &tm);
    auto& c = t.campos;
    c["cartao"] = "999999******" + zeros(n % 10000, 4);
    c["nsuPdv"] = zeros(n, 6);
    c["hora"] = hora;
    c["data"] = data;
    c["validade"] = "12/30";
    c["autorizacao"] = "S" + zeros(n, 5);
    c["parcelas"] = "";
    c["nsu"] = zeros(100000 + n, 6);
    c["codigoBandeira"] = "999";
    c["codigoServico"] = "001";
    c["controle"] = zeros(t.handle, 10);
    c["codigoRede"] = "999";
    c["bandeira"] = "BANDEIRA SIMULADA";
    c["rede"] = "SIMULADOR";
    c["sat"] = "";
    c["cnpj"] = "";
    c["portador"] = "CLIENTE SIMULADO";
    c["qrcode"] = carteira(t.inicio) ? "SIMULADOR-PIX-" + c["nsu"] : "";
    c["idPix"] = carteira(t.inicio) ? "SIMPIX" + c["nsu"] : "";
    for (const auto& [k, v] : t.op.campos) c[k] = v;
}

std::string valorDe(const Transacao& t) {
    if (!t.valor.empty()) return t.valor;
    for (int32_t estado : {0xFC34, 0xFC2E}) {
        auto it = t.respostas.find(estado);
        if (it != t.respostas.end()) return it->second;
    }
    return "";
}

std::string reais(const std::string& centavos) {
    std::string d;
    for (char c : centavos)
        if (std::isdigit(static_cast<unsigned char>(c))) d += c;
    while (d.size() < 3) d = "0" + d;
    std::string inteiro = d.substr(0, d.size() - 2);
    while (inteiro.size() > 1 && inteiro[0] == '0') inteiro.erase(0, 1);
    return "R$ " + inteiro + "," + d.substr(d.size() - 2);
}

std::string marcado(const std::string& cupom) {
    if (cupom.find("SIMULADOR") != std::string::npos) return cupom;
    return std::string(MARCA) + "\n" + cupom;
}

std::string cupomVia(const Transacao& t, const char* via) {
    const auto& c = t.campos;
    std::string valor = valorDe(t);
    std::string r = std::string(MARCA) + "\nSIMULADOR SCOPE\n" + descricao(t.inicio) + "\n" + via + "\n";
    r += "CARTAO: " + c.at("cartao") + "\n";
    if (!valor.empty()) r += "VALOR: " + reais(valor) + "\n";
    if (!c.at("parcelas").empty()) r += "NUMERO PARCELAS : " + c.at("parcelas") + "\n";
    r += "DATA: " + c.at("data").substr(2) + "/" + c.at("data").substr(0, 2) + " " + c.at("hora") + "\n";
    r += "NSU: " + c.at("nsu") + "  AUT: " + c.at("autorizacao") + "\n";
    r += "CONTROLE: " + c.at("controle") + "\n";
    return r + MARCA + "\n";
}

std::string cupomCliente(const Transacao& t) {
    return t.op.cupomCliente ? marcado(*t.op.cupomCliente) : cupomVia(t, "1a VIA - CLIENTE");
}
std::string cupomLoja(const Transacao& t) {
    return t.op.cupomLoja ? marcado(*t.op.cupomLoja) : cupomVia(t, "2a VIA - ESTABELECIMENTO");
}
std::string cupomReduzido(const Transacao& t) {
    if (t.op.cupomReduzido) return marcado(*t.op.cupomReduzido);
    const auto& c = t.campos;
    std::string valor = valorDe(t);
    return std::string(MARCA) + "\nSIMULADOR " + c.at("cartao") + (valor.empty() ? "" : " " + reais(valor)) +
           "\nNSU: " + c.at("nsu") + " AUT: " + c.at("autorizacao") + "\n";
}

Transacao* transacao(int32_t handle) {
    Estado& s = S();
    if (s.houveTransacao && s.atual.handle == handle) return &s.atual;
    auto it = s.historico.find(handle);
    return it == s.historico.end() ? nullptr : &it->second;
}

void guardaAtual() {
    Estado& s = S();
    if (!s.houveTransacao) return;
    s.historico[s.atual.handle] = s.atual;
    // handles grow, so the first is the oldest
    while (s.historico.size() > MAX_HISTORICO) s.historico.erase(s.historico.begin());
}

int32_t termina(int32_t codigo, const char* evento = "FIM") {
    Estado& s = S();
    s.sit = Situacao::Terminada;
    s.ultimo = codigo;
    anota(std::string("# ") + evento + " " + fmtCodigo(codigo));
    guardaAtual();
    return codigo;
}

int32_t aprova() {
    Estado& s = S();
    s.sit = Situacao::Aprovada;
    s.ultimo = OK;
    if (s.sessao) {
        s.pendentes.push_back(s.atual);
        gravaControle();
        s.servidor.push_back({nomePdv(), s.atual.handle, s.atual.campos["nsu"], valorDe(s.atual), s.atual.inicio});
        gravaEstado();
    }
    anota("# APROVADA handle=" + std::to_string(s.atual.handle) + " nsu=" + s.atual.campos["nsu"] +
          " valor=" + valorDe(s.atual) + " inicio=" + s.atual.inicio);
    guardaAtual();
    return OK;
}

void proximoPasso() {
    Estado& s = S();
    const Passo& p = s.atual.op.passos[s.passo];
    if (p.tipo == TipoPasso::Estado && p.espera && *p.espera != s.resposta)
        violacao("estado " + fmtCodigo(p.codigo) + " (linha " + std::to_string(p.linha) + "): esperado " +
                 aspas(*p.espera) + ", recebido " + aspas(s.resposta));
    ++s.passo;
    s.feito = false;
    s.polls = 0;
    s.recusadas = 0;
    s.resposta.clear();
}

// The status poll: advances only past a step that is done.
int32_t status() {
    Estado& s = S();
    if (s.sit == Situacao::Aprovada) return OK;
    if (s.sit != Situacao::Rodando) return s.ultimo;
    for (;;) {
        if (s.passo >= s.atual.op.passos.size()) return aprova();
        const Passo& p = s.atual.op.passos[s.passo];
        switch (p.tipo) {
            case TipoPasso::Ocupado:
                if (p.sempre) return OCUPADO;
                if (s.polls < p.vezes) {
                    ++s.polls;
                    return OCUPADO;
                }
                proximoPasso();
                continue;
            case TipoPasso::Estado:
                if (s.feito) {
                    proximoPasso();
                    continue;
                }
                ++s.polls;
                if (p.limite > 0 && s.polls > p.limite) return termina(p.codigoLimite);
                return p.codigo;
            case TipoPasso::Aprova:
                return aprova();
            case TipoPasso::Fim:
                return termina(p.codigo);
        }
    }
}

const Passo* estadoAtual() {
    Estado& s = S();
    if (s.sit != Situacao::Rodando || s.passo >= s.atual.op.passos.size()) return nullptr;
    const Passo& p = s.atual.op.passos[s.passo];
    return p.tipo == TipoPasso::Estado ? &p : nullptr;
}

int32_t inicia(Registro& r, const char* nome, const std::string& valor, bool exigeSessao = true) {
    garante();
    Estado& s = S();
    if (!s.aberto) return r.fim(NAO_INICIALIZADA);
    if (exigeSessao && !s.sessao) {
        violacao(std::string(nome) + " sem sessão TEF aberta");
        return r.fim(NAO_PERMITIDA);
    }
    if (s.sit == Situacao::Rodando) {
        violacao(std::string(nome) + " com outra operação em andamento");
        return r.fim(NAO_PERMITIDA);
    }
    if (s.sessao && !s.mtef && !s.pendentes.empty()) return r.fim(SESSAO_EM_ANDAMENTO);
    // Sharing the PIN pad, the library reads the card through the program's open PIN pad.
    if (comCartao(nome) && s.validaPP == 2 && !s.cen.ppExclusivo && !s.ppAberto) {
        violacao(std::string(nome) + " com o PIN pad compartilhado fechado");
        return r.fim(PINPAD_FECHADO);
    }
    Operacao op = proximaOperacao(nome);
    if (op.valor && *op.valor != valor)
        violacao(std::string(nome) + ": valor esperado " + aspas(*op.valor) + ", recebido " + aspas(valor));
    if (op.codigoInicio == OK && carteira(nome) && !thinClient()) op.codigoInicio = SERVICO_NAO_CONFIGURADO;
    if (op.codigoInicio != OK) {
        s.sit = Situacao::Nenhuma;
        s.ultimo = op.codigoInicio;
        return r.fim(op.codigoInicio);
    }
    guardaAtual();
    s.atual = Transacao{};
    s.atual.handle = s.proximoHandle++;
    s.atual.inicio = nome;
    s.atual.valor = valor;
    s.atual.op = op;
    camposPadrao(s.atual);
    gravaEstado();
    s.houveTransacao = true;
    s.sit = Situacao::Rodando;
    s.passo = 0;
    s.feito = false;
    s.polls = s.recusadas = 0;
    s.resposta.clear();
    s.itensMenu = -1;
    return r.fim(OK);
}

std::string texto(const char* p) { return p ? p : ""; }

// Copies a value into a caller's buffer with its zero, at most `max` characters.
void escreve(char* buf, const std::string& v, std::size_t max) {
    if (!buf) return;
    std::size_t n = v.size() < max ? v.size() : max;
    std::memcpy(buf, v.data(), n);
    buf[n] = 0;
}

bool soDigitos(const std::string& v) {
    if (v.empty()) return false;
    for (char c : v)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// ---- PIN pad ----------------------------------------------------------------------------

bool ppDisponivel() { return S().ppAberto || S().cen.ppExclusivo; }

std::string dadoPadrao(int tam) {
    if (tam == 11) return "52998224725";
    if (tam == 14) return "11222333000181";
    return std::string(tam > 0 ? static_cast<std::size_t>(tam) : 4, '1');
}

std::string info() {
    const Cenario& c = S().cen;
    std::string i(255, ' ');
    const char* modelo = "SIMULADOR PINPAD";
    std::memcpy(&i[0], modelo, std::strlen(modelo));
    char dim[16];
    std::snprintf(dim, sizeof dim, "%04d%04d", c.ppLargura % 10000, c.ppAltura % 10000);
    std::memcpy(&i[114], dim, 8);
    i[101] = c.ppQrCode ? '1' : '0';
    i[122] = c.ppQrCode ? '1' : '0';
    return i;
}

// Width and height of a PNG file, from its header.
bool tamanhoPng(const std::string& arq, int& l, int& a) {
    std::ifstream f(arq, std::ios::binary);
    unsigned char h[24];
    if (!f.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char assinatura[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(h, assinatura, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    l = (h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
    a = (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23];
    return true;
}

// A zero-terminated field of at most `largura` bytes; false when no zero ends it in time.
bool campoRegistro(const unsigned char* r, std::size_t largura, std::string& v) {
    const void* z = std::memchr(r, 0, largura);
    if (!z) return false;
    v.assign(reinterpret_cast<const char*>(r), static_cast<const unsigned char*>(z) - r);
    return true;
}


// Field name of a mask of the three field procedures (1, 2, 3).
const char* nomeMascara(int proc, int32_t mascara) {
    struct M {
        int proc;
        int32_t mascara;
        const char* nome;
    };
    static const M tabela[] = {
        {1, 0x1, "cartao"},         {1, 0x4, "nsuPdv"},         {1, 0x8, "hora"},
        {1, 0x10, "data"},          {1, 0x20, "validade"},      {1, 0x100, "autorizacao"},
        {1, 0x1000, "parcelas"},    {1, 0x4000, "nsu"},         {1, 0x40000, "codigoBandeira"},
        {1, 0x80000, "codigoServico"}, {1, 0x200000, "controle"}, {1, 0x400000, "codigoRede"},
        {1, 0x800000, "bandeira"},  {1, 0x1000000, "rede"},     {2, 0x200, "sat"},
        {2, 0x2000, "cnpj"},        {3, 0x1, "portador"},       {3, 0x20, "qrcode"},
        {3, 0x4000, "idPix"}};
    for (const auto& m : tabela)
        if (m.proc == proc && m.mascara == mascara) return m.nome;
    return nullptr;
}

int32_t campo(Registro& r, int proc, int32_t handle, int32_t mascara, char* buf) {
    garante();
    Transacao* t = transacao(handle);
    if (!t) return r.fim(HANDLE_INVALIDO);
    const char* nome = nomeMascara(proc, mascara);
    if (!nome || !buf) return r.fim(OK);
    std::string v = t->campos[nome];
    escreve(buf, v, std::strcmp(nome, "portador") == 0 ? 25 : 1023);
    r.saida(aspas(v));
    return r.fim(OK);
}


int32_t iniciaDado(Registro& r, bool senha, int tam) {
    Estado& s = S();
    if (!ppDisponivel()) return r.fim(PP_NAO_ABERTO);
    if (auto c = tira(senha ? s.cen.ppIniciarSenha : s.cen.ppIniciarDados); c && *c != OK) return r.fim(*c);
    s.dado = tira(s.cen.dados).value_or(EntradaPinPad{});
    s.dadoAtivo = true;
    s.dadoSenha = senha;
    s.dadoTam = tam;
    s.dadoPolls = 0;
    return r.fim(OK);
}

int32_t leDado(Registro& r, bool senha, char* buf, std::size_t max) {
    Estado& s = S();
    if (!s.dadoAtivo || s.dadoSenha != senha) return r.fim(PP_OPERACAO_PREVIA);
    if (s.dadoPolls < s.dado.esperas) {
        ++s.dadoPolls;
        return r.fim(PP_AGUARDANDO);
    }
    s.dadoAtivo = false;
    if (s.dado.codigo != OK) return r.fim(s.dado.codigo);
    std::string v = s.dado.valor.value_or(senha ? "1234" : dadoPadrao(s.dadoTam));
    escreve(buf, v, max);
    r.saida(aspas(v.substr(0, max)));
    return r.fim(OK);
}

}  // namespace

// ---- exported procedures ----------------------------------------------------------------

extern "C" {

const char* ScopeSimIdentifica(void) { return "SIMULADOR SCOPE 1.0 - sem valor"; }

int32_t ScopeSimCarregaCenario(const char* caminho) { return carrega(caminho); }

int32_t ScopeSimDiario(char* buf, int32_t tam) {
    return simulador::copiaParaBuffer(simulador::emTexto(S().diario), buf, tam);
}

void ScopeSimLimpaDiario(void) { S().diario.clear(); }

int32_t ScopeOpen(char* Modo, char* Empresa, char* Filial, char* Pdv) {
    garante();
    Registro r("ScopeOpen");
    r.t(Modo).t(Empresa).t(Filial).t(Pdv);
    Estado& s = S();
    if (texto(Modo) != "2") violacao("ScopeOpen: modo " + aspas(texto(Modo)));
    if (s.aberto) return r.fim(JA_INICIALIZADA);
    if (auto c = tira(s.cen.abrir); c && *c != OK) return r.fim(*c);
    s.empresa = texto(Empresa);
    s.filial = texto(Filial);
    s.pdv = texto(Pdv);
    std::string ini, arq = caminhoIni();
    s.ini = leArquivo(arq, ini) ? leIni(ini) : std::vector<LinhaIni>{};
    std::string secao = secaoServidor();
    if (!temSecaoIni(secao) || valorIni(secao, "Name").empty()) {
        anota("# scope.ini " + arq + ": sem servidor na seção [" + secao + "]");
        return r.fim(SEM_SERVIDOR_INI);
    }
    std::string pasta = valorIni("SCOPEAPI", "ArqControlPath");
    while (pasta.size() > 1 && pasta.back() == '/') pasta.pop_back();
    if (pasta.empty() || pasta[0] != '/') {
        auto b = arq.rfind('/');
        pasta = b == std::string::npos ? "." : arq.substr(0, b);
    }
    s.pastaControle = pasta;
    leEstado();
    anota("# scope.ini [" + secao + "] Name=" + valorIni(secao, "Name") + " Port=" + valorIni(secao, "Port") +
          " TimeOutAdm=" + valorIni(secao, "TimeOutAdm") + " ThinClient=" + valorIni(secao, "ThinClient") +
          " controle=" + pasta);
    s.aberto = true;
    s.houveTransacao = false;
    return r.fim(OK);
}

int32_t ScopeClose(void) {
    garante();
    Registro r("ScopeClose");
    Estado& s = S();
    if (s.sit == Situacao::Rodando) termina(ABORTADA);
    s.sessao = false;  // what waits for confirmation stays in the control file
    s.pendentes.clear();
    s.aberto = false;
    return r.fim(OK);
}

int32_t ScopeValidaInterfacePP(uint8_t IntPP) {
    garante();
    Registro r("ScopeValidaInterfacePP");
    r.n(IntPP);
    S().validaPP = IntPP;
    return r.fim(OK);
}

int32_t ScopeSetAplColeta(void) {
    garante();
    Registro r("ScopeSetAplColeta");
    if (auto c = tira(S().cen.aplColeta); c && *c != OK) return r.fim(*c);
    S().aplColeta = true;
    return r.fim(OK);
}

int32_t ScopeConfigura(int32_t Id, int32_t Param) {
    garante();
    Registro r("ScopeConfigura");
    r.n(Id).n(Param);
    if (auto c = tira(S().cen.configura); c && *c != OK) return r.fim(*c);
    S().configura[Id] = Param;
    return r.fim(OK);
}

int32_t ScopeMTEFOnOff(uint8_t Trata) {
    garante();
    Registro r("ScopeMTEFOnOff");
    r.n(Trata);
    S().mtef = Trata != 0;
    return r.fim(OK);
}

int32_t ScopeAbreSessaoTEF(void) {
    garante();
    Registro r("ScopeAbreSessaoTEF");
    Estado& s = S();
    if (!s.aberto) return r.fim(NAO_INICIALIZADA);
    if (auto c = tira(s.cen.sessaoAbrir); c && *c != OK) return r.fim(*c);
    if (s.sessao) {
        violacao("ScopeAbreSessaoTEF com a sessão já aberta");
        return r.fim(OK);
    }
    if (s.cen.falhaConfirmacao && existeControle()) return r.fim(CONTROLE_ANTERIOR);
    desfazAnteriores();
    s.sessao = true;
    s.pendentes.clear();
    gravaControle();
    return r.fim(OK);
}

int32_t ScopeFechaSessaoTEF(uint8_t Acao, uint8_t* DesfezTEFAposQuedaEnergia) {
    garante();
    Registro r("ScopeFechaSessaoTEF");
    r.n(Acao).b(DesfezTEFAposQuedaEnergia ? "&desfez" : "NULL");
    Estado& s = S();
    if (DesfezTEFAposQuedaEnergia) *DesfezTEFAposQuedaEnergia = 0;
    if (Acao > 1) violacao("ScopeFechaSessaoTEF: ação " + std::to_string(Acao));
    if (!s.aberto) return r.fim(NAO_INICIALIZADA);
    if (s.fechaOcupado < 0) {
        if (auto c = tira(s.cen.sessaoFechar); c && *c != OK) return r.fim(*c);
        s.fechaOcupado = s.cen.fecharOcupado;
    }
    if (s.fechaOcupado > 0) {
        --s.fechaOcupado;
        return r.fim(OCUPADO);
    }
    s.fechaOcupado = -1;
    if (s.sit == Situacao::Rodando) termina(ABORTADA);
    if (!s.sessao) {
        desfazAnteriores();
    } else {
        const std::vector<Transacao> fechadas = std::move(s.pendentes);
        for (const auto& t : fechadas)
            s.servidor.erase(std::remove_if(s.servidor.begin(), s.servidor.end(),
                                            [&](const Pendente& p) { return p.handle == t.handle; }),
                             s.servidor.end());
        if (!fechadas.empty()) gravaEstado();
        s.pendentes.clear();
        s.sessao = false;
        std::remove(arquivoControle().c_str());
        for (const auto& t : fechadas)
            anota(std::string(Acao == 1 ? "# CONFIRMADA" : "# DESFEITA") + " handle=" + std::to_string(t.handle) +
                  " nsu=" + t.campos.at("nsu") + " valor=" + valorDe(t) + " inicio=" + t.inicio);
    }
    bool desfez = s.desfeitaAnterior;
    s.desfeitaAnterior = false;
    if (s.cen.desfezAnterior && !s.desfezAnteriorUsado) {
        s.desfezAnteriorUsado = true;
        desfez = true;
    }
    if (DesfezTEFAposQuedaEnergia) *DesfezTEFAposQuedaEnergia = desfez ? 1 : 0;
    if (desfez) r.saida("desfez=1");
    return r.fim(OK);
}

int32_t ScopeStatus(void) {
    garante();
    Registro r("ScopeStatus");
    return r.fim(status());
}

int32_t ScopeGetParam(int32_t TipoParam, void* Param) {
    garante();
    Registro r("ScopeGetParam");
    r.c(TipoParam).b("rec");
    const Passo* p = estadoAtual();
    if (!p || p->codigo != TipoParam || !Param) return r.fim(ESTADO_NAO_DEFINIDO);
    // every element of the record, at the platform's offsets; the bytes between stay as they were
    auto* rec = static_cast<unsigned char*>(Param);
    auto u16 = [&](std::size_t pos, unsigned v) {
        rec[pos] = static_cast<unsigned char>(v & 0xFF);
        rec[pos + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    };
    auto txt = [&](std::size_t pos, const std::string& v, std::size_t campo) {
        escreve(reinterpret_cast<char*>(rec + pos), v, campo - 1);
    };
    const Estado& s = S();
    const unsigned minimo = p->digitos >= 0 ? static_cast<unsigned>(p->digitos) : (p->obrigatorio || !p->vazio) ? 1 : 0;
    const unsigned maximo = p->digitos >= 0 ? static_cast<unsigned>(p->digitos) : 60;
    u16(0, static_cast<unsigned>(p->codigo));
    u16(2, minimo);
    u16(4, maximo);
    txt(6, p->linha1, 64);
    txt(70, p->linha2, 64);
    txt(134, descricao(s.atual.inicio), 64);
    txt(198, "SIMULADOR SCOPE", 64);
    txt(262, "SIMULADOR-WRKKEY", 17);
    u16(kColeta.e10, static_cast<unsigned>(s.passo + 1));
    txt(kColeta.e11, "ESTADO " + fmtCodigo(p->codigo), 20);
    rec[kColeta.e12] = 0x12;
    rec[kColeta.e13] = 0x13;
    rec[kColeta.e14] = 0x14;
    std::string bruto;
    while (bruto.size() < 105) bruto += "SIMULADOR SCOPE ";
    std::memcpy(rec + kColeta.e15, bruto.data(), 105);
    r.saida(aspas(p->linha1) + " " + aspas(p->linha2));
    return r.fim(OK);
}

int32_t ScopeResumeParam(int32_t CodTipoColeta, char* Dados, uint16_t DadosParam, int32_t Acao) {
    garante();
    Registro r("ScopeResumeParam");
    r.c(CodTipoColeta).t(Dados).n(DadosParam).n(Acao);
    Estado& s = S();
    if (DadosParam != 4) violacao("ScopeResumeParam: tipo " + std::to_string(DadosParam));
    if (Acao == 2) {
        // after the end there is nothing to cancel: an approval stands
        if (s.sit == Situacao::Rodando) termina(s.atual.op.codigoCancelamento, "CANCELADA");
        else violacao("ScopeResumeParam: cancelamento depois do fim da operação (" + fmtCodigo(s.ultimo) + "), sem efeito");
        return r.fim(OK);
    }
    if (Acao != 0) {
        violacao("ScopeResumeParam: ação " + std::to_string(Acao));
        return r.fim(0xFA04);
    }
    const Passo* p = estadoAtual();
    if (!p || p->codigo != CodTipoColeta) {
        violacao("ScopeResumeParam para " + fmtCodigo(CodTipoColeta) + " fora do estado atual");
        return r.fim(ESTADO_NAO_DEFINIDO);
    }
    std::string v = texto(Dados);
    if (s.feito) {
        // the same answer again, or the acknowledgement after it, lands on the same state
        if (v.empty() || v == s.resposta) return r.fim(OK);
        violacao("estado " + fmtCodigo(CodTipoColeta) + " já respondido com " + aspas(s.resposta) + ", recebido " +
                 aspas(v));
        return r.fim(DADO_INVALIDO);
    }
    if (v.empty()) {
        if (p->obrigatorio) {
            violacao("estado " + fmtCodigo(CodTipoColeta) + " (linha " + std::to_string(p->linha) +
                     ") confirmado sem o valor que exige");
            return r.fim(DADO_INVALIDO);
        }
        if (!p->vazio) return r.fim(DADO_INVALIDO);
        s.feito = true;
        return r.fim(OK);
    }
    if (s.recusadas < p->recusa) {
        ++s.recusadas;
        return r.fim(DADO_INVALIDO);
    }
    if ((p->soDigitos && !soDigitos(v)) || (p->digitos >= 0 && v.size() != static_cast<std::size_t>(p->digitos)))
        return r.fim(DADO_INVALIDO);
    s.resposta = v;
    s.feito = true;
    s.atual.respostas[CodTipoColeta] = v;
    if (CodTipoColeta == 0xFC0E) s.atual.campos["parcelas"] = v;
    return r.fim(OK);
}

int32_t ScopeForneceCampo(uint8_t Tipo, char* Atributos) {
    garante();
    Registro r("ScopeForneceCampo");
    r.n(Tipo).t(Atributos);
    return r.fim(OK);
}

int32_t ScopeMenuRecuperaItens(uint8_t TipoTabela, char* Buffer, uint16_t TamBuffer) {
    garante();
    Registro r("ScopeMenuRecuperaItens");
    r.n(TipoTabela).b("buf").n(TamBuffer);
    Estado& s = S();
    if (!s.houveTransacao || !Buffer) return r.fim(LISTA_INDISPONIVEL);
    std::vector<std::string> itens;
    if (s.atual.op.menu) itens = *s.atual.op.menu;
    else if (carteira(s.atual.inicio)) itens = {"PIX", "CARTEIRA SIMULADA"};
    // the header and the items, each 41 bytes with its text NUL-padded; nothing after them
    std::size_t n = 0;
    for (const auto& item : itens) {
        std::size_t pos = 3 + 41 * n;
        if (pos + 41 > TamBuffer) break;
        std::memset(Buffer + pos, 0, 41);
        std::memcpy(Buffer + pos, item.data(), item.size() < 40 ? item.size() : 40);
        ++n;
    }
    s.itensMenu = static_cast<int>(n);
    if (TamBuffer >= 3) {
        char cab[8];
        std::snprintf(cab, sizeof cab, "%03zu", n % 1000);
        std::memcpy(Buffer, cab, 3);
    }
    r.saida(std::to_string(n) + " itens");
    return r.fim(OK);
}

int32_t ScopeMenuSelecionaItem(uint8_t Item) {
    garante();
    Registro r("ScopeMenuSelecionaItem");
    r.n(Item);
    Estado& s = S();
    if (s.sit != Situacao::Rodando) violacao("ScopeMenuSelecionaItem sem operação");
    if (s.itensMenu < 0) {
        violacao("ScopeMenuSelecionaItem sem menu recuperado");
        return r.fim(LISTA_INDISPONIVEL);
    }
    if (Item >= s.itensMenu) {
        violacao("ScopeMenuSelecionaItem(" + std::to_string(Item) + ") fora da lista de " +
                 std::to_string(s.itensMenu) + " itens");
        return r.fim(DADO_INVALIDO);
    }
    return r.fim(OK);
}

int32_t ScopeRecuperaOperadorasRecCel(uint8_t TipoTabela, char* Buffer, uint16_t TamBuffer) {
    garante();
    Registro r("ScopeRecuperaOperadorasRecCel");
    r.n(TipoTabela).b("buf").n(TamBuffer);
    Estado& s = S();
    if (!s.houveTransacao || !Buffer || TamBuffer < 2) return r.fim(LISTA_INDISPONIVEL);
    std::vector<std::pair<int, std::string>> ops = {{1, "OPERADORA SIMULADA 1"}, {2, "OPERADORA SIMULADA 2"}};
    if (s.atual.op.operadoras) ops = *s.atual.op.operadoras;
    int16_t n = 0;
    for (const auto& [codigo, nome] : ops) {
        std::size_t pos = 2 + 22 * static_cast<std::size_t>(n);
        if (pos + 22 > TamBuffer) break;
        Buffer[pos] = static_cast<char>(codigo);
        std::memset(Buffer + pos + 1, 0, 21);
        std::memcpy(Buffer + pos + 1, nome.data(), nome.size() < 21 ? nome.size() : 21);
        ++n;
    }
    Buffer[0] = static_cast<char>(n & 0xFF);
    Buffer[1] = static_cast<char>((n >> 8) & 0xFF);
    r.saida(std::to_string(n) + " operadoras");
    return r.fim(OK);
}

int32_t ScopeRecuperaValoresRecCel(uint8_t TipoTabela, char* Buffer, uint16_t TamBuffer) {
    garante();
    Registro r("ScopeRecuperaValoresRecCel");
    r.n(TipoTabela).b("buf").n(TamBuffer);
    Estado& s = S();
    if (!s.houveTransacao || !Buffer || TamBuffer < 26) return r.fim(LISTA_INDISPONIVEL);
    std::vector<ValorRecarga> vals = {{1000, 0, 0}, {2000, 0, 0}};
    if (s.atual.op.valores) vals = *s.atual.op.valores;
    int n = 0;
    for (const auto& v : vals) {
        std::size_t pos = 26 + 36 * static_cast<std::size_t>(n);
        if (pos + 36 > TamBuffer || n == 255) break;
        std::string e = zeros(v.valor, 12) + zeros(v.bonus, 12) + zeros(v.custo, 12);
        std::memcpy(Buffer + pos, e.data(), 36);
        ++n;
    }
    Buffer[25] = static_cast<char>(n);
    r.saida(std::to_string(n) + " valores");
    return r.fim(OK);
}

int32_t ScopeObtemHandle(int32_t Desloc) {
    garante();
    Registro r("ScopeObtemHandle");
    r.n(Desloc);
    Estado& s = S();
    if (Desloc != 9) violacao("ScopeObtemHandle: deslocamento " + std::to_string(Desloc));
    if (!s.aberto) return r.fim(NAO_INICIALIZADA);
    if (!s.houveTransacao) return r.fim(SEM_TRANSACAO);
    return r.fim(s.atual.handle);
}


int32_t ScopeObtemCampoExt(int32_t Handle, int32_t Masc, int32_t Masc2, uint8_t FieldSeparator, char* Buffer) {
    Registro r("ScopeObtemCampoExt");
    r.n(Handle).n(Masc).n(Masc2).n(FieldSeparator).b("buf");
    return campo(r, 1, Handle, Masc, Buffer);
}

int32_t ScopeObtemCampoExt2(int32_t Handle, int32_t Masc, int32_t Masc2, int32_t Masc3, uint8_t FieldSeparator,
                            char* Buffer) {
    Registro r("ScopeObtemCampoExt2");
    r.n(Handle).n(Masc).n(Masc2).n(Masc3).n(FieldSeparator).b("buf");
    return campo(r, 2, Handle, Masc3, Buffer);
}

int32_t ScopeObtemCampoExt3(int32_t Handle, int32_t Masc, int32_t Masc2, int32_t Masc3, int32_t Masc4,
                            uint8_t FieldSeparator, char* Buffer) {
    Registro r("ScopeObtemCampoExt3");
    r.n(Handle).n(Masc).n(Masc2).n(Masc3).n(Masc4).n(FieldSeparator).b("buf");
    return campo(r, 3, Handle, Masc4, Buffer);
}

int32_t ScopeGetCupomEx(uint16_t CabecLen, char* Cabec, uint16_t CupomClienteLen, char* CupomCliente,
                        uint16_t CupomLojaLen, char* CupomLoja, uint16_t CupomReduzLen, char* CupomReduz,
                        uint8_t* NroLinhasReduz) {
    garante();
    Registro r("ScopeGetCupomEx");
    r.n(CabecLen).b("cabec").n(CupomClienteLen).b("cliente").n(CupomLojaLen).b("loja").n(CupomReduzLen).b("reduzido");
    Estado& s = S();
    if (!s.houveTransacao) return r.fim(SEM_CUPOM);
    const Transacao& t = s.atual;
    auto poe = [](char* buf, uint16_t len, const std::string& v) {
        if (buf && len > 0) escreve(buf, v, len - 1u);
    };
    std::string red = cupomReduzido(t);
    poe(Cabec, CabecLen, "");
    poe(CupomCliente, CupomClienteLen, cupomCliente(t));
    poe(CupomLoja, CupomLojaLen, cupomLoja(t));
    poe(CupomReduz, CupomReduzLen, red);
    int linhas = 0;
    for (char c : red) linhas += c == '\n';
    if (NroLinhasReduz) *NroLinhasReduz = static_cast<uint8_t>(linhas > 255 ? 255 : linhas);
    return r.fim(OK);
}

int32_t ScopeGetCupomPromocional(uint16_t CabecLen, char* Cabec, uint16_t CupomLen, char* Cupom, uint8_t* QtdVias) {
    garante();
    Registro r("ScopeGetCupomPromocional");
    r.n(CabecLen).b("cabec").n(CupomLen).b("cupom").b(QtdVias ? "&vias" : "NULL");
    Estado& s = S();
    if (QtdVias) *QtdVias = 0;
    if (!s.houveTransacao || !s.atual.op.cupomPromocional) return r.fim(SEM_CUPOM);
    if (Cabec && CabecLen > 0) Cabec[0] = 0;
    if (Cupom && CupomLen > 0) escreve(Cupom, marcado(*s.atual.op.cupomPromocional), CupomLen - 1u);
    if (QtdVias) *QtdVias = static_cast<uint8_t>(s.atual.op.vias);
    return r.fim(OK);
}

int32_t ScopeCompraCartaoDebito(char* Valor) {
    Registro r("ScopeCompraCartaoDebito");
    r.t(Valor);
    return inicia(r, "ScopeCompraCartaoDebito", texto(Valor));
}

int32_t ScopeCompraCartaoCredito(char* Valor, char* TxServico) {
    Registro r("ScopeCompraCartaoCredito");
    r.t(Valor).t(TxServico);
    return inicia(r, "ScopeCompraCartaoCredito", texto(Valor));
}

int32_t ScopeCarteiraVirtualEx(uint16_t CodBandeira, uint16_t CodRede) {
    Registro r("ScopeCarteiraVirtualEx");
    r.n(CodBandeira).n(CodRede);
    return inicia(r, "ScopeCarteiraVirtualEx", "");
}

int32_t ScopeCompraCartaoVirtual(int32_t Param1, int32_t Param2, char* Param3, int32_t Param4) {
    Registro r("ScopeCompraCartaoVirtual");
    r.n(Param1).n(Param2).t(Param3).n(Param4);
    return inicia(r, "ScopeCompraCartaoVirtual", "");
}

int32_t ScopePagamento(uint16_t Servico, uint16_t CodBandeira) {
    Registro r("ScopePagamento");
    r.n(Servico).n(CodBandeira);
    return inicia(r, "ScopePagamento", "");
}

int32_t ScopeCancelamento(char* Valor, char* TxServico) {
    Registro r("ScopeCancelamento");
    r.t(Valor).t(TxServico);
    return inicia(r, "ScopeCancelamento", texto(Valor));
}

int32_t ScopeConsultaSaldoDebito(char* Valor) {
    Registro r("ScopeConsultaSaldoDebito");
    r.t(Valor);
    return inicia(r, "ScopeConsultaSaldoDebito", texto(Valor));
}

int32_t ScopeConsultaSaldoCredito(void) {
    Registro r("ScopeConsultaSaldoCredito");
    return inicia(r, "ScopeConsultaSaldoCredito", "");
}

int32_t ScopeRecargaCelular(void) {
    Registro r("ScopeRecargaCelular");
    return inicia(r, "ScopeRecargaCelular", "");
}

int32_t ScopeSimulacaoCrediario(uint16_t CodGrupoServico, char* Valor, char* TxServico) {
    Registro r("ScopeSimulacaoCrediario");
    r.n(CodGrupoServico).t(Valor).t(TxServico);
    return inicia(r, "ScopeSimulacaoCrediario", texto(Valor));
}

int32_t ScopeReimpressaoOffLine(void) {
    Registro r("ScopeReimpressaoOffLine");
    return inicia(r, "ScopeReimpressaoOffLine", "", false);
}

int32_t ScopePPOpenSecure(uint16_t TipoCanal, char* Endereco) {
    garante();
    Registro r("ScopePPOpenSecure");
    r.n(TipoCanal).t(Endereco);
    Estado& s = S();
    if (auto c = tira(s.cen.ppAbrir)) {
        if (*c == OK) s.ppAberto = true;
        return r.fim(*c);
    }
    std::string porta = texto(Endereco);
    if (!s.cen.ppConectado) return r.fim(PP_DESCONECTADO);
    if (s.cen.ppExclusivo) return r.fim(PP_ABERTO_PELO_SCOPE);
    if (!soDigitos(porta)) {
        violacao("ScopePPOpenSecure: porta " + aspas(porta));
        return r.fim(PP_PARAMETRO);
    }
    if (!s.cen.ppPorta.empty() && porta != s.cen.ppPorta) return r.fim(PP_DESCONECTADO);
    if (s.ppAberto) return r.fim(PP_JA_ABERTO);
    s.ppAberto = true;
    return r.fim(OK);
}

int32_t ScopePPClose(char* IdleMsg) {
    garante();
    Registro r("ScopePPClose");
    r.t(IdleMsg);
    Estado& s = S();
    if (!s.ppAberto) return r.fim(PP_NAO_ABERTO_PELA_APLICACAO);
    s.ppAberto = false;
    s.teclaAtiva = s.dadoAtivo = false;
    s.ppTela = texto(IdleMsg);
    return r.fim(OK);
}

int32_t ScopePPDisplay(char* Msg) {
    garante();
    Registro r("ScopePPDisplay");
    r.t(Msg);
    Estado& s = S();
    if (auto c = tira(s.cen.ppExibir); c && *c != OK) return r.fim(*c);
    if (!ppDisponivel()) return r.fim(PP_NAO_ABERTO);
    s.ppTela = texto(Msg);
    return r.fim(OK);
}

int32_t ScopePPGetCOMPort(char* ComEndereco) {
    garante();
    Registro r("ScopePPGetCOMPort");
    r.b("buf");
    const std::string& porta = S().cen.ppPorta;
    if (porta.empty() || !S().cen.ppConectado) return r.fim(PP_NAO_DISPONIVEL);
    escreve(ComEndereco, porta, 47);
    r.saida(aspas(porta));
    return r.fim(OK);
}

int32_t ScopePPGetInfoEx(uint16_t IdSaida, uint16_t DadosLen, char* Dados) {
    garante();
    Registro r("ScopePPGetInfoEx");
    r.n(IdSaida).n(DadosLen).b("buf");
    if (!ppDisponivel()) return r.fim(PP_NAO_ABERTO);
    if (!Dados) return r.fim(PP_PARAMETRO);
    std::string i = info();
    std::size_t n = DadosLen < i.size() ? DadosLen : i.size();
    std::memcpy(Dados, i.data(), n);
    return r.fim(OK);
}

int32_t ScopePPStartGetKey(void) {
    garante();
    Registro r("ScopePPStartGetKey");
    Estado& s = S();
    if (!ppDisponivel()) return r.fim(PP_NAO_ABERTO);
    if (auto c = tira(s.cen.ppIniciarTecla); c && *c != OK) return r.fim(*c);
    s.tecla = tira(s.cen.teclas).value_or(EntradaPinPad{});
    s.teclaAtiva = true;
    s.teclaPolls = 0;
    return r.fim(OK);
}

int32_t ScopePPGetKey(void) {
    garante();
    Registro r("ScopePPGetKey");
    Estado& s = S();
    if (!s.teclaAtiva) return r.fim(PP_OPERACAO_PREVIA);
    if (s.teclaPolls < s.tecla.esperas) {
        ++s.teclaPolls;
        return r.fim(PP_AGUARDANDO);
    }
    int32_t c = s.tecla.codigo;
    if (c >= 4 && c <= 8) {
        // A function or clear key does not end the wait: the next entry goes on with it.
        s.tecla = tira(s.cen.teclas).value_or(EntradaPinPad{});
        s.teclaPolls = 0;
    } else {
        s.teclaAtiva = false;
    }
    return r.fim(c);
}


int32_t ScopePPStartGetPIN(char* MsgDisplay) {
    garante();
    Registro r("ScopePPStartGetPIN");
    r.t(MsgDisplay);
    return iniciaDado(r, true, 16);
}

int32_t ScopePPGetPIN(char* PIN) {
    garante();
    Registro r("ScopePPGetPIN");
    r.b("buf");
    return leDado(r, true, PIN, 16);
}

int32_t ScopePPStartGetData(uint16_t Dado, uint16_t TamMin, uint16_t TamMax) {
    garante();
    Registro r("ScopePPStartGetData");
    r.n(Dado).n(TamMin).n(TamMax);
    if (Dado != 7) violacao("ScopePPStartGetData: dado " + std::to_string(Dado));
    return iniciaDado(r, false, TamMax);
}

int32_t ScopePPGetData(uint16_t LenDados, char* Dados) {
    garante();
    Registro r("ScopePPGetData");
    r.n(LenDados).b("buf");
    std::size_t max = static_cast<std::size_t>(S().dadoTam);
    if (LenDados > 0 && LenDados - 1u < max) max = LenDados - 1u;
    return leDado(r, false, Dados, max);
}

int32_t ScopePPAbort(void) {
    garante();
    Registro r("ScopePPAbort");
    S().teclaAtiva = S().dadoAtivo = false;
    return r.fim(OK);
}

int32_t ScopePPMMFileLoad(void* InfoFile) {
    garante();
    Registro r("ScopePPMMFileLoad");
    r.b("rec");
    Estado& s = S();
    if (!InfoFile) return r.fim(PP_PARAMETRO);
    auto* rec = static_cast<const unsigned char*>(InfoFile);
    int32_t versao;
    std::memcpy(&versao, rec, 4);
    std::string nome, arq, pasta;
    bool ok = campoRegistro(rec + 4, 9, nome) && campoRegistro(rec + 14, 257, arq) && campoRegistro(rec + 271, 321, pasta);
    if (!ok || versao != 1 || nome.empty() || arq.empty()) {
        violacao("ScopePPMMFileLoad: registro inválido");
        return r.fim(PP_PARAMETRO);
    }
    std::string caminho = pasta.empty() || pasta.back() == '/' ? pasta + arq : pasta + "/" + arq;
    r.saida(aspas(nome) + " tipo=" + std::to_string(rec[13]) + " " + aspas(caminho));
    if (rec[13] != 49) violacao("ScopePPMMFileLoad: tipo de mídia " + std::to_string(rec[13]));
    if (!ppDisponivel()) return r.fim(PP_NAO_ABERTO);
    if (!s.cen.ppQrCode) return r.fim(PP_NAO_SUPORTADA);
    int l = 0, a = 0;
    if (!tamanhoPng(caminho, l, a)) return r.fim(PP_PARAMETRO);
    r.saida(std::to_string(l) + "x" + std::to_string(a));
    if (l > s.cen.ppLargura || a > s.cen.ppAltura) return r.fim(PP_PARAMETRO);
    s.midia = nome;
    s.midiaArquivo = caminho;
    return r.fim(OK);
}

int32_t ScopePPMMDisplayImage(char* FileNamePP) {
    garante();
    Registro r("ScopePPMMDisplayImage");
    r.t(FileNamePP);
    Estado& s = S();
    if (s.midia.empty() || texto(FileNamePP) != s.midia) return r.fim(PP_PARAMETRO);
    s.ppTela = "[imagem " + s.midia + "]";
    return r.fim(OK);
}

int32_t ScopePPMMFileDelete(char* FileNamePP) {
    garante();
    Registro r("ScopePPMMFileDelete");
    r.t(FileNamePP);
    Estado& s = S();
    if (s.midia.empty() || texto(FileNamePP) != s.midia) return r.fim(PP_PARAMETRO);
    s.midia.clear();
    s.midiaArquivo.clear();
    return r.fim(OK);
}

}  // extern "C"
