// The SiTef back-end's start against the simulated library: the files it needs, the load,
// the configuration arguments built from the shop's settings, the refusals and their boxes,
// the idle text, and the undo of a transaction an earlier process left pending.
#include <filesystem>

#include "InicioSitef.h"
#include "src/common/Hash.h"
#include "src/pdv/ConfirmacaoPdv.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"

namespace kel::teste {
namespace {

using Inicio = InicioSitef;

// The configuration line of the journal, or "" when the library was not configured.
std::string linhaConfigura(SitefSimulado& sim) {
    for (const auto& l : sim.linhas(false))
        if (l.rfind("ConfiguraIntSiTefInterativoEx(", 0) == 0) return l;
    return "";
}

struct CasoConfigura {
    const char* nome;
    const char* empresa;  // null: the key is missing
    const char* pdv;
    const char* cnpj;
    std::string argumentos;  // the configuration's arguments in the journal; empty: not called
};

TEST_F(Inicio, ConfiguracaoComOsDadosDaLoja) {
    const std::string sh = ", \"0\", \"[ParmsClient=1=";
    const CasoConfigura casos[] = {
        {"loja e PDV", "0012    ", "001", "11.222.333/0001-81",
         R"("127.0.0.1", "00000012", "QV000001")" + sh + "11222333000181;2=**************]\""},
        {"sem loja nem PDV", nullptr, nullptr, "11.222.333/0001-81",
         R"("127.0.0.1", "00000000", "QV000000")" + sh + "11222333000181;2=**************]\""},
        {"PDV 899", "1", "899", "11222333000181", R"("127.0.0.1", "00000001", "QV000899")" + sh + "11222333000181;2=**************]\""},
        {"PDV 1000", "1", "1000", "11222333000181", R"("127.0.0.1", "00000001", "QV001000")" + sh + "11222333000181;2=**************]\""},
        {"PDV que não é número", "1", "CX1", "11222333000181", R"("127.0.0.1", "00000001", "QV000000")" + sh + "11222333000181;2=**************]\""},
        {"sem CNPJ", "1", "1", nullptr, R"("127.0.0.1", "00000001", "QV000001")" + sh + ";2=**************]\""},
        {"PDV 900", "1", "900", "11222333000181", ""},
        {"PDV 999", "1", "999", "11222333000181", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        cenario("");
        caixas->caixas.clear();
        for (auto [chave, v] : {std::pair{"Empresa", c.empresa}, std::pair{"PDV", c.pdv}, std::pair{"CNPJ", c.cnpj}}) {
            if (v) config::grava("CNXSRV", chave, config::formaTexto(v));
            else win::ini::apagaChave(GETINIOBJECT().arquivo(), "CNXSRV", chave);
        }
        const bool ok = GP_INICIACONEXAOSITEF();
        if (c.argumentos.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(linhaConfigura(sim), "");  // refused before the library
            ASSERT_EQ(caixas->caixas.size(), 1u);
            EXPECT_EQ(caixas->caixas[0].texto, "Faixa do PDV não permitida para trabalhar com SITEF");
            EXPECT_EQ(caixas->caixas[0].titulo, std::string("SITEF: ") + c.pdv);
            EXPECT_EQ(caixas->caixas[0].icone, Icone::Parada);
            EXPECT_EQ(PEGAULTIMOERROSITEF(), 3);
        } else {
            EXPECT_TRUE(ok) << sim.diario();
            EXPECT_EQ(linhaConfigura(sim), "ConfiguraIntSiTefInterativoEx(" + c.argumentos + ") -> 0");
            EXPECT_TRUE(caixas->caixas.empty());
            EXPECT_EQ(PEGAULTIMOERROSITEF(), 0);
        }
        EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
        EXPECT_FALSE(sim.noDiario(kSoftwareHouse));
    }
}

struct CasoRecusa {
    const char* nome;
    std::string cenario, endereco, softwareHouse;
    int codigo;
    std::string texto;
};

TEST_F(Inicio, ConfiguracaoRecusadaMostraOTextoDaBiblioteca) {
    const CasoRecusa casos[] = {
        {"servidor que não responde", "[configura]\nresultados = 1\n", "127.0.0.1", kSoftwareHouse, 1,
         "Endereço IP inválido ou não resolvido."},
        {"código sem texto", "[configura]\nresultados = 4\n", "127.0.0.1", kSoftwareHouse, 4,
         "Erro não catalogado, informe ao suporte técnico."},
        {"clisitef.ini sem endereço", "", "", kSoftwareHouse, 1, "Endereço IP inválido ou não resolvido."},
        {"instalação sem o CNPJ da software house", "", "127.0.0.1", "", 11,
         "Dados inválidos, Informe ao suporte técnio."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        cenario(c.cenario);
        clisitefIni(c.endereco, "AUTO_USB");
        instalacao::define(sitef::AJUSTE_CNPJ_SOFTWARE_HOUSE, c.softwareHouse);
        caixas->caixas.clear();
        EXPECT_FALSE(GP_INICIACONEXAOSITEF());
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].texto, c.texto);
        EXPECT_EQ(caixas->caixas[0].titulo, "SITEF: " + std::to_string(c.codigo));
        EXPECT_EQ(PEGAULTIMOERROSITEF(), c.codigo);
        EXPECT_FALSE(sim.noDiario("VerificaPresencaPinPad"));  // nothing after the configuration
        EXPECT_NE(HTEFHANDLEDLL, nullptr);  // the library stays loaded for the next attempt
    }
}

TEST_F(Inicio, ArquivosQueFaltamParamOInicioAntesDeCarregar) {
    // the library's file
    instalacao::define("BibliotecaSitef", dir / "lib/libclisitef.so");
    EXPECT_FALSE(GP_INICIACONEXAOSITEF());
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Arquivo: CliSiTef32I.dll, para inicialização do SiTef não encontrado!");
    EXPECT_EQ(caixas->caixas[0].titulo, "SITEF: CliSiTef32I.dll");
    EXPECT_EQ(PEGAULTIMOERROSITEF(), 8);
    EXPECT_EQ(HTEFHANDLEDLL, nullptr);

    // clisitef.ini in the program folder but not in the current one
    instalacao::define("BibliotecaSitef", KEL_SITEF_SIMULADOR);
    TempDir outra;
    std::filesystem::current_path(outra.path());
    caixas->caixas.clear();
    EXPECT_FALSE(GP_INICIACONEXAOSITEF());
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].texto, "Arquivo: clisitef.ini, para inicialização do SiTef não encontrado!");
    EXPECT_EQ(caixas->caixas[0].titulo, "SITEF: clisitef.ini");
    EXPECT_EQ(PEGAULTIMOERROSITEF(), -30);
    EXPECT_EQ(HTEFHANDLEDLL, nullptr);
    std::filesystem::current_path(dir.path());

    // a file that is no library: no box, the start fails
    std::filesystem::create_directories(dir / "lib");
    escreve(dir / "lib/libclisitef.so", "não é uma biblioteca");
    instalacao::define("BibliotecaSitef", "lib/libclisitef.so");
    caixas->caixas.clear();
    EXPECT_FALSE(GP_INICIACONEXAOSITEF());
    EXPECT_TRUE(caixas->caixas.empty());
    EXPECT_EQ(PEGAULTIMOERROSITEF(), 8);
    EXPECT_EQ(HTEFHANDLEDLL, nullptr);
    EXPECT_TRUE(sim.linhas().empty()) << sim.diario();
}

// Today's trace file in the folder.
std::string arquivoTrace(const TempDir& d) {
    const Data h = hoje();
    return d / ("LogSITEF_" + StrZero(h.ano, 4) + StrZero(h.mes, 2) + StrZero(h.dia, 2) + ".log");
}

// A credit sale of coupon 41 run on the library to its approval, as an earlier process left
// it: pending on the server and in [DADOS].
void vendaPendente(SitefSimulado& sim) {
    ASSERT_EQ(SITEF_CONFIGURAINTSITEFINTERATIVOEX("127.0.0.1", "00000012", "QV000001", "0",
                                                  "[ParmsClient=1=11222333000181;2=" + kSoftwareHouse + "]"),
              0);
    ASSERT_EQ(SITEF_INICIAFUNCAOSITEFINTERATIVO(3, "12.50", "41", "20250115", "143000", "001", ""), 10000);
    ASSERT_EQ(Continuacao().ateOFim().back().resultado, 0);
    ASSERT_TRUE(sim.noDiario("# PENDENTE funcao=3 cupom=41"));
    TEF_SETDADOSTRANSACAOSITEF(41, Data{2025, 1, 15}, "143000", 123);
    config::grava("DADOS", "TEFStatusTransacao", "1");
}

TEST_F(Inicio, InicioCompletoEscreveOOciosoEDesfazOQueFicouPendente) {
    instalacao::define("BibliotecaSitef", KEL_SITEF_SIMULADOR);
    HTEFHANDLEDLL = sitef::carregaBiblioteca();  // the earlier process
    vendaPendente(sim);
    sitef::liberaBiblioteca(HTEFHANDLEDLL);
    HTEFHANDLEDLL = nullptr;
    cenario("");  // the new process's library
    config::grava("PRN", "AtivarLogTrace", "S");

    EXPECT_TRUE(GP_INICIACONEXAOSITEF());
    const std::vector<std::string> esperado = {
        kConfiguraCerta,
        "VerificaPresencaPinPad() -> 1",
        R"(EscreveMensagemPermanentePinPadA("      ", "{}") -> 0)",
        R"(EscreveMensagemPermanentePinPadA("      ", "{)" + kOcioso + R"(}") -> 0)",
        R"(FinalizaTransacaoSiTefInterativo(0, "41", "20250115", "143000") -> 0)",
    };
    EXPECT_EQ(sim.linhas(false), esperado);
    EXPECT_TRUE(sim.noDiario("# DESFEITA funcao=3 cupom=41 data=20250115 hora=143000 valor=12.50"));
    EXPECT_EQ(sim.estado().find("\nP;"), std::string::npos) << sim.estado();
    EXPECT_TRUE(sim.violacoes().empty()) << sim.diario();
    EXPECT_EQ(dados("DadosTransacaoSITEF"), "0|  /  /    |      |0");
    EXPECT_EQ(dados("TEFStatusTransacao"), "0");
    EXPECT_EQ(TEFCONFINI().Get("configuraTEF.ini", "MD5"), md5ArquivoHex(GETINIOBJECT().arquivo()));
    EXPECT_TRUE(caixas->caixas.empty());
    EXPECT_EQ(PEGAULTIMOERROSITEF(), 0);
    ASSERT_NE(HTEFHANDLEDLL, nullptr);
    EXPECT_EQ(sitef::identificacaoSimulador().rfind("SIMULADOR CLISITEF", 0), 0u);
    const std::string trace = le(arquivoTrace(dir));
    EXPECT_NE(trace.find(": Finalizando transação SITEF com status: 0 - CANCELADO\t\r\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find(kSoftwareHouse), std::string::npos);

    // the next start (a configuration save) finds nothing to undo and keeps its one load
    void* h = HTEFHANDLEDLL;
    sim.limpaDiario();
    EXPECT_TRUE(GP_INICIACONEXAOSITEF());
    EXPECT_FALSE(sim.noDiario("FinalizaTransacaoSiTefInterativo"));
    EXPECT_EQ(HTEFHANDLEDLL, h);
}

TEST_F(Inicio, SemPinPadNadaVaiParaEle) {
    clisitefIni("127.0.0.1", "NENHUM");
    EXPECT_TRUE(GP_INICIACONEXAOSITEF());
    EXPECT_EQ(sim.linhas(false), (std::vector<std::string>{kConfiguraCerta, "VerificaPresencaPinPad() -> 0"}));
}

TEST_F(Inicio, VendaEmVariosPagamentosAbertaNaoEDesfeitaPeloReinicio) {
    HTEFHANDLEDLL = sitef::carregaBiblioteca();
    vendaPendente(sim);
    sim.limpaDiario();
    // the first payment of a sale in several payments waits for the POS's final CNF or NCN
    ASSERT_TRUE(VARARIZIZAVIVIVOR_ABRETABELAS(true));
    CONCLUITRANSACAODEVENDA(RetornoTransacao{}, "1250", true, false);
    ASSERT_TRUE(SESSAOMULTITEFEMANDAMENTO());
    EXPECT_TRUE(GP_INICIACONEXAOSITEF());  // the restart after a configuration save
    EXPECT_FALSE(sim.noDiario("FinalizaTransacaoSiTefInterativo"));
    EXPECT_EQ(dados("DadosTransacaoSITEF"), "41|15/01/2025|143000|123");
    EXPECT_NE(sim.estado().find("P;3;41;"), std::string::npos);
    venda::reiniciaSessao();
    dbf::areas().fechaTodas();
    // once the sale is closed, the next start undoes as always
    EXPECT_TRUE(GP_INICIACONEXAOSITEF());
    EXPECT_TRUE(sim.noDiario(R"(FinalizaTransacaoSiTefInterativo(0, "41", "20250115", "143000") -> 0)"));
}

}  // namespace
}  // namespace kel::teste
