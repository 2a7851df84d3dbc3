// The Ok button: its refusals, what it writes (store order, brands and products, identity,
// Shipay, the back-end's ini), the change log with its secrets masked, and what follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ConfiguracaoFixture.h"
#include "platform/win/Ini.h"
#include "src/common/Configuracao.h"
#include "src/config/GravacaoConfiguracao.h"

namespace kel {
namespace {

using teste::existe;
using teste::le;

// Stands in for the dialog and records what the Ok button does to it. aba begins at -1 and foco
// empty, so a test can tell "no control was shown" from "tab 0 was shown", and assigning {} puts
// it back to that state between cases.
struct TelaGravada : TelaGravacao {
    void mostra(int a, const std::string& c) override {
        aba = a;
        foco = c;
    }
    void fecha() override { ++fechada; }
    int aba = -1;
    std::string foco;
    int fechada = 0;
};

// Each test loads a state, changes it, passes it to BOTAOGRAVAR through grava() and then reads the
// resulting files back. gtest builds a new fixture object for each test, so the counters begin at
// zero there, but loops inside one test share them and must clear what they check.
class Gravar : public teste::ConfiguracaoFixture {
protected:
    // The state after a successful lookup of a Scope shop.
    EstadoConfiguracao localizado() {
        // The state is loaded from the store, so anything a test wants in it by way of
        // config::grava, such as StatusTef, has to be written before this call.
        EstadoConfiguracao e = carregaEstadoConfiguracao();
        e.localizado = true;
        e.controles.set("CNPJ", "12.345.678/0001-90");
        // The outer spaces are deliberate: the save test expects plain "LOJA" back, so they must
        // not survive the write.
        e.controles.set("Fantasia", "  LOJA  ");
        // Empresa and Filial are joined to name the shop's section in scope.ini: "1234" and "0001"
        // give "12340001".
        e.controles.set("Empresa", "1234");
        e.controles.set("Filial", "0001");
        e.controles.set("Servidor", "10.1.1.1");
        e.controles.set("Porta", "2046");
        e.controles.set("ComboPDV", "003");
        e.controles.set("ComboPinPad", "COM3");
        return e;
    }
    // The supervisor callback only counts, so a test can check whether it was run, and how often,
    // without starting anything.
    Gravacao grava(const EstadoConfiguracao& e) {
        return BOTAOGRAVAR(e, tela, [this] { ++supervisor; });
    }
    // A missing log file reads as an empty string, so "nothing was logged" needs no separate check
    // for the file.
    std::string log() const { return existe(arquivoLog()) ? le(arquivoLog()) : std::string(); }

    TelaGravada tela;
    int supervisor = 0;
};

TEST_F(Gravar, RecusasDeixamTudoComoEstava) {
    // Each case spoils a valid state with one change and lists the expected result, message, tab
    // and focused control. The line-break case would open a section of its own if its text went
    // into an ini file as it stands. The NUL case passes the length 3 to std::string, because
    // without it the literal would end at "A".
    const struct {
        const char* nome;
        std::function<void(EstadoConfiguracao&)> muda;
        Gravacao esperado;
        const char* texto;
        int aba;
        const char* foco;
    } casos[] = {
        {"sem cliente", [](EstadoConfiguracao& e) { e.localizado = false; }, Gravacao::SemCliente,
         "CNPJ n\xE3o configurado! Verifique!", 0, "CNPJ"},
        {"ValeCard sem produto",
         [](EstadoConfiguracao& e) {
             e.controles.set("CheckBoxUtilizaValeCard", true);
             // A row is mark, code, name. The blank mark means the list has a product but none is
             // selected, which is what must be refused while the ValeCard box is on.
             e.produtos.set("ValeCard", Lista{Valor(Lista{" ", 3, "X"})});
         },
         Gravacao::SemProdutoValeCard,
         "N\xE3o foi selecionado nenhum produto para\r\nutiliza\xE7\xE3o com o cart\xE3o ValeCard Frota! Verifique!",
         2, "CheckBoxUtilizaValeCard"},
        {"quebra de linha",
         [](EstadoConfiguracao& e) { e.controles.set("ScopeConnectorIP", "1.2.3.4\r\n[SCOPEAPI]\r\nX=1"); },
         Gravacao::QuebraDeLinha, "Campo com quebra de linha n\xE3o pode ser gravado! Verifique!", 2,
         "ScopeConnectorIP"},
        {"NUL", [](EstadoConfiguracao& e) { e.controles.set("MensagemTEF", std::string("A\0B", 3)); },
         Gravacao::QuebraDeLinha, "Campo com quebra de linha n\xE3o pode ser gravado! Verifique!", 1,
         "MensagemTEF"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove(scopeIni());
        EstadoConfiguracao e = localizado();
        // Removed again after the state is loaded, so that the check for scope.ini further down
        // concerns the save alone.
        std::filesystem::remove(scopeIni());
        c.muda(e);
        // Message boxes and the recorded screen carry over from one case to the next; uncleared,
        // the count of one box would fail from the second case on.
        caixas->caixas.clear();
        tela = {};
        EXPECT_EQ(grava(e), c.esperado);
        // ASSERT rather than EXPECT, because the next lines index the first box.
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].texto, c.texto);
        EXPECT_EQ(caixas->caixas[0].titulo, "Aten\xE7\xE3o");
        EXPECT_EQ(tela.aba, c.aba);
        EXPECT_EQ(tela.foco, c.foco);
        EXPECT_EQ(tela.fechada, 0);
        EXPECT_EQ(supervisor, 0);
        // The default comes back only if the key was never stored. The state does hold a CNPJ, so
        // this shows that the refusal came before the first write.
        EXPECT_EQ(config::ler("CNXSRV", "CNPJ", "nada"), "nada");
        EXPECT_FALSE(existe(scopeIni()));
        EXPECT_FALSE(existe(dir / "tef_conf.ini"));
        EXPECT_EQ(log(), "");
    }
}

TEST_F(Gravar, GravaNaOrdemFechaEReexecutaOSupervisor) {
    EXPECT_EQ(grava(localizado()), Gravacao::Gravada);
    EXPECT_EQ(tela.fechada, 1);
    EXPECT_EQ(supervisor, 1);
    EXPECT_TRUE(caixas->caixas.empty());

    // The expected keys are in the order they are written. Comparing whole vectors makes a
    // missing, extra or moved key fail, so a new setting has to be added here in its place.
    const std::vector<std::string> prn = {
        "GerarLog", "AtivarLogTrace", "ArmazenamentoLogs", "CodigoRelatorioWeb", "PinPadHabilitado", "ComPPAberta",
        "PortaPPAutomatico", "EnviarMensagemPP", "IntervaloEnvioMsgPP", "TamanhoReducaoQRCode",
        "MensagemPadraoPinPad1", "MensagemPadraoPinPad2", "HabilitarTEF", "DebitoPreDatado", "CreditoParcelado",
        "RecargaCelular", "ConsultaSaldo", "SimulacaoCrediario", "PagamentoConta", "CarteirasDigitais",
        "UtilizaMaxiFrota", "UtilizaValeCard", "UtilizaTicketCar", "BanrisulCDC", "TaxasMenorCusto", "TaxaDebito",
        "TaxaPix", "ArmazenamentoVendas", "Banrisul1aParcela", "BanrisulIntervalo", "TipoPix", "ScopeConnectorIP",
        "ScopeConnectorPorta", "SenhaEstorno", "TipoVendaAutomacao", "MatarProcesso", "UtilizaACBR", "UtilizaSiTef",
        "GerarAtivo001ComATV", "EnviarCampo729", "EnviarCRLFNoSts", "ConectarCadaTransacao", "ImprimirTipoVenda",
        "UtilizaNSUPdv", "TimeWaitImpressao", "TimeWaitConexao", "TimeWaitTimeOutAdm", "TimeWaitAprovado",
        "TimeWaitTimeOutCanc", "PathREQ", "PathRESP", "MensagemTEF", "MensagemPinPad", "Bandeiras"};
    const std::string loja = dir / "configuraTEF.ini";
    // PRODLIST is expected between PRN and CNXSRV even though this test sets no product list.
    EXPECT_EQ(win::ini::secoes(loja), (std::vector<std::string>{"PRN", "PRODLIST", "CNXSRV", "SHIPAY"}));
    EXPECT_EQ(win::ini::chaves(loja, "PRN"), prn);
    EXPECT_EQ(win::ini::chaves(loja, "CNXSRV"),
              (std::vector<std::string>{"CNPJ", "Fantasia", "RazaoSocial", "Empresa", "Filial", "Servidor",
                                        "PortaServidor", "PDV", "PinPad", "ValidaOpenVPN", "UsaConnectyPay",
                                        "NumeroSeriePOS", "StatusTef", "TefConf"}));
    EXPECT_EQ(win::ini::chaves(loja, "SHIPAY"),
              (std::vector<std::string>{"Habilitado", "AccessKey", "SecretKey", "ClientID"}));

    // Plain forms: flags, 10-wide numbers, quoted texts at their width.
    EXPECT_EQ(config::ler("PRN", "GerarLog"), "S");
    EXPECT_EQ(config::ler("PRN", "TimeWaitTimeOutAdm"), "       120");
    // The two rates have different widths, 6 characters for TaxaDebito and 12 for TaxaPix, both
    // with two decimals. The leading blanks are part of the stored form.
    EXPECT_EQ(config::ler("PRN", "TaxaDebito"), "  0.00");
    EXPECT_EQ(config::ler("PRN", "TaxaPix"), "        0.00");
    EXPECT_EQ(config::ler("PRN", "PathREQ"), PadR("C:\\Kelvoran\\REQ", 100));
    EXPECT_EQ(config::ler("CNXSRV", "CNPJ"), "12.345.678/0001-90");
    EXPECT_EQ(config::ler("CNXSRV", "Fantasia"), "LOJA");
    // This flag is stored as a blank when off, not as "N".
    EXPECT_EQ(config::ler("CNXSRV", "UsaConnectyPay"), " ");
    EXPECT_EQ(config::ler("CNXSRV", "StatusTef"), "0");
    EXPECT_EQ(config::ler("CNXSRV", "PDV"), "003");

    // The companion file has the identity and the checksum; scope.ini the shop's section.
    EXPECT_FALSE(win::ini::ler(dir / "tef_conf.ini", "configuraTEF.ini", "MD5").value_or("").empty());
    // With StatusTef at 0 the save takes the Scope path: scope.ini is written and the SiTef ini is
    // not.
    EXPECT_TRUE(existe(scopeIni()));
    EXPECT_FALSE(existe(clisitefIni()));
    const auto secoes = win::ini::secoes(scopeIni());
    // Searched for rather than compared as a whole list, so other sections in scope.ini do not
    // matter.
    EXPECT_NE(std::find(secoes.begin(), secoes.end(), "12340001"), secoes.end());
}

TEST_F(Gravar, BandeirasEProdutosGravadosSoComASuaCaixaLigada) {
    EstadoConfiguracao e = localizado();
    // Guards the indexes 1 and 9 used below.
    ASSERT_GT(e.bandeiras.size(), 10u);
    e.bandeiras[1].lista()[0] = Valor("*");
    e.bandeiras[9].lista()[0] = Valor("*");
    // The brand code is the second field of its row, written with three digits, so 7 becomes
    // "007". The codes are joined without a separator, and the fixed width is what keeps them
    // apart.
    auto codigo = [&](int i) {
        return PadL(std::to_string(static_cast<int>(e.bandeiras[i].lista()[1].numero())), 3, '0');
    };
    e.controles.set("CheckBoxUtilizaValeCard", true);
    // Product codes take two digits: 3 and 12 are marked and 5 is not, which gives "03" + "12" =
    // "0312".
    e.produtos.set("ValeCard", Lista{Valor(Lista{"*", 3, "A"}), Valor(Lista{" ", 5, "B"}), Valor(Lista{"*", 12, "C"})});
    ASSERT_EQ(grava(e), Gravacao::Gravada);
    EXPECT_EQ(config::ler("PRN", "Bandeiras"), codigo(1) + codigo(9));
    EXPECT_EQ(config::ler("PRODLIST", "ValeCard"), "0312");

    // The marks stay in the state and only the boxes go off. The second save must then replace the
    // codes stored by the first with an empty value. The default "x" tells an empty key from an
    // absent one.
    e.controles.set("CheckBoxPagamentoConta", false);
    e.controles.set("CheckBoxUtilizaValeCard", false);
    ASSERT_EQ(grava(e), Gravacao::Gravada);
    EXPECT_EQ(config::ler("PRN", "Bandeiras", "x"), "");
    EXPECT_EQ(config::ler("PRODLIST", "ValeCard", "x"), "");
}

TEST_F(Gravar, LojaSitefReescreveOIniDoSitefENaoOScopeIni) {
    // Stored before localizado() loads the state; 1 is the code that sends the save to the SiTef
    // ini.
    config::grava("CNXSRV", "StatusTef", "1");
    EstadoConfiguracao e = localizado();
    e.controles.set("Servidor", "192.168.0.9");
    // With the automatic port off, the port picked in ComboPinPad, COM3 from localizado(), is the
    // one written.
    e.controles.set("CheckBoxPortaPinPadAutomatico", false);
    ASSERT_EQ(grava(e), Gravacao::Gravada);
    EXPECT_FALSE(existe(scopeIni()));
    EXPECT_EQ(win::ini::ler(clisitefIni(), "SiTef", "EnderecoIP").value_or(""), "192.168.0.9");
    EXPECT_EQ(win::ini::ler(clisitefIni(), "PinPadCompartilhado", "Porta").value_or(""), "COM3");
    EXPECT_EQ(config::ler("CNXSRV", "StatusTef"), "1");
}

TEST_F(Gravar, ConnectyPayMarcadaComoTal) {
    // Codes 3 and 4 must be marked "S" in UsaConnectyPay and 0 left blank, while none of the three
    // may produce the SiTef ini.
    for (int codigo : {0, 3, 4}) {
        config::grava("CNXSRV", "StatusTef", std::to_string(codigo));
        EstadoConfiguracao e = localizado();
        ASSERT_EQ(grava(e), Gravacao::Gravada);
        EXPECT_EQ(config::ler("CNXSRV", "UsaConnectyPay"), codigo == 0 ? " " : "S") << codigo;
        EXPECT_TRUE(existe(scopeIni()));
        EXPECT_FALSE(existe(clisitefIni()));
    }
}

TEST_F(Gravar, LogDeAlteracoes) {
    // The header carries a time, so the exact comparison holds only while the test's clock stands
    // at that moment.
    const std::string cabeca = "05/03/2024 14:07:10: CONFIGURACOES DO GP ALTERADAS\r\n";
    const std::string fim = "\r\n" + std::string(80, '=') + "\t\r\n";
    // The log compares the stored value with the one being saved, so a box switched off and on
    // again leaves no line. Lines follow the log's own order, not the order of the edits: the
    // fourth case changes the log flag first, yet the time-out is listed first. A changed web
    // report code is logged with both values masked, whereas a changed reversal password gives no
    // line at all.
    const struct {
        const char* nome;
        std::function<void(EstadoConfiguracao&)> muda;
        std::string linhas;  // "" when nothing is logged
    } casos[] = {
        {"nada mudou", [](EstadoConfiguracao&) {}, ""},
        {"pasta de requisicao",
         [](EstadoConfiguracao& e) { e.controles.set("CaminhoPastaRequisicao", PadR("/srv/pdv/req", 100)); },
         "* Pasta de requisicao --> de \"C:\\Kelvoran\\REQ\" para \"/srv/pdv/req\"\r\n"},
        {"TEF ligado e desligado de novo",
         [](EstadoConfiguracao& e) {
             e.controles.set("StatusTEF", false);
             e.controles.set("StatusTEF", true);
         },
         ""},
        {"flag e numero",
         [](EstadoConfiguracao& e) {
             e.controles.set("CheckBoxGerarLog", false);
             e.controles.set("TempoTimeOut", Valor(60.0, 0));
         },
         "* Tempo de time-out da administradora em cada transacao --> de 120 para 60\r\n"
         "* Gerar LOG do sistema --> de SIM para NAO\r\n"},
        {"codigo do relatorio web mascarado",
         [](EstadoConfiguracao& e) { e.controles.set("GetCodigoRelatorioWeb", PadR("segredo-123", 100)); },
         "* Codigo para acesso ao Relatorio Web --> de \"********\" para \"********\"\r\n"},
        {"senha de estorno nunca registrada",
         [](EstadoConfiguracao& e) { e.controles.set("SenhaFuncaoEstorno", PadR("1234", 20)); }, ""},
        {"identidade da consulta sem registro",
         [](EstadoConfiguracao& e) { e.controles.set("Fantasia", "OUTRA"); }, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case needs the same starting store, because the log is a difference against it.
        // Values saved by the previous case would add or hide lines.
        std::filesystem::remove(arquivoLog());
        std::filesystem::remove(dir / "configuraTEF.ini");
        config::reinicia();
        // Loaded directly instead of through localizado(), so the case's own change is the only
        // edit. The located flag must still be set, or the save is refused.
        EstadoConfiguracao e = carregaEstadoConfiguracao();
        e.localizado = true;
        c.muda(e);
        ASSERT_EQ(grava(e), Gravacao::Gravada);
        // When nothing loggable changed, even the header and the closing rule must be absent.
        EXPECT_EQ(log(), c.linhas.empty() ? std::string() : cabeca + c.linhas + fim);
    }
    EXPECT_EQ(log().find("segredo"), std::string::npos);
}

TEST_F(Gravar, ValoresDoLog) {
    // Texts are trimmed and quoted. Numbers drop needless decimals: 1.5 held with two decimals
    // prints as "1.5", not "1.50".
    EXPECT_EQ(TRATAVALOR(Valor("  a b  ")), "\"a b\"");
    EXPECT_EQ(TRATAVALOR(Valor(true)), "SIM");
    EXPECT_EQ(TRATAVALOR(Valor(false)), "NAO");
    EXPECT_EQ(TRATAVALOR(Valor(1.5, 2)), "1.5");
    EXPECT_EQ(TRATAVALOR(Valor(30.0, 0)), "30");
}

}  // namespace
}  // namespace kel
