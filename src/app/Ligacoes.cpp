#include "src/app/Ligacoes.h"

#include "platform/gui/Aplicacao.h"
#include "src/app/DialogoVersao.h"
#include "src/app/RelatorioWeb.h"
#include "src/app/Timers.h"
#include "src/app/ZurivudovudEdo.h"
#include "src/central/BancoCentral.h"
#include "src/common/UtilSistema.h"
#include "src/config/ConfiguraTef.h"
#include "src/config/ConfiguracaoAutomatica.h"
#include "src/config/DialogoConfiguracaoQt.h"
#include "src/pdv/ComunicacaoPdv.h"
#include "src/dialogs/Bandeiras.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/DialogosAvulsa.h"
#include "src/dialogs/DialogosReimpressao.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/Produtos.h"
#include "src/dialogs/VendasDia.h"
#include "src/dialogs/RelatorioVendasQt.h"
#include "src/pdv/Administrativo.h"
#include "src/pdv/CapturaPdv.h"
#include "src/pdv/ConfirmacaoPdv.h"
#include "src/pdv/MenuPagamento.h"
#include "src/pdv/VendaAvulsa.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/ComprovantesScope.h"
#include "src/scope/ConexaoScope.h"
#include "src/scope/FluxoScope.h"
#include "src/scope/IniciaScope.h"
#include "src/scope/PinPadScope.h"
#include "src/scope/QrCode.h"
#include "src/scope/ReimpressaoScope.h"
#include "src/scope/ScopeApi.h"
#include "src/scope/ScopeRetornos.h"
#include "src/scope/ShellScope.h"
#include "src/sitef/AdministrativoSitef.h"
#include "src/sitef/CapturaSitef.h"
#include "src/sitef/ConexaoSitef.h"
#include "src/sitef/OperacoesSitef.h"
#include "src/sitef/PendenteSitef.h"
#include "src/sitef/PinPadSitef.h"
#include "src/sitef/PredefinicoesSitef.h"
#include "src/sitef/TabelasSitef.h"
#include "src/supervisor/LimpezaDiaria.h"
#include "src/supervisor/Supervisor.h"
#include "src/tabelas/TabelasVendas.h"
#include "src/web/ConnectyPay.h"
#include "src/web/ReprocessaConnectyPay.h"
#include "src/wallet/ClienteShipay.h"
#include "src/wallet/OperacoesShipay.h"
#include "src/wallet/TransacaoItau.h"
#include "src/wallet/PinPadCarteira.h"
#include "src/wallet/TransacaoShipay.h"

namespace kel {

namespace app {
void ligaSitef() {
    // SiTef back-end: start-up with its own last error and text, the PIN-pad idle texts.
    ganchosSupervisor().gpIniciaConexaoSitef = GP_INICIACONEXAOSITEF;
    ganchosSupervisor().pegaUltimoErroSitef = PEGAULTIMOERROSITEF;
    ganchosSupervisor().pegaMensagemErroSitef = [](int nErro) { return PEGAMENSAGEMERROSITEF(nErro); };
    ganchosSitef().mensagemPadraoPinPad = OBTEMMENSAGEMPADRAOPINPAD;
    ganchosTimers().escreveMensagemPinPadSitef = [](const std::string& cTexto) { ESCREVEMENSAGEMPINPAD(cTexto); };
    // Card sales of StatusTef 1: the presets, the sale, and the POS's confirmation or undo of
    // every payment still pending.
    ganchosVenda().setFormaPagamentoSitef = SETFORMAPAGAMENTOSITEF;
    ganchosVenda().setNumeroParcelasSitef = SETNUMEROPARCELASSITEF;
    ganchosVenda().vendaSitef = sitef::vendaCartao;
    ganchosVenda().confirmaTransacaoSitef = [](bool lConfirma) {
        SITEF_CONFIRMATRANSACAO(lConfirma, TEF_RETORNAARRAYDADOSVENDA());
    };
}
}  // namespace app

void LIGASUBSISTEMAS() {
    // Each subsystem adds its own lines here, for example:
    //   ganchosPdv().venda = PROCESSATRANSACAODEVENDA;
    //   ganchosApp().validaConexaoCliente = VALIDACONEXAODOCLIENTE;
    //   ganchosTimers().exibeMensagemNoPinPadScope = EXIBEMENSAGEMNOPINPAD;
    // Until then the defaults of GanchosApp stand, and commands without a handler are
    // consumed without an answer.

    // The operator: the Qt dialogs and the transaction screen behind the plain interfaces.
    instalaOperadorQt();

    // The SQL driver: the start-up goes on only when it loads.
    ganchosApp().inicializaDriverQvdbc = INICIALIZADRIVERQVDBC;

    // Start-up supervisor.
    ganchosApp().validaConexaoCliente = [](bool lForcar) { return VALIDACONEXAODOCLIENTE(lForcar); };
    ganchosApp().clienteValidado = CLIENTEVALIDADO;
    ganchosApp().sistemaConectado = SISTEMACONECTADO;
    ganchosApp().tentativasConexaoEsgotadas = TENTATIVASCONEXAOESGOTADAS;
    ganchosApp().reconectarSistema = RECONECTARSISTEMA;
    ganchosSupervisor().desconectaBanco = DESCONECTABANCO;
    // A dropped gp_conf.ini is imported (then deleted) at each start.
    ganchosSupervisor().importaIniConfiguracaoAutomatica = IMPORTAINICONFIGURACAOAUTOMATICA;
    // The tray's "&Configurar" and the status window's "Configurações": the configuration
    // dialog, whose save reruns the supervisor even when connected.
    instalaDialogoConfiguracaoQt([] { VALIDACONEXAODOCLIENTE(true); });
    ganchosApp().configuraTef = CONFIGURATEF;

    // Scope back-end: start-up, its last open error, the PIN-pad idle message.
    ganchosSupervisor().inicializaComunicacaoScope = INICIALIZACOMUNICACAOSCOPE;
    ganchosSupervisor().pegaUltimoErroTef = PEGAULTIMOERROTEF;
    ganchosSupervisor().pegaMensagemErroScope = [](int nErro) { return PEGAMENSAGEMERROSCOPE(nErro); };
    ganchosTimers().exibeMensagemNoPinPadScope = [](const std::string& cTexto) { EXIBEMENSAGEMNOPINPAD(cTexto); };
    ganchosDialogos().pegaUltimaMensagemConfirmacao = PEGAULTIMAMENSAGEMCONFIRMACAO;
    ganchosShellScope().setaIconeTray = SETAICONETRAY;

    app::ligaSitef();

    // The sales tables, opened at start-up, then the daily clean-up and the one-time
    // ConnectyPay marking of the rows.
    ganchosApp().abreTabelas = VARARIZIZAVIVIVOR_ABRETABELAS;
    ganchosApp().apagaRegistrosAntigos = APAGAREGISTROSANTIGOS;
    ganchosApp().atualizaCampoConnectyPay = ATUALIZACAMPOCONNECTYPAY;

    // The tray's web report and F1's version dialog.
    ganchosApp().relatorioWeb = RELATORIOWEB;
    gui::setAcaoAjuda(HELPINDEX);

    // The serial ports the PIN-pad search probes.
    ganchosPinPadScope().portasSeriais = [] { return ARRAYPORTASSERIAISWINDOWS(); };
    ganchosPinPadScope().portaPinPadNoRegistro = PORTASERIALPINPADNOREGISTRO;

    // Sale requests, the CNF/NCN of a multi-payment sale, and the Scope sale starters.
    ganchosPdv().venda = [](Requisicao& r) { PROCESSATRANSACAODEVENDA(r); };
    ganchosPdv().sessaoMultiTefEmAndamento = SESSAOMULTITEFEMANDAMENTO;
    ganchosPdv().encerraSessaoMultiTef = ENCERRASESSAOMULTITEF;
    ganchosVenda().debitoScope = PROCESSACARTAODEDEBITOSCOPE;
    ganchosVenda().creditoScope = PROCESSACARTAODECREDITOSCOPE;
    ganchosVenda().carteirasDigitaisScope = PROCESSACARTEIRASDIGITAIS;
    ganchosVenda().fechaSessaoTef = [](int nAcao) { FECHASESSAOTEF(nAcao); };
    // ConnectyPay: each recorded sale is reported; the tray's entry resends what failed.
    ganchosVenda().usaConnectyPay = USACONNECTYPAY;
    ganchosVenda().enviaConnectyPay = CONNECTYPAY_ENVIATRANSACAO;
    ganchosApp().reprocessaVendasPendentesConnectyPay = CONNECTYPAY_REPROCESSAVENDASPENDENTES;

    // Administrative requests and direct cancellations; their Scope operations (the SiTef,
    // wallet, report and confirmation hooks are filled in their own groups below).
    ganchosPdv().administrativa = PROCESSATRANSACAOADMINISTRATIVA;
    ganchosPdv().cancelamento = PROCESSACANCELAMENTODIRETO;
    {
        auto& a = ganchosAdministrativo();
        a.abreConexaoScope = ABRECONEXAOSCOPE;
        a.cancelamentoScope = PROCESSACANCELAMENTOSCOPE;
        a.saldoCreditoScope = CONSULTASALDOCREDITOSCOPE;
        a.saldoDebitoScope = CONSULTASALDODEBITOSCOPE;
        a.pagamentoContaScope = PAGAMENTOCONTASCOPE;
        a.simulacaoCrediario = SIMULACAOCREDIARIO;
        a.recargaScope = RECARGASCOPE;
        a.usaConnectyPay = USACONNECTYPAY;
        a.estornaConnectyPay = ESTORNATRANSACAOCONNECTYPAY;
    }
    // The administrative functions on SiTef, the refund's sales browse and the receipt
    // reprint (its SiTef branch hands a picked wallet sale to the wallet reprint).
    {
        auto& a = ganchosAdministrativo();
        a.cancelamentoSitef = PROCESSACANCELAMENTOSITEF;
        a.consultaSaldoSitef = CONSULTASALDOSITEF;
        a.selecionaVenda = [](VendaEstorno& v) {
            return BROWSEESTORNOTRANSACOES(v.nValor, v.cControle, v.cRede, v.cIdPix);
        };
        a.reimpressao = REIMPRESSAOCOMPROVANTE;
        ganchosReimpressao().sitef = [](RetornoTransacao& hRetorno, int& nVia, bool lPdv, const std::string& cControle) {
            return REIMPRESSAOSITEF(hRetorno, nVia, lPdv, cControle, COMPROVANTEPIXOK);
        };
    }

    // The sales report (ADM 1058): the operator's choice of a 40-column text or the sales
    // query, printed from there.
    ganchosAdministrativo().relatorioVendas = RELATORIOVENDAS;

    // The stand-alone sale from the tray, and the reversal confirmation of a direct
    // cancellation.
    ganchosApp().vendaAvulsa = [] { VENDAAVULSA(); };
    ganchosAdministrativo().confirmaEstorno = CONFIRMAESTORNO;

    // A sale without a type: the payment-method menu; the fleet and voucher list of a
    // request that names a voucher card.
    ganchosVenda().selecionaFormaDePagamento = [](std::optional<int> nTipoCartao) {
        return SELECIONAFORMADEPAGAMENTO(nTipoCartao);
    };
    ganchosVenda().selecionaOutrosCartoes = [](const CartoesEspeciais& hCartoes, const std::string& cOutros) {
        int nTipoVenda = 0;
        return SELECIONAOUTROSCARTOES(hCartoes, nTipoVenda, !cOutros.empty()) ? nTipoVenda : 0;
    };
    // The brand table of the bill payment's brand list; the ValeCard products of the flow.
    ganchosIniciaScope().tabelaBandeiras = [] {
        std::vector<Bandeira> v;
        for (const Valor& l : LISTABANDEIRAS())
            v.emplace_back(static_cast<int>(l.lista()[1].numero()), l.lista()[2].texto());
        return v;
    };
    ganchosFluxoScope().selecionaProdutos = SELECIONAPRODUTOS;
    ganchosFluxoScope().selecionaViaReimpressao = SCOPE_SELECIONAVIAREIMPRESSAO;

    // Shipay: the login at start-up, the sale, and the QR picture on the PIN pad through Scope.
    ganchosSupervisor().efetuaAutenticacaoShipay = shipay::EFETUAAUTENTICACAOSHIPAY;
    ganchosVenda().shipay = shipay::PROCESSATRANSACAOSHIPAY;
    auto& pp = ganchosPinPadCarteira();
    pp.suportaQrCode = TEMPINPADQUESUPORTAQRCODE;
    pp.redimensiona = qrcode::redimensionaPng;
    pp.exibeQrCode = SCOPEEXIBEQRCODEPP;
    pp.removeQrCode = [] { SCOPEREMOVEQRCODEPP(); };
    pp.fechaPinPad = [] { FECHAPINPADSCOPE(); };

    // Wallets after the sale: the Shipay refund, the reprint of a wallet receipt by its
    // network, and the sweep of the Shipay off-line queue on the main window's timer.
    ganchosAdministrativo().cancelamentoShipay = shipay::PROCESSACANCELAMENTOSHIPAY;
    ganchosReimpressao().carteira = [](RetornoTransacao& hRetorno, const std::string& cRede,
                                       const std::string& cIdPagamento) {
        if (cRede == "SHIPAY") {
            shipay::PROCESSAREIMPRESSAOSHIPAY(hRetorno, cIdPagamento);
        } else if (cRede == "ITAU") {
            itau::PROCESSAREIMPRESSAOITAU(hRetorno, cIdPagamento);
        }
    };
    ganchosTimers().verificaTransacoesShipayACancelar = shipay::VERIFICASEHATRANSACOESSHIPAYACANCELAR;

    // Data capture (CDP) on the PIN pad of either back-end, and SiTef's top-up and bill
    // payment behind the administrative routers.
    ganchosCaptura().cpfCnpjScope = PINPAD_CAPTURACPFOUCNPJ;
    ganchosCaptura().dadosScope = PINPAD_CAPTURADADOS;
    ganchosCaptura().cpfCnpjSitef = SITEF_OBTEMCPFOUCNPJNOPINPAD;
    ganchosAdministrativo().recargaSitef = RECARGASITEF;
    ganchosAdministrativo().pagamentoContaSitef = PAGAMENTOCONTASITEF;

    // Itau Digital Cash PIX: the sale (type 52) and the refund of a paid charge; its reprint
    // is in the wallet reprint's dispatch above.
    ganchosVenda().itau = itau::PROCESSATRANSACAOITAU;
    ganchosAdministrativo().cancelamentoItau = itau::PROCESSACANCELAMENTOITAU;
}

}  // namespace kel
