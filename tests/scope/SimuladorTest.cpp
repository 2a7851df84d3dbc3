// The simulated library's operation state machine, session and lists, through our bindings.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ApoioScope.h"

namespace kel::teste {
namespace {

using Simulador = ScopeTeste;

// Runs the current operation to its end, acknowledging every state.
RetornoScope conclui() {
    for (int i = 0; i < 50; ++i) {
        RetornoScope s = SCOPESTATUS();
        if (!s) return s;
        if (scope::estadoDeColeta(*s)) SCOPERESUMEPARAM(*s, "", 4, 0);
        else if (*s != scope::EM_ANDAMENTO) return s;
    }
    return std::nullopt;
}

// Starts a debit sale of R$ 10,00 in an open session.
void iniciaDebito() { ASSERT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0); }

TEST_F(Simulador, EstadoSoAvancaQuandoRespondido) {
    cenario("[operacao]\npasso = estado FC12 linha2=\"DIGITE O CONTROLE\"\npasso = aprova\n");
    conectaEAbreSessao();
    iniciaDebito();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SCOPESTATUS(), 0xFC12) << i;
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC12, "4711", 4, 0), 0);
    EXPECT_EQ(SCOPESTATUS(), 0);
    EXPECT_EQ(SCOPESTATUS(), 0);  // approval stays until the next operation
    EXPECT_TRUE(violacoes().empty()) << diario();
}

TEST_F(Simulador, ValorRecusadoMantemOEstado) {
    struct Caso {
        const char* atributos;
        const char* recusado;
        const char* aceito;
    };
    const Caso casos[] = {
        {"recusa=1", "123", "123"},
        {"valida=digitos:11", "123", "52998224725"},
        {"valida=digitos", "12a", "12"},
        {"vazio=nao", "", "x"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.atributos);
        cenario(std::string("[operacao]\npasso = estado FC29 ") + c.atributos + "\npasso = aprova\n");
        conectaEAbreSessao();
        iniciaDebito();
        ASSERT_EQ(SCOPESTATUS(), 0xFC29);
        EXPECT_EQ(SCOPERESUMEPARAM(0xFC29, c.recusado, 4, 0), scope::DADO_INVALIDO);
        EXPECT_EQ(SCOPESTATUS(), 0xFC29);
        EXPECT_EQ(SCOPERESUMEPARAM(0xFC29, c.aceito, 4, 0), 0);
        EXPECT_EQ(SCOPESTATUS(), 0);
    }
}

TEST_F(Simulador, RespostaEConfirmacaoVaziaCaemNoMesmoEstado) {
    cenario("[operacao]\npasso = estado FC09 espera=0\npasso = estado FC0E espera=3\npasso = aprova\n");
    conectaEAbreSessao();
    iniciaDebito();
    ASSERT_EQ(SCOPESTATUS(), 0xFC09);
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC09, "0", 4, 0), 0);
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC09, "", 4, 0), 0);
    ASSERT_EQ(SCOPESTATUS(), 0xFC0E);
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC0E, "2", 4, 0), 0);  // not what the scenario expects
    EXPECT_EQ(SCOPESTATUS(), 0);
    auto v = violacoes();
    ASSERT_EQ(v.size(), 1u) << diario();
    EXPECT_NE(v[0].find("esperado \"3\", recebido \"2\""), std::string::npos);
    esperaViolacao("esperado \"3\", recebido \"2\"");
    // The instalments answered become the transaction's field.
    std::string parcelas = brancos(1024);
    SCOPEOBTEMCAMPOEXT(*SCOPEOBTEMHANDLE(9), 0x1000, 0, 0, parcelas);
    EXPECT_EQ(scope::textoDoBuffer(parcelas), "2");
}

TEST_F(Simulador, CancelarEmQualquerEstadoTerminaSemFicarOcupado) {
    const char* passos[] = {"passo = ocupado sempre", "passo = estado FC09", "passo = estado FCF3"};
    for (const char* p : passos) {
        SCOPED_TRACE(p);
        cenario(std::string("[operacao]\n") + p + "\npasso = aprova\n");
        conectaEAbreSessao();
        iniciaDebito();
        RetornoScope estado = SCOPESTATUS();
        ASSERT_TRUE(estado);
        EXPECT_EQ(SCOPERESUMEPARAM(*estado, "", 4, 2), 0);
        EXPECT_EQ(SCOPESTATUS(), 0xFF02);
        EXPECT_EQ(SCOPESTATUS(), 0xFF02);
        EXPECT_TRUE(noDiario("# CANCELADA 0xFF02"));
        int32_t desfez = 0;
        EXPECT_EQ(SCOPEFECHASESSAOTEF(1, desfez), 0);
        EXPECT_FALSE(noDiario("# CONFIRMADA"));
        EXPECT_TRUE(violacoes().empty()) << diario();
    }
}

// What a real library refuses: each case journals one violation and leaves the operation as it
// was.
TEST_F(Simulador, RecusaOQueABibliotecaRealRecusa) {
    struct Caso {
        const char* nome;
        const char* passo;
        std::function<void()> faz;
        const char* violacao;
    };
    const Caso casos[] = {
        {"segunda resposta diferente", "passo = estado FC09",
         [] {
             EXPECT_EQ(SCOPERESUMEPARAM(0xFC09, "1", 4, 0), 0);
             EXPECT_EQ(SCOPERESUMEPARAM(0xFC09, "1", 4, 0), 0);  // the same one again
             EXPECT_EQ(SCOPERESUMEPARAM(0xFC09, "", 4, 0), 0);   // its acknowledgement
             EXPECT_EQ(SCOPERESUMEPARAM(0xFC09, "0", 4, 0), scope::DADO_INVALIDO);
         },
         "estado 0xFC09 já respondido com \"1\", recebido \"0\""},
        {"confirmação sem o valor exigido", "passo = estado FC0E obrigatorio=sim",
         [] {
             EXPECT_EQ(SCOPERESUMEPARAM(0xFC0E, "", 4, 0), scope::DADO_INVALIDO);
             EXPECT_EQ(SCOPESTATUS(), 0xFC0E);
             EXPECT_EQ(SCOPERESUMEPARAM(0xFC0E, "3", 4, 0), 0);
             EXPECT_EQ(SCOPERESUMEPARAM(0xFC0E, "", 4, 0), 0);
         },
         "estado 0xFC0E (linha 3) confirmado sem o valor que exige"},
        {"item fora do menu", "passo = estado FC87\nmenu = PIX | CARTEIRA",
         [] {
             std::string menu(4096, ' ');
             EXPECT_EQ(SCOPEMENURECUPERAITENS(2, menu, 4096), 0);
             EXPECT_EQ(SCOPEMENUSELECIONAITEM(1), 0);
             EXPECT_EQ(SCOPEMENUSELECIONAITEM(2), scope::DADO_INVALIDO);
         },
         "ScopeMenuSelecionaItem(2) fora da lista de 2 itens"},
        {"item sem menu", "passo = estado FC87",
         [] { EXPECT_NE(SCOPEMENUSELECIONAITEM(0), 0); },
         "ScopeMenuSelecionaItem sem menu recuperado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        cenario(std::string("[operacao]\ninicio = ScopeCompraCartaoDebito\n") + c.passo + "\npasso = aprova\n");
        conectaEAbreSessao();
        iniciaDebito();
        ASSERT_TRUE(scope::estadoDeColeta(SCOPESTATUS().value_or(0)));
        c.faz();
        const auto v = violacoes();
        ASSERT_EQ(v.size(), 1u) << diario();
        EXPECT_NE(v[0].find(c.violacao), std::string::npos) << v[0];
        esperaViolacao(c.violacao);
        EXPECT_EQ(conclui(), 0) << "the operation goes on";
    }
}

// A cancel that comes after the approval changes nothing: the approval stands and the session
// still holds it.
TEST_F(Simulador, CancelarDepoisDoFimNaoTemEfeito) {
    const char* fins[] = {"passo = aprova", "passo = fim FFFF"};
    for (const char* fim : fins) {
        SCOPED_TRACE(fim);
        cenario(std::string("[operacao]\npasso = ocupado 1\n") + fim + "\n");
        conectaEAbreSessao();
        iniciaDebito();
        const RetornoScope final = conclui();
        EXPECT_EQ(SCOPERESUMEPARAM(final.value_or(0), "", 4, 2), 0);
        EXPECT_EQ(SCOPESTATUS(), final) << "no effect";
        EXPECT_FALSE(noDiario("# CANCELADA"));
        const auto v = violacoes();
        ASSERT_EQ(v.size(), 1u) << diario();
        EXPECT_NE(v[0].find("cancelamento depois do fim da operação"), std::string::npos) << v[0];
        esperaViolacao("cancelamento depois do fim da operação");
        int32_t desfez = 0;
        EXPECT_EQ(SCOPEFECHASESSAOTEF(1, desfez), 0);
        EXPECT_EQ(noDiario("# CONFIRMADA"), final == 0);
    }
}

// Sharing the PIN pad (the program validated interface 2 and the library does not hold it),
// a card operation needs the PIN pad the program opened.
TEST_F(Simulador, OperacaoDeCartaoPrecisaDoPinPadCompartilhadoAberto) {
    struct Caso {
        const char* nome;
        const char* pinpad;
        int interface;
        bool abre;
        std::function<RetornoScope()> inicia;
        bool recusa;
    };
    const auto debito = [] { return SCOPECOMPRACARTAODEBITO("1000"); };
    const Caso casos[] = {
        {"compartilhado e fechado", "", 2, false, debito, true},
        {"crédito, compartilhado e fechado", "", 2, false, [] { return SCOPECOMPRACARTAOCREDITO("1000", ""); }, true},
        {"compartilhado e aberto", "", 2, true, debito, false},
        {"sem PIN pad do programa", "", 0, false, debito, false},
        {"exclusivo da biblioteca", "exclusivo = sim", 2, false, debito, false},
        {"carteira não lê cartão", "", 2, false, [] { return SCOPECARTEIRAVIRTUALEX(0, 0); }, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        cenario(std::string("[pinpad]\n") + c.pinpad + "\n");
        ASSERT_EQ(SCOPEVALIDAINTERFACEPP(static_cast<int32_t>(c.interface)), 0);
        conectaEAbreSessao();
        if (c.abre) {
            ASSERT_EQ(SCOPEPPOPENSECURE(1, "3"), 0);
        }
        EXPECT_EQ(c.inicia(), c.recusa ? RetornoScope(0xFF54) : RetornoScope(0));
        EXPECT_EQ(violacoes().size(), c.recusa ? 1u : 0u) << diario();
        if (c.recusa) {
            esperaViolacao("com o PIN pad compartilhado fechado");
        } else {
            EXPECT_EQ(conclui(), 0);
        }
    }
}

// The record holds every element at the offsets of this platform's library: on Linux a filler
// byte follows the 17-byte key, so the later elements sit one byte further than on Windows.
TEST_F(Simulador, RegistroDaColetaCompletoNoLayoutDaPlataforma) {
    cenario("[operacao]\npasso = estado FC12 linha1=\"LINHA UM\" linha2=\"LINHA DOIS\" valida=digitos:6\n"
            "passo = aprova\n");
    conectaEAbreSessao();
    iniciaDebito();
    ASSERT_EQ(SCOPESTATUS(), 0xFC12);
    auto* getParam = sim<int32_t(int32_t, void*)>("ScopeGetParam");
    unsigned char r[512];
    std::memset(r, 0xAA, sizeof r);
    ASSERT_EQ(getParam(0xFC12, r), 0);
    auto u16 = [&](std::size_t p) { return r[p] | (r[p + 1] << 8); };
    auto txt = [&](std::size_t p) { return std::string(reinterpret_cast<const char*>(r + p)); };
#if defined(_WIN32)
    const std::size_t e10 = 279, e11 = 281, e12 = 301, e15 = 304, fim = 409;
#else
    const std::size_t e10 = 280, e11 = 282, e12 = 302, e15 = 305, fim = 410;
    EXPECT_EQ(r[279], 0xAA) << "the filler byte is not the library's";
#endif
    EXPECT_EQ(u16(0), 0xFC12);
    EXPECT_EQ(u16(2), 6);
    EXPECT_EQ(u16(4), 6);
    EXPECT_EQ(txt(6), "LINHA UM");
    EXPECT_EQ(txt(70), "LINHA DOIS");
    EXPECT_EQ(txt(134), "COMPRA DEBITO");
    EXPECT_EQ(txt(198), "SIMULADOR SCOPE");
    EXPECT_EQ(txt(262), "SIMULADOR-WRKKEY");
    EXPECT_EQ(u16(e10), 1) << "the operation's first step";
    EXPECT_EQ(txt(e11), "ESTADO 0xFC12");
    EXPECT_EQ(r[e12], 0x12);
    EXPECT_EQ(r[e12 + 1], 0x13);
    EXPECT_EQ(r[e12 + 2], 0x14);
    std::string bruto;
    while (bruto.size() < 105) bruto += "SIMULADOR SCOPE ";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + e15), 105), bruto.substr(0, 105));
    EXPECT_EQ(e15 + 105, fim);
    EXPECT_EQ(r[fim], 0xAA) << "nothing past the record";
    EXPECT_EQ(r[6 + 9], 0xAA) << "a text field past its zero stays as it was";
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC12, "123456", 4, 0), 0);
    EXPECT_EQ(conclui(), 0);
}

TEST_F(Simulador, FinaisDaOperacao) {
    struct Caso {
        const char* cenario;
        int32_t fim;
        int estados;    // collection states seen before the end
        bool responde;  // the states are acknowledged
    };
    const Caso casos[] = {
        {"passo = estado FCFF linha2=\"TRANSACAO NEGADA\"\npasso = fim FFFF", 0xFFFF, 1, true},
        {"passo = estado FC12 limite=2 codigoLimite=FF09", 0xFF09, 2, false},
        {"codigoInicio = FF03", 0xFF03, 0, true},
        {"passo = ocupado 1\npasso = fim 0xFF3E", 0xFF3E, 0, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cenario);
        cenario(std::string("[operacao]\n") + c.cenario + "\n");
        conectaEAbreSessao();
        RetornoScope inicio = SCOPECOMPRACARTAODEBITO("1000");
        RetornoScope s;
        int estados = 0;
        for (int i = 0; i < 10; ++i) {
            s = SCOPESTATUS();
            if (s && scope::estadoDeColeta(*s)) {
                ++estados;
                if (c.responde) SCOPERESUMEPARAM(*s, "", 4, 0);
            } else if (s != scope::EM_ANDAMENTO) break;
        }
        EXPECT_EQ(s, c.fim);
        EXPECT_EQ(estados, c.estados);
        EXPECT_EQ(inicio, c.estados == 0 && c.fim == 0xFF03 ? RetornoScope(0xFF03) : RetornoScope(0));
        int32_t desfez = 0;
        EXPECT_EQ(SCOPEFECHASESSAOTEF(1, desfez), 0);
        EXPECT_FALSE(noDiario("# CONFIRMADA"));
    }
}

TEST_F(Simulador, CarteiraPadraoComMenuEQrCode) {
    conectaEAbreSessao();
    ASSERT_EQ(SCOPECARTEIRAVIRTUALEX(0, 0), 0);
    while (SCOPESTATUS() == scope::EM_ANDAMENTO) {
    }
    ASSERT_EQ(SCOPESTATUS(), 0xFC34);
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC34, "2550", 4, 0), 0);
    ASSERT_EQ(SCOPESTATUS(), 0xFC87);
    std::string menu = brancos(4096);
    EXPECT_EQ(SCOPEMENURECUPERAITENS(2, menu, 4096), 0);
    ASSERT_EQ(menu.size(), 4096u);
    // the header and two items of 41 bytes, NUL-padded; the rest of the buffer as it was
    EXPECT_EQ(menu.substr(0, 3), "002");
    EXPECT_EQ(menu.substr(3, 41), "PIX" + std::string(38, '\0'));
    EXPECT_EQ(menu.substr(44, 41), "CARTEIRA SIMULADA" + std::string(24, '\0'));
    EXPECT_EQ(menu.substr(85), brancos(4096 - 85));
    EXPECT_EQ(SCOPEMENUSELECIONAITEM(0), 0);
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC87, "1", 4, 0), 0);
    ASSERT_EQ(SCOPESTATUS(), 0xFCF3);
    std::string qr = brancos(1024);
    EXPECT_EQ(SCOPEOBTEMCAMPOEXT3(*SCOPEOBTEMHANDLE(9), 0, 0, 0, 0x20, 0, qr), 0);
    EXPECT_EQ(scope::textoDoBuffer(qr).rfind("SIMULADOR-PIX-", 0), 0u);
    EXPECT_EQ(SCOPERESUMEPARAM(0xFCF3, "", 4, 0), 0);
    ASSERT_EQ(SCOPESTATUS(), 0xFC46);
    std::string cab, cliente, loja, red;
    int32_t linhas = 0;
    SCOPEOBTEMCUPONS(1024, cab, 2048, cliente, 2048, loja, 2048, red, linhas);
    EXPECT_NE(cliente.find("VALOR: R$ 25,50"), std::string::npos) << cliente;
    EXPECT_GT(linhas, 0);
    EXPECT_EQ(SCOPERESUMEPARAM(0xFC46, "", 4, 0), 0);
    EXPECT_EQ(SCOPESTATUS(), 0);
    std::string pix = brancos(1024);
    SCOPEOBTEMCAMPOEXT3(*SCOPEOBTEMHANDLE(9), 0, 0, 0, 0x4000, 0, pix);
    EXPECT_EQ(scope::textoDoBuffer(pix).rfind("SIMPIX", 0), 0u);
}

TEST_F(Simulador, CarteiraExigeThinClientNoScopeIni) {
    escreve(dir / "scope.ini", scopeIni(dir.path(), false));
    conectaEAbreSessao();
    EXPECT_EQ(SCOPECARTEIRAVIRTUALEX(0, 0), 0xFF22);
    EXPECT_EQ(SCOPECOMPRACARTAOVIRTUAL(0, 0, std::nullopt, 0), 0xFF22);
    EXPECT_EQ(SCOPESTATUS(), 0xFF22);  // the flow that runs anyway ends with it
}

// ---- connection and session ----------------------------------------------------------------

TEST_F(Simulador, ConexaoLeOScopeIniERespondeFalhasDoServidor) {
    EXPECT_EQ(SCOPEOPEN("2", "9999", "999", "001"), 0xFE09);  // no section for this shop
    EXPECT_EQ(SCOPEABRESESSAOTEF(), 0xFE01);
    cenario("[servidor]\nabrir = FF00 FF00 0\n");
    EXPECT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0xFF00);
    EXPECT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0xFF00);
    EXPECT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0);
    EXPECT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0xFE02);
    EXPECT_TRUE(noDiario("# scope.ini [0001001] Name=127.0.0.1 Port=2046 TimeOutAdm=60 ThinClient=s"));
    EXPECT_EQ(SCOPEOBTEMHANDLE(9), 0xFE05);  // no transaction since the connection
    EXPECT_EQ(SCOPECLOSE(), 0);
    EXPECT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0xFE01);
}

TEST_F(Simulador, OperacaoExigeSessaoMenosAReimpressao) {
    ASSERT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0);
    EXPECT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0xFF28);
    ASSERT_EQ(violacoes().size(), 1u);
    EXPECT_EQ(SCOPEREIMPRESSAOOFFLINE(), 0);
    EXPECT_EQ(violacoes().size(), 1u);
    esperaViolacao("ScopeCompraCartaoDebito sem sessão TEF aberta");
}

TEST_F(Simulador, ArquivoDeControleAntigoDa0xFF36AteSerApagado) {
    cenario("[sessao]\nfalhaConfirmacao = sim\n");
    ASSERT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0);
    escreve(dir / "velho.sc_", "x");
    EXPECT_EQ(SCOPEABRESESSAOTEF(), scope::ERRO_CONTROLE_ANTERIOR);
    EXPECT_EQ(SCOPEABRESESSAOTEF(), scope::ERRO_CONTROLE_ANTERIOR);
    std::filesystem::remove(dir / "velho.sc_");
    EXPECT_EQ(SCOPEABRESESSAOTEF(), 0);
    EXPECT_TRUE(existe(dir / "scope001.sc_"));  // the session's own control file
}

TEST_F(Simulador, TransacaoPendenteDesfeitaDepoisDoReinicio) {
    conectaEAbreSessao();
    iniciaDebito();
    ASSERT_EQ(conclui(), 0);
    ASSERT_TRUE(existe(dir / "scope001.sc_"));
    // The program dies here; a new one loads the library and undoes what the session held.
    cenario("");
    ASSERT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0);
    int32_t desfez = 0;
    EXPECT_EQ(SCOPEFECHASESSAOTEF(0, desfez), 0);
    EXPECT_EQ(desfez, 1);
    EXPECT_TRUE(noDiario("# DESFEITA anterior"));
    EXPECT_FALSE(existe(dir / "scope001.sc_"));
    EXPECT_EQ(SCOPEFECHASESSAOTEF(0, desfez), 0);
    EXPECT_EQ(desfez, 0);
}

// Like a server, the library keeps its numbers across processes: a restarted program never
// sees an NSU, a control number or a handle of the earlier process again.
TEST_F(Simulador, ContadoresContinuamDepoisDoReinicio) {
    std::vector<std::string> nsus, controles;
    std::vector<int32_t> handles;
    for (int processo = 0; processo < 3; ++processo) {
        SCOPED_TRACE(processo);
        cenario("");
        conectaEAbreSessao();
        iniciaDebito();
        ASSERT_EQ(conclui(), 0);
        const int32_t h = SCOPEOBTEMHANDLE(9).value_or(0);
        std::string nsu = brancos(1024), controle = brancos(1024);
        SCOPEOBTEMCAMPOEXT(h, 0x4000, 0, 0, nsu);
        SCOPEOBTEMCAMPOEXT(h, 0x200000, 0, 0, controle);
        int32_t desfez = 0;
        ASSERT_EQ(SCOPEFECHASESSAOTEF(1, desfez), 0);
        EXPECT_EQ(std::find(handles.begin(), handles.end(), h), handles.end());
        EXPECT_EQ(std::find(nsus.begin(), nsus.end(), scope::textoDoBuffer(nsu)), nsus.end());
        EXPECT_EQ(std::find(controles.begin(), controles.end(), scope::textoDoBuffer(controle)), controles.end());
        handles.push_back(h);
        nsus.push_back(scope::textoDoBuffer(nsu));
        controles.push_back(scope::textoDoBuffer(controle));
    }
    EXPECT_EQ(nsus, (std::vector<std::string>{"100001", "100002", "100003"}));
    EXPECT_TRUE(existe(dir / "simulador-scope.estado"));
}

// The server undoes what an earlier process left pending even when its control file was
// deleted (the program's recovery from stale control files), and the close reports it.
TEST_F(Simulador, PendenteSemArquivoDeControleDesfeitoNoReinicio) {
    conectaEAbreSessao();
    iniciaDebito();
    ASSERT_EQ(conclui(), 0);
    ASSERT_TRUE(existe(dir / "scope001.sc_"));
    std::filesystem::remove(dir / "scope001.sc_");
    cenario("");
    ASSERT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0);
    ASSERT_EQ(SCOPEABRESESSAOTEF(), 0);
    EXPECT_TRUE(noDiario("# DESFEITA anterior 1001;100001;1000;ScopeCompraCartaoDebito")) << diario();
    int32_t desfez = 0;
    EXPECT_EQ(SCOPEFECHASESSAOTEF(1, desfez), 0);
    EXPECT_EQ(desfez, 1);
    EXPECT_FALSE(noDiario("# CONFIRMADA"));
    // undone once: a third process finds nothing
    cenario("");
    ASSERT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0);
    EXPECT_EQ(SCOPEFECHASESSAOTEF(0, desfez), 0);
    EXPECT_EQ(desfez, 0);
    EXPECT_FALSE(noDiario("# DESFEITA"));
}

TEST_F(Simulador, FechamentoOcupadoEAvisoDeDesfeita) {
    cenario("[sessao]\nfecharOcupado = 3\ndesfezAnterior = sim\n");
    conectaEAbreSessao();
    int32_t desfez = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SCOPEFECHASESSAOTEF(0, desfez), scope::EM_ANDAMENTO) << i;
    EXPECT_EQ(SCOPEFECHASESSAOTEF(0, desfez), 0);
    EXPECT_EQ(desfez, 1);
    EXPECT_EQ(SCOPEFECHASESSAOTEF(0, desfez), scope::EM_ANDAMENTO);  // each close is busy first
}

TEST_F(Simulador, VariasTransacoesNaSessaoSoComMultiTef) {
    ASSERT_EQ(SCOPEOPEN("2", kEmpresa, kFilial, "001"), 0);
    ASSERT_EQ(SCOPEABRESESSAOTEF(), 0);
    iniciaDebito();
    ASSERT_EQ(conclui(), 0);
    EXPECT_EQ(SCOPECOMPRACARTAODEBITO("500"), 0xFF1D);
    ASSERT_EQ(SCOPEMTEFONOFF(1), 0);
    ASSERT_EQ(SCOPECOMPRACARTAOCREDITO("500", ""), 0);
    ASSERT_EQ(conclui(), 0);
    int32_t desfez = 0;
    ASSERT_EQ(SCOPEFECHASESSAOTEF(1, desfez), 0);
    EXPECT_TRUE(noDiario("# CONFIRMADA handle=1001 nsu=100001 valor=1000 inicio=ScopeCompraCartaoDebito"));
    EXPECT_TRUE(noDiario("# CONFIRMADA handle=1002 nsu=100002 valor=500 inicio=ScopeCompraCartaoCredito"));
}

TEST_F(Simulador, DesfazimentoEOperacaoParadaAbortada) {
    cenario("[operacao]\n[operacao]\npasso = estado FC7D\n");
    conectaEAbreSessao();
    iniciaDebito();
    ASSERT_EQ(conclui(), 0);
    ASSERT_EQ(SCOPECOMPRACARTAODEBITO("700"), 0);
    EXPECT_EQ(SCOPESTATUS(), 0xFC7D);  // the flow stops here without answering
    int32_t desfez = 0;
    ASSERT_EQ(SCOPEFECHASESSAOTEF(0, desfez), 0);
    EXPECT_TRUE(noDiario("# FIM 0xFF0B"));
    EXPECT_TRUE(noDiario("# DESFEITA handle=1001"));
    EXPECT_FALSE(noDiario("handle=1002 nsu"));
    EXPECT_FALSE(noDiario("# CONFIRMADA"));
}

TEST_F(Simulador, OperacoesDoCenarioServemSeuProcedimento) {
    cenario(R"(
[operacao]
inicio = ScopeCompraCartaoCredito
valor = 3000
codigoInicio = FF01
[operacao]
inicio = ScopeCompraCartaoDebito
passo = fim FF15
)");
    conectaEAbreSessao();
    EXPECT_EQ(SCOPECOMPRACARTAODEBITO("1000"), 0);
    EXPECT_EQ(SCOPESTATUS(), 0xFF15);
    EXPECT_EQ(SCOPECOMPRACARTAOCREDITO("2000", ""), 0xFF01);
    auto v = violacoes();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NE(v[0].find("valor esperado \"3000\", recebido \"2000\""), std::string::npos);
    esperaViolacao("valor esperado \"3000\", recebido \"2000\"");
    EXPECT_EQ(SCOPECOMPRACARTAOCREDITO("2000", ""), 0);  // queue used up: the default approval
    EXPECT_EQ(conclui(), 0);
}

// ---- lists of the top-up --------------------------------------------------------------------

TEST_F(Simulador, ListasDeRecargaNosLayoutsDoRegistro) {
    cenario(R"(
[operacao]
inicio = ScopeRecargaCelular
operadoras = 12 OPERADORA DOZE | 14 OPERADORA CATORZE COM NOME LONGO | 21 TRES
valores = 1250 | 2000/100/50
)");
    conectaEAbreSessao();
    ASSERT_EQ(SCOPERECARGACELULAR(), 0);
    std::string ops;
    EXPECT_EQ(SCOPERECUPERAOPERADORASRECCEL(2, ops), 0);
    ASSERT_EQ(ops.size(), 2002u);
    EXPECT_EQ(static_cast<unsigned char>(ops[0]) | (static_cast<unsigned char>(ops[1]) << 8), 3);
    EXPECT_EQ(ops[2], 12);
    EXPECT_EQ(ops.substr(3, 21), std::string("OPERADORA DOZE") + std::string(7, '\0'));
    EXPECT_EQ(ops[24], 14);
    EXPECT_EQ(ops.substr(25, 21), "OPERADORA CATORZE COM");  // cut to its 21 bytes
    EXPECT_EQ(ops[46], 21);
    EXPECT_EQ(ops[68], 0);

    std::string vals;
    EXPECT_EQ(SCOPERECUPERAVALORESRECCEL(2, vals), 0);
    ASSERT_EQ(vals.size(), 427u);
    EXPECT_EQ(vals[25], 2);
    EXPECT_EQ(vals.substr(26, 36), "000000001250000000000000000000000000");
    EXPECT_EQ(vals.substr(62, 36), "000000002000000000000100000000000050");

    // Called directly, the library writes the count and the entries and nothing else.
    auto* operadoras = sim<decltype(ScopeRecuperaOperadorasRecCel)>("ScopeRecuperaOperadorasRecCel");
    auto* valores = sim<decltype(ScopeRecuperaValoresRecCel)>("ScopeRecuperaValoresRecCel");
    std::string bruto(2002, '\xAA');
    ASSERT_EQ(operadoras(2, bruto.data(), 2002), 0);
    EXPECT_EQ(bruto.substr(0, 2), std::string("\x03\0", 2));
    EXPECT_EQ(bruto.substr(2 + 3 * 22), std::string(2002 - 2 - 3 * 22, '\xAA'));
    bruto.assign(427, '\xAA');
    ASSERT_EQ(valores(2, bruto.data(), 427), 0);
    EXPECT_EQ(bruto.substr(0, 25), std::string(25, '\xAA'));
    EXPECT_EQ(bruto[25], 2);
    EXPECT_EQ(bruto.substr(26 + 2 * 36), std::string(427 - 26 - 2 * 36, '\xAA'));
}

// ---- scenario files ---------------------------------------------------------------------------

TEST_F(Simulador, CenariosDeExemploEDoLeiaMeSaoValidos) {
    const std::string pasta = KEL_SCOPE_FONTE;
    auto carrega = sim<decltype(ScopeSimCarregaCenario)>("ScopeSimCarregaCenario");
    std::string leia = le(pasta + "/README.md");
    auto a = leia.find("```ini\n"), b = leia.find("```\n", a + 7);
    ASSERT_NE(a, std::string::npos);
    escreve(dir / "leiame.ini", leia.substr(a + 7, b - a - 7));
    EXPECT_EQ(carrega((dir / "leiame.ini").c_str()), 0) << diario();
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(pasta + "/cenarios")) {
        EXPECT_EQ(carrega(e.path().c_str()), 0) << e.path() << "\n" << diario();
        ++n;
    }
    EXPECT_GE(n, 3);
}

TEST_F(Simulador, CenarioRuimDizALinha) {
    auto carrega = sim<decltype(ScopeSimCarregaCenario)>("ScopeSimCarregaCenario");
    const std::pair<const char*, int> casos[] = {
        {"[operacao]\npasso = estado 1234\n", 2},
        {"[pinpad]\nqrcode = talvez\n", 2},
        {"# ok\n[desconhecida]\n", 2},
        {"[operacao]\ninicio = X\nbandeira = B\nsobra = 1\n", 4},
        {"[operacao]\npasso = estado FC09 linha1=\"aberta\n", 2},
    };
    for (const auto& [texto, linha] : casos) {
        escreve(dir / "ruim.ini", texto);
        EXPECT_EQ(carrega((dir / "ruim.ini").c_str()), linha) << texto;
    }
    EXPECT_EQ(carrega((dir / "nao-existe.ini").c_str()), -1);
}

}  // namespace
}  // namespace kel::teste
