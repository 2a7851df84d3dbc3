// The dialog's state as the tabs show it: defaults of an empty store, stored values, the
// brand and product choices, the control folder of the back-end's ini and the field checks.
#include <gtest/gtest.h>

#include "ConfiguracaoFixture.h"
#include "platform/win/Ini.h"
#include "src/config/EstadoConfiguracao.h"
#include "src/dialogs/Bandeiras.h"
#include "src/common/UtilSistema.h"
#include "support/PortasSeriaisGravadas.h"
#include "support/TempDir.h"

namespace kel {
namespace {

using teste::existe;

// Checks the state behind the dialog without opening a window. carregaEstadoConfiguracao builds it
// from the store and the back-end's ini. The tests then set values in controles, as a control
// would, and call aoMudarControle to carry the change over to dependent values, or ask the helper
// functions what is enabled, visible, focused or valid. Loading also writes: a missing control
// folder is stored in the ini with its default, so the tests depend on the fixture's program
// folder.
class Estado : public teste::ConfiguracaoFixture {};

TEST_F(Estado, LojaVaziaMostraOsPadroesDaTela) {
    const EstadoConfiguracao e = carregaEstadoConfiguracao();
    EXPECT_EQ(e.codigoBackEnd, kBackEndScope);
    EXPECT_FALSE(e.localizado);
    // Texts are held at the full width of their field, so an empty CNPJ is 18 blanks and not an
    // empty string. Comparisons need the padding or a Trim.
    EXPECT_EQ(e.texto("CNPJ"), std::string(18, ' '));
    EXPECT_TRUE(e.marcado("CheckBoxGerarLog"));
    EXPECT_TRUE(e.marcado("CheckOpenVPN"));
    EXPECT_TRUE(e.marcado("StatusTEF"));
    EXPECT_FALSE(e.marcado("CheckBoxUtilizaValeCard"));
    EXPECT_EQ(e.numero("TempoTimeOut"), 120);
    EXPECT_EQ(e.numero("ArmazenamentoVendas"), 30);
    EXPECT_EQ(e.texto("CaminhoPastaRequisicao"), PadR("C:\\Kelvoran\\REQ", 100));
    EXPECT_EQ(e.texto("MensagemPinPad"), PadR("INFORME", 30));
    EXPECT_EQ(e.texto("NumeroSeriePOS"), std::string(30, ' '));
    // Bill payment is on by default: the full brand list, nothing marked.
    ASSERT_EQ(e.bandeiras.size(), LISTABANDEIRAS().size());
    // A row of the list holds the mark in position 0, "*" when chosen and a blank otherwise, and
    // the code in position 1.
    for (const Valor& b : e.bandeiras) EXPECT_EQ(b.lista()[0].texto(), " ");
    EXPECT_TRUE(e.produtos.get("ValeCard").empty());
    // Reading the control folder writes its default into scope.ini.
    EXPECT_EQ(Trim(e.texto("PastaArquivosControle")), "C:\\Kelvoran\\");
    EXPECT_EQ(win::ini::ler(scopeIni(), "SCOPEAPI", "ArqControlPath").value_or(""), "C:\\Kelvoran\\");
    // Only the ini of the shop's own back-end is touched; the other one is not even created.
    EXPECT_FALSE(existe(clisitefIni()));
}

TEST_F(Estado, RegistrosDeAlteracaoNaOrdemDasAbasComORotuloDoTrace) {
    // Makes the shop a SITEF one, which changes the label of the trace switch checked below.
    config::grava("CNXSRV", "StatusTef", "1");
    const EstadoConfiguracao e = carregaEstadoConfiguracao();
    ASSERT_FALSE(e.alteracoes.empty());
    EXPECT_EQ(e.alteracoes.front().controle, "CNPJ");
    EXPECT_EQ(e.alteracoes.back().controle, "ArmazenamentoLogs");
    // Starts below the first tab, so the first record passes. Equal tabs are accepted in the loop
    // because a tab has several controls; a step back to an earlier tab fails.
    int aba = 0;
    bool trace = false;
    for (const RegistroAlteracao& r : e.alteracoes) {
        const ControleConfiguracao* c = controleConfiguracao(r.controle);
        // Stops at a name missing from the table of controls, since the pointer is used on the
        // next line.
        ASSERT_NE(c, nullptr) << r.controle;
        EXPECT_GE(c->aba, aba) << r.controle;
        aba = c->aba;
        EXPECT_NE(r.controle, "SenhaFuncaoEstorno");  // the refund password is never logged
        EXPECT_FALSE(r.rotulo.empty());
        if (r.controle == "CheckBoxAtivarLogTrace") {
            trace = true;
            EXPECT_EQ(r.rotulo, "Ativar log da comunica\xE7\xE3o com o SITEF");
        }
    }
    // Without this the label check above could be skipped unnoticed if the trace switch had no
    // record.
    EXPECT_TRUE(trace);
}

TEST_F(Estado, LogDeLojaSitefMostraAPastaDoTraceEGravaOPadrao) {
    config::grava("CNXSRV", "StatusTef", "1");
    EstadoConfiguracao e = carregaEstadoConfiguracao();
    EXPECT_EQ(e.codigoBackEnd, kBackEndSitef);
    // The first load found no folder in clisitef.ini and wrote the default there.
    EXPECT_EQ(win::ini::ler(clisitefIni(), "CliSiTef", "DiretorioTrace").value_or(""), "C:\\Kelvoran\\");
    EXPECT_FALSE(existe(scopeIni()));

    // Replaces that default, so the second load shows that an existing value is taken over rather
    // than overwritten.
    win::ini::grava(clisitefIni(), "CliSiTef", "DiretorioTrace", "/var/trace/");
    e = carregaEstadoConfiguracao();
    EXPECT_EQ(Trim(e.texto("PastaArquivosControle")), "/var/trace/");
}

TEST_F(Estado, ValoresGuardadosNaLargura) {
    // The store holds quoted texts, and numbers padded with blanks on the left. Loading removes
    // the quotes and turns the numbers into values.
    config::grava("CNXSRV", "CNPJ", "\"12.345.678/0001-90\"");
    config::grava("PRN", "TimeWaitTimeOutAdm", "        45");
    config::grava("PRN", "TaxaDebito", "  1.25");
    config::grava("PRN", "GerarLog", "N");
    config::grava("PRN", "MensagemTEF", "\"LOJA\"");
    const EstadoConfiguracao e = carregaEstadoConfiguracao();
    EXPECT_EQ(e.texto("CNPJ"), "12.345.678/0001-90");
    // A number carries its count of decimals: none for the time-out, two for the rate.
    EXPECT_EQ(e.valor("TempoTimeOut"), Valor(45.0, 0));
    EXPECT_EQ(e.valor("TaxaDebito"), Valor(1.25, 2));
    EXPECT_FALSE(e.marcado("CheckBoxGerarLog"));
    EXPECT_EQ(e.texto("MensagemTEF"), PadR("LOJA", 30));
}

TEST_F(Estado, EscolhasGuardadasMarcadasECodigosDesconhecidosIgnorados) {
    // Read in groups of three: 001, 999, xx4 and 002. The two bad groups are skipped without
    // shifting the next one, so brands 1 and 2 end up marked.
    config::grava("PRN", "Bandeiras", "001999xx4002");  // 999 is not offered, xx4 not a code
    // The products are offered only while ValeCard is on; with it off the list stays empty and the
    // codes below would mark nothing.
    config::grava("PRN", "UtilizaValeCard", "S");
    // Product codes take two digits, so 0312 means 3 and 12.
    config::grava("PRODLIST", "ValeCard", "0312");
    const EstadoConfiguracao e = carregaEstadoConfiguracao();
    std::vector<double> bandeiras;
    for (const Valor& b : e.bandeiras)
        if (b.lista()[0].texto() == "*") bandeiras.push_back(b.lista()[1].numero());
    EXPECT_EQ(bandeiras, (std::vector<double>{1, 2}));
    std::vector<double> produtos;
    for (const Valor& p : e.produtos.get("ValeCard"))
        if (p.lista()[0].texto() == "*") produtos.push_back(p.lista()[1].numero());
    EXPECT_EQ(produtos, (std::vector<double>{3, 12}));
}

TEST_F(Estado, PagamentoDeContaDesligadoSemListaDeBandeiras) {
    config::grava("PRN", "PagamentoConta", "N");
    // A stored choice that has to be ignored: with bill payment off there is no brand list to
    // mark.
    config::grava("PRN", "Bandeiras", "001");
    EXPECT_TRUE(carregaEstadoConfiguracao().bandeiras.empty());
}

TEST_F(Estado, CaixasQueMudamOutrosValores) {
    config::grava("PRN", "Bandeiras", "001");
    config::grava("PRN", "UtilizaValeCard", "S");
    config::grava("PRODLIST", "ValeCard", "03");
    EstadoConfiguracao e = carregaEstadoConfiguracao();
    // Counts the marked rows by adding each comparison as 0 or 1.
    auto marcados = [](const Lista& l) {
        int n = 0;
        for (const Valor& v : l) n += v.lista()[0].texto() == "*";
        return n;
    };
    ASSERT_EQ(marcados(e.bandeiras), 1);
    e.controles.set("CheckBoxPagamentoConta", false);
    // Called after the value is set, because the consequences depend on the new state of the box.
    // Off empties the list, and on builds it anew.
    aoMudarControle(e, "CheckBoxPagamentoConta");
    EXPECT_TRUE(e.bandeiras.empty());
    e.controles.set("CheckBoxPagamentoConta", true);
    aoMudarControle(e, "CheckBoxPagamentoConta");
    EXPECT_EQ(e.bandeiras.size(), LISTABANDEIRAS().size());
    EXPECT_EQ(marcados(e.bandeiras), 0);  // the full list again, nothing marked

    // Makes sure there is a mark to lose before ValeCard is switched off.
    ASSERT_EQ(marcados(e.produtos.get("ValeCard")), 1);
    e.controles.set("CheckBoxUtilizaValeCard", false);
    aoMudarControle(e, "CheckBoxUtilizaValeCard");
    EXPECT_TRUE(e.produtos.get("ValeCard").empty());

    e.controles.set("ScopeConnectorIP", "10.0.0.1");
    e.controles.set("ScopeConnectorPorta", "8080");
    e.controles.set("CheckBoxCarteirasDigitais", false);
    aoMudarControle(e, "CheckBoxCarteirasDigitais");
    // The connector's address and port go back to blanks at their widths of 15 and 5, the form an
    // empty field has after loading.
    EXPECT_EQ(e.texto("ScopeConnectorIP"), std::string(15, ' '));
    EXPECT_EQ(e.texto("ScopeConnectorPorta"), std::string(5, ' '));

    e.controles.set("ComboTipoPix", "Percentual");
    e.controles.set("TaxaDebito", Valor(1.5, 2));
    e.controles.set("TaxaPix", Valor(2.0, 2));
    e.controles.set("CheckBoxTaxasMenorCusto", false);
    aoMudarControle(e, "CheckBoxTaxasMenorCusto");
    // Lowest cost off clears the PIX kind as well as both rates. The kind becomes an empty string
    // without padding, and the rates become zero with their two decimals kept.
    EXPECT_EQ(e.texto("ComboTipoPix"), "");
    EXPECT_EQ(e.valor("TaxaDebito"), Valor(0.0, 2));
    EXPECT_EQ(e.valor("TaxaPix"), Valor(0.0, 2));

    // Set before switching on, so the first check can tell a kept interval from one that was
    // reset; switching off then zeroes it.
    e.controles.set("IntervaloEnvioMensagemPinPad", Valor(5.0, 0));
    e.controles.set("CheckBoxEnviarMensagemPinPad", true);
    aoMudarControle(e, "CheckBoxEnviarMensagemPinPad");
    EXPECT_EQ(e.numero("IntervaloEnvioMensagemPinPad"), 5);  // on: kept
    e.controles.set("CheckBoxEnviarMensagemPinPad", false);
    aoMudarControle(e, "CheckBoxEnviarMensagemPinPad");
    EXPECT_EQ(e.numero("IntervaloEnvioMensagemPinPad"), 0);
}

TEST_F(Estado, TipoDePixTrocaAPictureEZeraATaxa) {
    EstadoConfiguracao e = carregaEstadoConfiguracao();
    EXPECT_EQ(pictureControle(e, "TaxaPix"), "@Z");  // no kind stored
    config::grava("PRN", "TipoPix", "\"Percentual\"");
    e = carregaEstadoConfiguracao();
    EXPECT_EQ(pictureControle(e, "TaxaPix"), "99.99%");
    // A rate of 2.5 entered as a percentage must not turn into an amount of 2.50, so changing the
    // kind sets it to zero along with the new picture.
    e.controles.set("TaxaPix", Valor(2.5, 2));
    e.controles.set("ComboTipoPix", "Valor fixo");
    aoMudarControle(e, "ComboTipoPix");
    EXPECT_EQ(e.valor("TaxaPix"), Valor(0.0, 2));
    EXPECT_EQ(pictureControle(e, "TaxaPix"), "@E 999.99");
    // The focus moves to the rate because it has to be entered again.
    EXPECT_EQ(focoAoMudar(e, "ComboTipoPix"), "TaxaPix");
    EXPECT_EQ(pictureControle(e, "CNPJ"), "99.999.999/9999-99");
    EXPECT_EQ(pictureControle(e, "SenhaFuncaoEstorno"), "@!K");
    EXPECT_EQ(pictureControle(e, "CaminhoPastaRequisicao"), "");  // Linux paths keep their letter case
}

// Which controls are enabled and shown, from the boxes they depend on and the back-end.
TEST_F(Estado, ControlesHabilitadosEVisiveis) {
    // Enabled and visible are separate answers: with code 1 the branch is hidden yet still counts
    // as enabled. Rows with an empty box name test the effect of the back-end code alone.
    const struct {
        const char* caixa;  // switched to `ligada` first ("" none)
        bool ligada;
        int codigo;
        const char* controle;
        bool habilitado, visivel;
    } casos[] = {
        {"CheckBoxPortaPinPadAutomatico", true, 0, "ComboPinPad", false, true},
        {"CheckBoxPortaPinPadAutomatico", true, 0, "PortaInfo", true, true},
        {"CheckBoxPortaPinPadAutomatico", false, 0, "ComboPinPad", true, true},
        {"CheckBoxPortaPinPadAutomatico", false, 0, "PortaInfo", true, false},
        {"CheckBoxPagamentoConta", false, 0, "BotaoBandeiras", false, true},
        {"CheckBoxPagamentoConta", true, 0, "BotaoBandeiras", true, true},
        {"CheckBoxUtilizaValeCard", false, 0, "BotaoProdutos", false, true},
        {"CheckBoxUtilizaValeCard", true, 0, "BotaoProdutos", true, true},
        {"CheckBoxTaxasMenorCusto", false, 0, "TaxaDebito", false, true},
        {"CheckBoxTaxasMenorCusto", false, 0, "TaxaPix", false, true},
        {"CheckBoxTaxasMenorCusto", true, 0, "ComboTipoPix", true, true},
        {"CheckBoxCarteirasDigitais", false, 0, "ScopeConnectorIP", false, true},
        {"CheckBoxCarteirasDigitais", true, 0, "ScopeConnectorPorta", true, true},
        {"CheckBoxUtilizaPinPad", false, 0, "CheckBoxManterPinPadAberto", false, true},
        {"CheckBoxUtilizaPinPad", false, 0, "TamanhoReducaoQRCode", false, true},
        {"CheckBoxUtilizaPinPad", false, 0, "MensagemPadraoPinPad1", true, true},  // always enabled
        {"CheckBoxUtilizaPinPad", true, 0, "CheckBoxPortaPinPadAutomatico", true, true},
        {"CheckBoxEnviarMensagemPinPad", false, 0, "IntervaloEnvioMensagemPinPad", false, true},
        {"CheckBoxEnviarMensagemPinPad", true, 0, "IntervaloEnvioMensagemPinPad", true, true},
        {"", false, 0, "NumeroSeriePOS", false, false},
        {"", false, 3, "NumeroSeriePOS", true, true},
        {"", false, 4, "Filial", true, true},
        {"", false, 1, "Filial", true, false},
        {"", false, 1, "Porta", true, false},
        {"", false, 1, "CheckOpenVPN", true, false},
        {"", false, 1, "CheckBoxManterPinPadAberto", true, false},
        {"", false, 1, "GetCodigoRelatorioWeb", true, false},
        {"", false, 0, "GetCodigoRelatorioWeb", true, true},
        {"", false, 7, "Porta", true, true},  // an unknown code hides nothing
        {"", false, 0, "CheckBoxUtilizaTicketCar", true, false},
    };
    for (const auto& c : casos) {
        // Loaded anew for each row, so a box switched in one row cannot affect the next.
        EstadoConfiguracao e = carregaEstadoConfiguracao();
        // Sets the back-end directly, after loading, so no shop status has to be stored for each
        // code.
        e.codigoBackEnd = c.codigo;
        if (*c.caixa) e.controles.set(c.caixa, c.ligada);
        EXPECT_EQ(controleHabilitado(e, c.controle), c.habilitado) << c.caixa << "=" << c.ligada << " " << c.controle;
        EXPECT_EQ(controleVisivel(e, c.controle), c.visivel) << c.caixa << "=" << c.ligada << " " << c.controle;
    }
    // with the PIN pad off, the message interval stays off whatever its own box says
    EstadoConfiguracao e = carregaEstadoConfiguracao();
    // The interval depends on two boxes, and both have to be on. Here its own box is on and the
    // PIN pad off, so it stays disabled.
    e.controles.set("CheckBoxUtilizaPinPad", false);
    e.controles.set("CheckBoxEnviarMensagemPinPad", true);
    EXPECT_FALSE(controleHabilitado(e, "IntervaloEnvioMensagemPinPad"));
}

TEST_F(Estado, FocoDepoisDaMudanca) {
    // One state serves the whole table; a row sets the box it asks about just before asking.
    EstadoConfiguracao e = carregaEstadoConfiguracao();
    const struct {
        const char* caixa;
        bool ligada;
        const char* foco;
    } casos[] = {
        {"CheckBoxCarteirasDigitais", true, "ScopeConnectorIP"},
        {"CheckBoxCarteirasDigitais", false, ""},
        {"CheckBoxTaxasMenorCusto", true, "TaxaDebito"},
        {"CheckBoxTaxasMenorCusto", false, ""},
        {"CheckBoxEnviarMensagemPinPad", true, "IntervaloEnvioMensagemPinPad"},
        {"CheckBoxGerarLog", true, ""},
    };
    // The focus moves when a switch opens fields to fill in. Switching off, or a box without such
    // fields, gives an empty name, meaning that the focus stays.
    for (const auto& c : casos) {
        e.controles.set(c.caixa, c.ligada);
        EXPECT_EQ(focoAoMudar(e, c.caixa), c.foco) << c.caixa << "=" << c.ligada;
    }
}

// The machine's ports, with COM1 to COM9 always offered; the additions stay in the shared list.
TEST_F(Estado, PortasDoSistemaMaisCom1aCom9) {
    auto fonte = std::make_shared<teste::PortasSeriaisGravadas>();
    fonte->registradas = {"COM1:", "COM3:"};
    fonte->mapa = {{"/dev/ttyACM1", "COM12"}};
    // A local object rather than lines at the end of the test, so the port source is put back even
    // if an exception leaves the test early.
    struct Volta {
        ~Volta() {
            win::instalaFontePortasSeriais(nullptr);
            sistema::reinicia();
        }
    } volta;
    win::instalaFontePortasSeriais(fonte);
    sistema::reinicia();
    // Text order, not numeric order, which is why COM12 follows COM1. The registered names lose
    // their colon, and COM1 and COM3 are not repeated when COM1 to COM9 are filled in.
    const std::vector<std::string> esperadas = {"COM1", "COM12", "COM2", "COM3", "COM4",
                                                "COM5", "COM6",  "COM7", "COM8", "COM9"};
    EXPECT_EQ(ARRAYPORTASSERIAIS(), esperadas);
    EXPECT_EQ(ARRAYPORTASSERIAISWINDOWS(), esperadas);  // the PIN-pad search sees them too
    EXPECT_EQ(ARRAYPORTASSERIAIS(), esperadas);         // a second call adds nothing
    // A port already in the list is not added again, and neither is an empty one.
    EXPECT_EQ(portasDoCombo("COM12"), esperadas);
    EXPECT_EQ(portasDoCombo(""), esperadas);
    std::vector<std::string> comOutra = esperadas;
    comOutra.push_back("COM21");
    // The trailing blank is dropped, and the port goes at the end instead of being sorted in.
    EXPECT_EQ(portasDoCombo("COM21 "), comOutra);  // a stored port no longer present stays offered
    // The stored COM21 was added to the combo's own copy, so the shared list is unchanged.
    EXPECT_EQ(ARRAYPORTASSERIAISWINDOWS(), esperadas);
}

TEST_F(Estado, VerificacoesDosCampos) {
    EstadoConfiguracao e = carregaEstadoConfiguracao();
    // The value under test is passed apart from the state, which here supplies the switches. The
    // time-out accepts 15 to 180. A PIX rate of zero fails with lowest cost on and passes with it
    // off, as the field is not in use then.
    const struct {
        const char* campo;
        Valor valor;
        bool menorCusto;
        bool valido;
    } casos[] = {
        {"TempoTimeOut", Valor(15.0, 0), false, true},
        {"TempoTimeOut", Valor(180.0, 0), false, true},
        {"TempoTimeOut", Valor(14.0, 0), false, false},
        {"TempoTimeOut", Valor(200.0, 0), false, false},
        {"ArmazenamentoVendas", Valor(20.0, 0), false, false},
        {"ArmazenamentoVendas", Valor(90.0, 0), false, true},
        {"ArmazenamentoVendas", Valor(91.0, 0), false, false},
        {"BanrisulDias1aParcela", Valor(0.0, 0), false, true},
        {"BanrisulIntervaloParcelas", Valor(-1.0, 0), false, false},
        {"TaxaPix", Valor(0.0, 2), true, false},
        {"TaxaPix", Valor(0.0, 2), false, true},
        {"TaxaDebito", Valor(0.5, 2), true, true},
        {"MensagemPinPad", Valor(std::string(30, ' ')), false, false},
        {"MensagemPinPad", Valor("INFORME"), false, true},
        {"MensagemTEF", Valor(std::string(30, ' ')), false, true},
    };
    for (const auto& c : casos) {
        // Set in each row, both on and off, because the state is shared by the table and would
        // otherwise keep the setting of the row before.
        e.controles.set("CheckBoxTaxasMenorCusto", c.menorCusto);
        EXPECT_EQ(campoValido(e, c.campo, c.valor), c.valido) << c.campo << " " << c.valor.numero();
    }
    // With wallets on, the connector's address becomes compulsory, and 15 blanks count as empty.
    e.controles.set("CheckBoxCarteirasDigitais", true);
    EXPECT_FALSE(campoValido(e, "ScopeConnectorIP", Valor(std::string(15, ' '))));
    EXPECT_TRUE(campoValido(e, "ScopeConnectorIP", Valor("10.0.0.1")));
    e.controles.set("CheckBoxEnviarMensagemPinPad", true);
    EXPECT_FALSE(campoValido(e, "IntervaloEnvioMensagemPinPad", Valor(0.0, 0)));
    e.controles.set("CheckBoxEnviarMensagemPinPad", false);
    // The same zero that failed two lines above passes once the messages are off.
    EXPECT_TRUE(campoValido(e, "IntervaloEnvioMensagemPinPad", Valor(0.0, 0)));
}

}  // namespace
}  // namespace kel
